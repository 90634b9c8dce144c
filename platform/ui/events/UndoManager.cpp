/*
 * Keeps a window's undo actions on a stack, each tied to a target whose destruction removes it.
 * The change signal is sent only when the stack goes from empty to filled or back, and a flag set
 * while an action runs turns away new registrations.
 */
#include "platform/ui/events/UndoManager.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace platform::ui {

UndoManager::UndoManager(QWidget* window)
    : QObject(window)
{
}

UndoManager& UndoManager::forWidget(QWidget& widget)
{
    QWidget* window = widget.window();
    // Direct children only: a dialog parented to this window may have a manager of its own, which
    // a deeper search could return.
    if (auto* existing = window->findChild<UndoManager*>(QString(), Qt::FindDirectChildrenOnly)) {
        return *existing;
    }
    return *new UndoManager(window);
}

void UndoManager::registerUndo(QObject* target, std::function<void()> action)
{
    if (!target || !action || _undoing) {
        return;
    }
    const bool couldUndo = canUndo();
    const QMetaObject::Connection watch =
        connect(target, &QObject::destroyed, this, [this, target] { _dropEntriesOf(target); });
    _entries.push_back({target, watch, std::move(action)});
    if (!couldUndo) {
        emit canUndoChanged(true);
    }
}

bool UndoManager::canUndo() const
{
    return !_entries.empty();
}

void UndoManager::undo()
{
    if (_entries.empty()) {
        return;
    }
    Entry entry = std::move(_entries.back());
    _entries.pop_back();
    disconnect(entry.watch);
    if (_entries.empty()) {
        emit canUndoChanged(false);
    }
    // The action may close the window, and this manager with it.
    const QPointer<UndoManager> self(this);
    _undoing = true;
    entry.action();
    if (self) {
        _undoing = false;
    }
}

void UndoManager::_dropEntriesOf(const QObject* target)
{
    const bool couldUndo = canUndo();
    std::erase_if(_entries, [target](const Entry& entry) { return entry.target == target; });
    // Each entry has its own connection, so a target with three entries calls this three times;
    // the first call removes them all, and the later ones signal nothing.
    if (couldUndo && !canUndo()) {
        emit canUndoChanged(false);
    }
}

} // namespace platform::ui
