#pragma once

#include <QObject>

#include <functional>
#include <vector>

class QWidget;

namespace platform::ui {

// The undo stack of one window: actions registered by the window's views,
// undone latest first. There is no redo: undoing runs an action once and
// drops it, and registrations made while an action runs are dropped too.
// Main thread only.
class UndoManager : public QObject {
    Q_OBJECT

public:
    // The undo manager of the widget's window (its top-level widget), made on
    // first use and owned by that window. Ask again after the widget moves
    // to another window.
    static UndoManager& forWidget(QWidget& widget);

    // Registers the action on top of the stack; it is dropped unrun when the
    // target is destroyed. A null target or an empty action registers nothing.
    void registerUndo(QObject* target, std::function<void()> action);
    // Whether an action is waiting.
    bool canUndo() const;
    // Runs the latest registration once and drops it; nothing when none waits.
    void undo();

signals:
    void canUndoChanged(bool canUndo);

private:
    explicit UndoManager(QWidget* window);

    // A destroyed target's entries are dropped at once through `watch`, so
    // every entry held has a living target.
    struct Entry {
        const QObject* target;
        QMetaObject::Connection watch;
        std::function<void()> action;
    };

    void _dropEntriesOf(const QObject* target);

    std::vector<Entry> _entries;
    bool _undoing = false;
};

} // namespace platform::ui
