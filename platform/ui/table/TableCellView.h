#pragma once

#include "platform/ui/table/TableReusableView.h"

namespace platform::ui {

// The view of one column of a row, a subview of the row's TableRowView.
class TableCellView : public TableReusableView {
    Q_OBJECT

public:
    explicit TableCellView(QWidget* parent = nullptr);
    ~TableCellView() override;

    // The table places the cell through it, in the row view's coordinates,
    // whenever the row's place or height changes (animated within an
    // animation group, as setFrame is). By default the cell takes the frame;
    // a cell that shapes itself may set another.
    virtual void setProposedFrame(const QRectF& frame);
};

} // namespace platform::ui
