#pragma once

#include <cstdint>

// Repeat rule of a reminder; the calendar rules belong to the repeat-date engine.
enum KTRepeatType : std::uint64_t {
    KTRepeatTypeNone = 0,
    KTRepeatTypeDaily = 1,
    KTRepeatTypeWeekly = 2,
    KTRepeatTypeMonthly = 3,
    KTRepeatTypeYearly = 4,
    // The editor's transient choice; the custom-repeat popover replaces it by 1 to 4.
    KTRepeatTypeCustom = 5,
    // A place reminder that stays after each trigger.
    KTRepeatTypeLocation = 6,
};

// Unit of the early alert; any other value behaves as none.
enum KTEarlyReminderType : std::uint64_t {
    KTEarlyReminderTypeNone = 0,
    KTEarlyReminderTypeMinutes = 1,
    KTEarlyReminderTypeHours = 2,
    KTEarlyReminderTypeDays = 3,
    KTEarlyReminderTypeWeeks = 4,
};

// Trigger of a place reminder; readers treat every value but 0 as leaving.
enum KTLocationActivation : std::uint64_t {
    KTLocationActivationArriving = 0,
    KTLocationActivationLeaving = 1,
};
