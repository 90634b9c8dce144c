#pragma once

#include "platform/ui/table/IndexSet.h"

#include <optional>

namespace platform::ui {

class TableCellView;
class TableColumn;
class TableRowView;
class TableView;

// The views, heights and selection rules of a table's rows. Every method is
// optional. Called on the main thread, by the table.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate();

    // The cell view of the row in the column (null with no columns), for a
    // row coming into sight; usually TableView::makeView() filled for the
    // row. Null (the default) leaves the column empty. The table takes the
    // view as a subview of the row view.
    virtual TableCellView* viewForTableColumn(TableView& tableView, TableColumn* column, int row);
    // The row view of the row; null (the default) takes the table's own.
    virtual TableRowView* rowViewForRow(TableView& tableView, int row);
    // The row's height; by default the table's rowHeight(). Asked for every
    // row at reloadData() and for the rows of a height re-note, except for
    // rows with an estimate: those are asked when they come near sight.
    virtual double heightOfRow(TableView& tableView, int row);
    // A cheap stand-in for the row's height, asked for every row at
    // reloadData() and for the rows of a height re-note out of sight; the
    // row's heightOfRow() is then asked only once it comes near sight or is
    // asked for by rowViewAtRow() or scrollRowToVisible(). None (the
    // default) has the height asked at once.
    virtual std::optional<double> estimatedHeightOfRow(TableView& tableView, int row);

    // Asked before each change of the selection by the user (click, key,
    // drag); false leaves the selection as it is. True by default.
    virtual bool selectionShouldChangeInTableView(TableView& tableView);
    // Whether the row may be selected by the user; true by default.
    virtual bool shouldSelectRow(TableView& tableView, int row);
    // The rows to select for what a user's gesture proposes, the rows that
    // may not be selected already taken out; by default the proposal.
    virtual IndexSet selectionIndexesForProposedSelection(TableView& tableView, const IndexSet& proposed);

    // While a drag across rows changes the selection.
    virtual void tableViewSelectionIsChanging(TableView& tableView);
    // After the selection changed, by the user or the code.
    virtual void tableViewSelectionDidChange(TableView& tableView);
};

} // namespace platform::ui
