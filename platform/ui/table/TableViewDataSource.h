#pragma once

#include "platform/ui/table/DraggingSession.h"
#include "platform/ui/table/IndexSet.h"

namespace platform::ui {

class Pasteboard;
class TableView;

// Where a table's rows come from and what happens to dragged ones. Only
// the row count is required. Called on the main thread, by the table, at
// the moments each method names.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource();

    // Asked by reloadData().
    virtual int numberOfRowsInTableView(TableView& tableView) = 0;

    // A drag of the rows begins: write them to the pasteboard and return
    // true, or return false to refuse the drag (the default). The rows are
    // the selection when the pressed row is selected, else the pressed row.
    virtual bool writeRowsWithIndexes(TableView& tableView, const IndexSet& rows, Pasteboard& pasteboard);
    // At each step of a drag over the table: the operation allowed at the
    // proposed row (None, the default, refuses). It may retarget the drop
    // with TableView::setDropRow().
    virtual DragOperation validateDrop(TableView& tableView, const DraggingSession& info, int proposedRow,
                                       DropOperation proposedDropOperation);
    // The drop, at the row and operation the last validation left; true when
    // the rows were taken (the default refuses).
    virtual bool acceptDrop(TableView& tableView, const DraggingSession& info, int row, DropOperation dropOperation);
};

} // namespace platform::ui
