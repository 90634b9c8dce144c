#pragma once

#include "platform/ui/pasteboard/Pasteboard.h"
#include "platform/ui/table/IndexSet.h"

#include <QPointF>
#include <QPointer>

namespace platform::ui {

class TableView;

enum class DragOperation { None, Copy, Move };

// Where a drop lands: on a row, or in the gap above it (above the row count: below the last row).
enum class DropOperation { On, Above };

// A drag of rows out of a table, from the press that moved past the drag
// distance to the drop or the cancel. It holds the dragged rows and the
// pasteboard the source's data source wrote them to; the table under the
// pointer validates each step, shows where the rows would land and
// scrolls near its edges. The steps are public, so that a test drives a
// drag without a nested drag loop. Made by TableView::beginDraggingSession;
// the source table owns it. Main thread only.
class DraggingSession {
public:
    ~DraggingSession();
    DraggingSession(const DraggingSession&) = delete;
    DraggingSession& operator=(const DraggingSession&) = delete;

    // Null once the source table is gone.
    TableView* draggingSource() const;
    Pasteboard& draggingPasteboard() { return _pasteboard; }
    const Pasteboard& draggingPasteboard() const { return _pasteboard; }
    const IndexSet& draggedRows() const { return _rows; }
    // In the coordinates of the table under the pointer.
    QPointF draggingLocation() const { return _location; }
    // Until the drop or the cancel.
    bool isActive() const { return _active; }
    // What the table under the pointer allowed at the last step.
    DragOperation operation() const { return _operation; }

    // The pointer is over the table at the location, in its coordinates.
    void update(TableView& destination, const QPointF& location);
    // Ends the drag; the table under the pointer accepts the rows when the
    // last step allowed them there. Returns whether it did.
    bool drop();
    // Ends the drag without dropping (Escape).
    void cancel();

private:
    friend class TableView;

    DraggingSession(TableView& source, const IndexSet& rows);

    QPointer<TableView> _source;
    QPointer<TableView> _destination;
    IndexSet _rows;
    Pasteboard _pasteboard;
    QPointF _location;
    DragOperation _operation = DragOperation::None;
    bool _active = true;
};

} // namespace platform::ui
