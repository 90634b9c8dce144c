/*
 * Gives the cell exactly the frame the table proposes, unless a subclass overrides the placement.
 */
#include "platform/ui/table/TableCellView.h"

namespace platform::ui {

TableCellView::TableCellView(QWidget* parent)
    : TableReusableView(parent)
{
}

TableCellView::~TableCellView() = default;

void TableCellView::setProposedFrame(const QRectF& frame)
{
    setFrame(frame);
}

} // namespace platform::ui
