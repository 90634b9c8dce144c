#pragma once

#include "model/KTDate.h"

#include <cstdint>
#include <optional>

// The quick-pick dates of the snooze menu, the snooze popover and the editor,
// in the user's current calendar from the clock's now, at the morning hour of
// KTSettingsObject::sharedSettings(). All may be called from any thread.
class KTDateHelper {
public:
    // The hour of the day (0 to 23) that a settings hour stands for: the
    // preferences store 1 to 24, and 24 is midnight, the day's hour 0.
    static int calendarHour(std::uint64_t hour);

    // Now plus one hour.
    static KTDate todayPlusOneHour();
    // The start of the next weekend after now (the locale's weekend) at the
    // morning hour, 00 minutes and seconds; nothing when the locale has none.
    static std::optional<KTDate> thisWeekendWithUserSetMorningHour();
    // Now plus one calendar day, at the morning hour.
    static std::optional<KTDate> tomorrowWithUserSetMorningHour();
    // Whether the current hour of the day is at or after the given one.
    static bool isBeyondHour(std::uint64_t hour);
    // The date, or the start of today without one.
    static KTDate startDateFromReminderOrSettingsWithReminderStartDate(std::optional<KTDate> date);
};
