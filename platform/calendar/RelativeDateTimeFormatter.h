#pragma once

#include <QString>

#include <cstdint>

namespace platform {

// Phrases that place one date relative to another, such as "in 2 hours" or
// "30 minutes ago", in the system's current locale and calendar. Safe to call
// from any thread.
class RelativeDateTimeFormatter {
public:
    // The date as seen from the reference date, in the largest calendar unit
    // (year, month, week, day, hour, minute, second) of whole units between
    // them; "in 0 seconds" when they are less than a second apart, "" for dates
    // outside the calendar's range.
    static QString localizedString(std::int64_t date, std::int64_t reference);
};

} // namespace platform
