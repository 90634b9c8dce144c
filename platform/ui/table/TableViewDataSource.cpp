/*
 * Makes the drag and drop hooks refuse by default, so a source that supplies just the row count
 * gets a table whose rows can be neither dragged nor dropped on.
 */
#include "platform/ui/table/TableViewDataSource.h"

namespace platform::ui {

TableViewDataSource::~TableViewDataSource() = default;

bool TableViewDataSource::writeRowsWithIndexes(TableView&, const IndexSet&, Pasteboard&)
{
    return false;
}

DragOperation TableViewDataSource::validateDrop(TableView&, const DraggingSession&, int, DropOperation)
{
    return DragOperation::None;
}

bool TableViewDataSource::acceptDrop(TableView&, const DraggingSession&, int, DropOperation)
{
    return false;
}

} // namespace platform::ui
