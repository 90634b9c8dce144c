#pragma once

#include "model/KTReminderObject.h"

#include <memory>

class KTTableViewCell;

// The commands of a row's options menu, each with the menu's reminder and
// the row that asked (null once it has gone).
class KTOptionsMenuDelegate {
public:
    virtual ~KTOptionsMenuDelegate() = default;

    virtual void shouldCompleteWithReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                            KTTableViewCell* cell) = 0;
    virtual void shouldUndoCompleteWithReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                                KTTableViewCell* cell) = 0;
    virtual void shouldUndoSnoozeWithReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                              KTTableViewCell* cell) = 0;
    virtual void shouldShareWithReminder(const std::shared_ptr<KTReminderObject>& reminder, KTTableViewCell* cell) = 0;
    virtual void shouldDeleteWithReminder(const std::shared_ptr<KTReminderObject>& reminder, KTTableViewCell* cell) = 0;
    virtual void shouldCopyWithReminder(const std::shared_ptr<KTReminderObject>& reminder, KTTableViewCell* cell) = 0;
};
