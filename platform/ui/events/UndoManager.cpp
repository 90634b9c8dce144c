#include "platform/ui/events/UndoManager.h"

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
    // One connection per target is enough; a second one would only find nothing left to drop.
    const bool known = std::any_of(_entries.begin(), _entries.end(),
                                   [target](const Entry& entry) { return entry.targetAddress == target; });
    if (!known) {
        connect(target, &QObject::destroyed, this, [this, target] { _dropEntriesOf(target); });
    }
    _entries.push_back({target, target, std::move(action)});
    if (!couldUndo) {
        emit canUndoChanged(true);
    }
}

bool UndoManager::canUndo() const
{
    return std::any_of(_entries.begin(), _entries.end(), [](const Entry& entry) { return !entry.target.isNull(); });
}

void UndoManager::undo()
{
    while (!_entries.empty()) {
        Entry entry = std::move(_entries.back());
        _entries.pop_back();
        if (entry.target.isNull()) {
            continue;
        }
        if (!canUndo()) {
            emit canUndoChanged(false);
        }
        // The action may close the window, and this manager with it.
        const QPointer<UndoManager> self(this);
        _undoing = true;
        entry.action();
        if (self) {
            _undoing = false;
        }
        return;
    }
}

void UndoManager::_dropEntriesOf(const QObject* target)
{
    const bool couldUndo = canUndo() || std::any_of(_entries.begin(), _entries.end(), [target](const Entry& entry) {
                               return entry.targetAddress == target;
                           });
    std::erase_if(_entries, [target](const Entry& entry) { return entry.targetAddress == target; });
    if (couldUndo && !canUndo()) {
        emit canUndoChanged(false);
    }
}

} // namespace platform::ui
