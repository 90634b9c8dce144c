/*
 * Keeps a row's selected flag and highlight style, and fills the row's whole area when both call
 * for it.
 */
#include "platform/ui/table/TableRowView.h"

#include <QPainter>
#include <QPalette>

namespace platform::ui {

TableRowView::TableRowView(QWidget* parent)
    : TableReusableView(parent)
{
}

TableRowView::~TableRowView() = default;

void TableRowView::setSelected(bool selected)
{
    // The table passes the state to its visible rows at each selection change, so rows that keep
    // theirs skip the repaint.
    if (selected == _selected) {
        return;
    }
    _selected = selected;
    update();
}

void TableRowView::setSelectionHighlightStyle(SelectionHighlightStyle style)
{
    _highlightStyle = style;
    update();
}

void TableRowView::paintEvent(QPaintEvent*)
{
    if (_selected && _highlightStyle == SelectionHighlightStyle::Regular) {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Highlight));
    }
}

} // namespace platform::ui
