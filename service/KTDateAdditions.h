#pragma once

#include "model/KTDate.h"

#include "platform/calendar/Calendar.h"

#include <cstdint>
#include <optional>
#include <vector>

// What the repeat-date engine is asked for.
enum KTAdvancementOption : std::int64_t {
    // The occurrence numbered repeatCount (0 = the first) of the series.
    KTAdvancementOptionFromStartDate = 0,
    // The first occurrence strictly after the current date (on the plain path
    // followed by repeatCount further steps); never the start date itself.
    KTAdvancementOptionNextAfterCurrentDate = 1,
    // The last occurrence on or before the current date, or the start date
    // when none lies there yet.
    KTAdvancementOptionLastBeforeCurrentDate = 2,
};

// The repeat-date engine: turns a repeat rule (start date, repeat type,
// interval, one weekday ordinal) into dates in the user's current calendar.
// A series keeps the start date's wall-clock time of day. Weekday ordinals
// are 1 = Sunday to 7 = Saturday; 0 selects the plain path, which steps
// whole units of the repeat type; any other ordinal matches no day. Weeks of
// the weekday path begin on Monday whatever the locale says. An interval of
// 0 means every unit. Occurrences beyond the calendar's range do not exist.
// Stateless; every operation may be called from any thread.
class KTDateAdditions {
public:
    // The core operation; nothing when no such occurrence exists.
    static std::optional<KTDate> advanceDate(KTDate date, std::uint64_t type, std::uint64_t interval,
                                             std::int64_t dayOrdinal, KTAdvancementOption option,
                                             std::int64_t repeatCount, KTDate currentDate);
    // The core operation measured from now.
    static std::optional<KTDate> advanceDate(KTDate date, std::uint64_t type, std::uint64_t interval,
                                             std::int64_t dayOrdinal, KTAdvancementOption option,
                                             std::int64_t repeatCount);
    // The core operation measured from now, with repeatCount 0.
    static std::optional<KTDate> advanceDate(KTDate date, std::uint64_t type, std::uint64_t interval,
                                             std::int64_t dayOrdinal, KTAdvancementOption option);

    // The core operation on the weekly weekday path once for every ordinal,
    // ascending; ordinals that give no date (0 and others outside 1 to 7
    // among them) are left out.
    static std::vector<KTDate> advanceToNextWeekWithDate(KTDate date, std::uint64_t interval,
                                                         const std::vector<std::int64_t>& dayOrdinals,
                                                         KTAdvancementOption option, std::int64_t repeatCount,
                                                         KTDate currentDate);

    // The occurrences strictly between minimum and maximum, ascending, of the
    // series advanced from the first occurrence after now; empty for a type
    // without a calendar unit.
    static std::vector<KTDate> advanceDate(KTDate date, std::uint64_t type, std::uint64_t interval,
                                           std::int64_t dayOrdinal, KTAdvancementOption option, KTDate minimumDate,
                                           KTDate maximumDate);

    // The weekday ordinal of the date in the current calendar (0 when the
    // date lies outside the calendar's range).
    static std::int64_t ordinalForDate(KTDate date);
    // The weekday ordinal of now.
    static std::int64_t currentDayOrdinal();

private:
    static bool _shouldContinueWithCurrentDate(KTDate date, KTDate today);
    static std::optional<platform::CalendarUnit> _calendarUnitForRepeatType(std::uint64_t type);
    static std::optional<KTDate> _findNextDateAfterDate(KTDate date, std::uint64_t type, std::uint64_t interval,
                                                        std::int64_t repeatCount);
};
