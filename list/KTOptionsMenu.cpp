/*
 * Builds the menu once, in the constructor, from the reminder's state at that moment; a later
 * change to the reminder does not alter the entries. A chosen entry runs one of the on... methods,
 * which looks the delegate up only then. A delegate set after construction therefore still gets
 * the command, and one destroyed in the meantime gets none.
 */
#include "list/KTOptionsMenu.h"

#include "list/KTOptionsMenuDelegate.h"
#include "list/KTTableViewCell.h"
#include "platform/strings/Localized.h"
#include "toolkit/KTHelpers.h"

KTOptionsMenu::KTOptionsMenu(std::shared_ptr<KTReminderObject> reminder, KTTableViewCell* cell, QWidget* parent)
    : QMenu(platform::Localized(QStringLiteral("Options_Title")), parent)
    , _reminder(std::move(reminder))
    , _cell(cell)
{
    setMinimumWidth(kMinimumWidth);
    _addMenuItemsForReminder();
}

KTOptionsMenuDelegate* KTOptionsMenu::ktDelegate() const
{
    // The plain pointer is not reset when the delegate is destroyed, but the QPointer beside it
    // turns null, so that one decides.
    return _ktDelegateObject ? _ktDelegate : nullptr;
}

void KTOptionsMenu::setKtDelegate(KTOptionsMenuDelegate* delegate)
{
    _ktDelegate = delegate;
    _ktDelegateObject = dynamic_cast<QObject*>(delegate);
}

void KTOptionsMenu::_addMenuItemsForReminder()
{
    const auto item = [this](const char* key, void (KTOptionsMenu::*action)()) {
        connect(addAction(platform::Localized(QString::fromLatin1(key))), &QAction::triggered, this,
                [this, action] { (this->*action)(); });
    };
    // Without a reminder the menu stays empty, so no command is offered that would pass a null
    // one.
    if (!_reminder) {
        return;
    }
    if (_reminder->isValidForCompletion()) {
        item("Complete_Action", &KTOptionsMenu::onComplete);
        // Undoing a snooze is offered only beside completion, never for a reminder that can only
        // have its completion undone.
        if (_reminder->isValidForSnoozeUndo()) {
            item("Undo_Snooze_Action", &KTOptionsMenu::onUndoSnooze);
        }
    } else if (_reminder->isValidForCompletionUndo()) {
        item("Undo_Complete_Action", &KTOptionsMenu::onUndoComplete);
    }
    if (KTHelpers::canSupportCKSharing()) {
        addSeparator();
        // Only the label depends on the share URL; both labels lead to onShare().
        item(_reminder->shareURL() ? "Sharing_Card_Title" : "Share_Action", &KTOptionsMenu::onShare);
    }
    addSeparator();
    item("Copy_Action", &KTOptionsMenu::onCopy);
    item("Delete_Action", &KTOptionsMenu::onDelete);
}

void KTOptionsMenu::onComplete()
{
    if (KTOptionsMenuDelegate* target = ktDelegate()) {
        target->shouldCompleteWithReminder(_reminder, _cell);
    }
}

void KTOptionsMenu::onUndoComplete()
{
    if (KTOptionsMenuDelegate* target = ktDelegate()) {
        target->shouldUndoCompleteWithReminder(_reminder, _cell);
    }
}

void KTOptionsMenu::onUndoSnooze()
{
    if (KTOptionsMenuDelegate* target = ktDelegate()) {
        target->shouldUndoSnoozeWithReminder(_reminder, _cell);
    }
}

void KTOptionsMenu::onShare()
{
    if (KTOptionsMenuDelegate* target = ktDelegate()) {
        target->shouldShareWithReminder(_reminder, _cell);
    }
}

void KTOptionsMenu::onDelete()
{
    if (KTOptionsMenuDelegate* target = ktDelegate()) {
        target->shouldDeleteWithReminder(_reminder, _cell);
    }
}

void KTOptionsMenu::onCopy()
{
    if (KTOptionsMenuDelegate* target = ktDelegate()) {
        target->shouldCopyWithReminder(_reminder, _cell);
    }
}
