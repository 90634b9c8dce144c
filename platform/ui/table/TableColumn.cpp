/*
 * Keeps a column's width at zero or more and, when it really changes, has the holding table place
 * its cells again.
 */
#include "platform/ui/table/TableColumn.h"

#include "platform/ui/table/TableView.h"

#include <algorithm>

namespace platform::ui {

TableColumn::TableColumn(const QString& identifier)
    : _identifier(identifier)
{
}

void TableColumn::setWidth(double width)
{
    width = std::max(0.0, width);
    if (width == _width) {
        return;
    }
    _width = width;
    if (_tableView) {
        _tableView->columnDidResize();
    }
}

} // namespace platform::ui
