#pragma once

#include "list/KTTableViewCell.h"
#include "model/KTReminderObject.h"

#include <QMenu>
#include <QPointer>

#include <memory>

class KTOptionsMenuDelegate;

// The options menu of one reminder row: complete (and undo snooze) for an
// open reminder or undo complete for a completed one, share where the
// system shares, then copy and delete. The chosen command goes to the
// delegate with the menu's reminder, which the menu holds for as long as it
// lives, so that a command chosen while the list regroups still reaches its
// reminder. Main thread only.
class KTOptionsMenu : public QMenu {
public:
    static constexpr int kMinimumWidth = 180;

    KTOptionsMenu(std::shared_ptr<KTReminderObject> reminder, KTTableViewCell* cell, QWidget* parent = nullptr);

    const std::shared_ptr<KTReminderObject>& reminder() const { return _reminder; }
    KTTableViewCell* cell() const { return _cell; }

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTOptionsMenuDelegate* ktDelegate() const;
    void setKtDelegate(KTOptionsMenuDelegate* delegate);

    void onComplete();
    void onUndoComplete();
    void onUndoSnooze();
    void onShare();
    void onDelete();
    void onCopy();

private:
    void _addMenuItemsForReminder();

    std::shared_ptr<KTReminderObject> _reminder;
    QPointer<KTTableViewCell> _cell;
    KTOptionsMenuDelegate* _ktDelegate = nullptr;
    QPointer<QObject> _ktDelegateObject;
};
