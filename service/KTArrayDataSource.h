#pragma once

#include "model/KTReminderObject.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

// A row of the list: a section heading or a reminder.
using KTListRow = std::variant<QString, std::shared_ptr<KTReminderObject>>;
using KTReminderArray = std::vector<std::shared_ptr<KTReminderObject>>;

// The rows of the list screen, and the card stack's order rule.
class KTArrayDataSource {
public:
    // The stack order: dated reminders of rank 0 in the given order, then the
    // ranked ones (highest first), then the rest by creation, oldest first.
    static KTReminderArray sortedArray(const KTReminderArray& reminders);
    // Where the reminder would stand in the stack order of the array with it
    // appended; -1 when it is not found there.
    static std::int64_t indexForReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                         const KTReminderArray& reminders);

    // Stores the rows, keeping every heading and only the first reminder of each identifier.
    void onSetReminders(const std::vector<KTListRow>& rows);
    // The stored rows, which callers may change in place; empty until first set.
    std::vector<KTListRow>& reminders() { return _reminders; }
    const std::vector<KTListRow>& reminders() const { return _reminders; }
    void removeReminderById(const QString& reminderID);
    std::shared_ptr<KTReminderObject> reminderWithID(const QString& reminderID) const;
    std::int64_t indexOfObjectWithID(const QString& reminderID) const;

private:
    std::vector<KTListRow> _reminders;
};
