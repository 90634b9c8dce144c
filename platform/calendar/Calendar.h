#pragma once

#include "platform/calendar/TimeZone.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>

namespace platform {

// Calendar units for arithmetic and components.
enum class CalendarUnit { Era, Year, Month, Day, Hour, Minute, Second, WeekOfYear, Weekday, WeekdayOrdinal };

// Date fields in a calendar; unset fields are nothing. Every field has an
// initializer, so designated initializers may name only the fields they set.
struct DateComponents {
    std::optional<int> era{};
    std::optional<int> year{};
    std::optional<int> month{};
    std::optional<int> day{};
    std::optional<int> hour{};
    std::optional<int> minute{};
    std::optional<int> second{};
    std::optional<int> weekday{}; // 1 = Sunday
    std::optional<int> weekOfYear{};
    std::optional<int> weekdayOrdinal{}; // the weekday's number within its month, 1 = the first
};

// What a local time that a daylight-saving change skips becomes; the examples
// are for 02:30 on a day whose clocks jump from 02:00 to 03:00.
enum class SkippedTimePolicy {
    NextTimePreservingSmallerUnits,     // 03:30: moved on by the length of the gap
    NextTime,                           // 03:00: the first time after the gap
    PreviousTimePreservingSmallerUnits, // 01:30: the previous time with the same minute and second
    Strict,                             // no date
};

// Which instant a local time that a daylight-saving change repeats becomes.
enum class RepeatedTimePolicy { First, Last };

struct DstResolution {
    SkippedTimePolicy skipped = SkippedTimePolicy::NextTimePreservingSmallerUnits;
    RepeatedTimePolicy repeated = RepeatedTimePolicy::First;
};

// The valid values of a smaller unit within a larger one: location, location + 1, ...
struct UnitRange {
    int location = 0;
    int length = 0;
};

// A calendar on ICU. Dates are milliseconds since the Unix epoch (UTC), valid
// within ±100,000,000 days of it; operations given other dates fail. A
// calendar is an immutable value: copies and concurrent calls from several
// threads are safe. Weekdays are numbered 1 = Sunday to 7 = Saturday.
class Calendar {
public:
    // The user's current calendar: the system's locale and time zone as they
    // stand at each call.
    static Calendar current();
    // The Gregorian calendar in the system's current time zone.
    static Calendar gregorian();

    // The same calendar with weeks that begin on the weekday (1 to 7; any
    // other value leaves the calendar as it is).
    Calendar withFirstWeekday(int weekday) const;
    // The weekday that begins a week: the locale's, unless set.
    int firstWeekday() const;
    TimeZone timeZone() const;

    // The date moved by value units (wall-clock arithmetic), or nothing.
    std::optional<std::int64_t> dateByAddingUnit(CalendarUnit unit, std::int64_t value, std::int64_t date) const;
    // Era, year, month, day, hour, minute, second and weekday of the date.
    DateComponents components(std::int64_t date) const;
    // One field of the date, any unit; nothing for an invalid date.
    std::optional<int> component(CalendarUnit unit, std::int64_t date) const;
    // The difference from one date to another in the given units (Year, Month,
    // WeekOfYear, Day, Hour, Minute, Second), each taken in whole units from
    // the largest down; negative when to lies before from. Other units stay unset.
    DateComponents components(std::initializer_list<CalendarUnit> units, std::int64_t from, std::int64_t to) const;
    // The first instant matching the components, or nothing: the resolution
    // below with its defaults (a skipped time moves on, a repeated one is its first).
    std::optional<std::int64_t> dateFromComponents(const DateComponents& components) const;
    // The instant of the components' local time (era to second; unset fields
    // take their lowest value, the year 1970 in the Gregorian calendar), with the local times that
    // daylight-saving changes skip or repeat resolved as told. Fields out of
    // range carry over (month 13 is January of the next year).
    std::optional<std::int64_t> dateFromComponents(const DateComponents& components, DstResolution resolution) const;

    // The first moment of the date's day.
    std::optional<std::int64_t> startOfDay(std::int64_t date) const;
    // Whether both dates lie in the same unit: the same day for Day, Weekday
    // and WeekdayOrdinal, the same week as this calendar's first weekday counts
    // weeks for WeekOfYear, and so on.
    bool isDate(std::int64_t date, std::int64_t other, CalendarUnit granularity) const;
    // Today and tomorrow as the platform clock sees them.
    bool isDateInToday(std::int64_t date) const;
    bool isDateInTomorrow(std::int64_t date) const;
    // The values the smaller unit takes within the larger one that holds the
    // date: Day in Month or Year, Month in Year, WeekOfYear in Year, Weekday in
    // WeekOfYear, Hour in Day, Minute in Hour, Second in Minute; nothing otherwise.
    std::optional<UnitRange> rangeOfUnit(CalendarUnit smaller, CalendarUnit larger, std::int64_t date) const;

    // The date's day at the given time. Nothing unless hour is 0 to 23 and
    // minute and second are 0 to 59.
    std::optional<std::int64_t> dateBySettingHour(int hour, int minute, int second, std::int64_t date,
                                                  DstResolution resolution = {}) const;
    // The date itself when the unit already has the value, else the next date
    // after it where it has (the smaller units at their lowest). Units as for
    // nextDateAfter.
    std::optional<std::int64_t> dateBySettingUnit(CalendarUnit unit, int value, std::int64_t date,
                                                  DstResolution resolution = {}) const;
    // The first instant strictly after the date whose local time matches the
    // components. Only day, weekday, hour, minute and second may be set: set
    // fields must match, unset fields smaller than the smallest set one are at
    // their lowest, the others are free. A match that a daylight-saving change
    // skips is resolved as told (Strict passes over it). The search looks at
    // most about a year ahead and gives nothing when no match lies there.
    std::optional<std::int64_t> nextDateAfter(std::int64_t date, const DateComponents& matching,
                                              DstResolution resolution = {}) const;
    // The first moment of the next weekend that begins after the date, as the
    // locale's region defines weekends; nothing when it defines none.
    std::optional<std::int64_t> nextWeekendStartAfter(std::int64_t date) const;

    // The ICU calendar behind the value, for the classes of this layer.
    struct Data;
    explicit Calendar(std::shared_ptr<const Data> data);

private:
    std::shared_ptr<const Data> _data;
};

} // namespace platform
