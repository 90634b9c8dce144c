/*
 * Supplies a neutral answer for the optional hooks, so a delegate overrides just what it needs: no
 * views of its own, the table's uniform height, selection as proposed, and notifications ignored.
 */
#include "platform/ui/table/TableViewDelegate.h"

#include "platform/ui/table/TableView.h"

namespace platform::ui {

TableViewDelegate::~TableViewDelegate() = default;

TableCellView* TableViewDelegate::viewForTableColumn(TableView&, TableColumn*, int)
{
    return nullptr;
}

TableRowView* TableViewDelegate::rowViewForRow(TableView&, int)
{
    return nullptr;
}

double TableViewDelegate::heightOfRow(TableView& tableView, int)
{
    // Read from the table on each call, so the default keeps no height of its own.
    return tableView.rowHeight();
}

std::optional<double> TableViewDelegate::estimatedHeightOfRow(TableView&, int)
{
    return std::nullopt;
}

bool TableViewDelegate::selectionShouldChangeInTableView(TableView&)
{
    return true;
}

bool TableViewDelegate::shouldSelectRow(TableView&, int)
{
    return true;
}

IndexSet TableViewDelegate::selectionIndexesForProposedSelection(TableView&, const IndexSet& proposed)
{
    return proposed;
}

void TableViewDelegate::tableViewSelectionIsChanging(TableView&) {}

void TableViewDelegate::tableViewSelectionDidChange(TableView&) {}

} // namespace platform::ui
