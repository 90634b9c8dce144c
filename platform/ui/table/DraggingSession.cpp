/*
 * Passes a drag's steps to the table under the pointer and keeps that table's last answer, which
 * decides the drop. A drop or cancel ends the session for good, and later steps do nothing.
 */
#include "platform/ui/table/DraggingSession.h"

#include "platform/ui/table/TableView.h"

namespace platform::ui {

DraggingSession::DraggingSession(TableView& source, const IndexSet& rows)
    : _source(&source)
    , _rows(rows)
{
}

DraggingSession::~DraggingSession() = default;

TableView* DraggingSession::draggingSource() const
{
    return _source;
}

void DraggingSession::update(TableView& destination, const QPointF& location)
{
    if (!_active) {
        return;
    }
    // The table being left is told first, so two tables never take part in the drag at once.
    if (_destination && _destination != &destination) {
        _destination->draggingExited(false);
    }
    _destination = &destination;
    _location = location;
    _operation = destination.draggingUpdated(*this);
}

bool DraggingSession::drop()
{
    if (!_active) {
        return false;
    }
    const QPointer<TableView> destination = _destination;
    const bool allowed = destination && _operation != DragOperation::None;
    // Cleared before the table is called, so a step or cancel made from its handlers returns at
    // once.
    _active = false;
    if (!destination) {
        return false;
    }
    destination->draggingExited(allowed);
    return allowed && destination->performDragOperation(*this);
}

void DraggingSession::cancel()
{
    if (!_active) {
        return;
    }
    _active = false;
    if (_destination) {
        _destination->draggingExited(false);
    }
}

} // namespace platform::ui
