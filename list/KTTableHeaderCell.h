#pragma once

#include "platform/ui/table/TableCellView.h"

#include <QPointer>

class KTTextField;

// The heading of a section of the list: white light text on the list's
// gradient, near the bottom of its row, as wide as the headings' share of
// the list's content width. Rows are reused under kIdentifier. Main thread only.
class KTTableHeaderCell : public platform::ui::TableCellView {
public:
    static const QString kIdentifier;

    explicit KTTableHeaderCell(QWidget* parent = nullptr);

    KTTextField* textField() const { return _textField; }
    void setHeading(const QString& heading);

    // The bottom padding for the window layout mode: -9 in mode 2, -11 in mode 3, else -6.
    static double bottomPadding();

    // Keeps the frame's y and height; takes the headings' x and width, the
    // current font and bottom padding.
    void setProposedFrame(const QRectF& frame) override;

private:
    QPointer<KTTextField> _textField;
};
