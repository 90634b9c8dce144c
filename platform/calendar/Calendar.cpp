/*
 * Computes on dates by cloning an ICU calendar held as an unchanging prototype, setting the clone
 * to an instant and reading or moving its fields; ICU errors end in empty results. The current and
 * Gregorian prototypes come from a cache that is rebuilt when the generation of the system
 * settings changes. Local times built from fields go through resolve, which settles those that a
 * daylight-saving change skips or repeats. The search for a next date combines both: it walks day
 * by day from a little before the given date, lets a time pattern propose seconds of the day,
 * resolves them and takes the first instant past the date.
 */
#include "platform/calendar/Calendar.h"

#include "platform/calendar/IcuConversions.h"
#include "platform/calendar/SystemEnvironment.h"
#include "platform/calendar/SystemSettings.h"
#include "platform/calendar/TimeZoneData.h"
#include "platform/core/Clock.h"

#include <unicode/calendar.h>

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <mutex>
#include <vector>

namespace platform {

namespace {

constexpr int kDaysPerWeek = 7;
constexpr int kHoursPerDay = 24;
constexpr int kMinutesPerHour = 60;
constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = kMinutesPerHour * kSecondsPerMinute;
constexpr int kSecondsPerDay = kHoursPerDay * kSecondsPerHour;
constexpr int kMaxDayOfMonth = 31;
constexpr int kMiddayHour = 12;
constexpr int kMillisecondsPerSecond = 1000;
// A next-date search looks this many days ahead: enough for any day of the
// month, and a hard bound for patterns that never match.
constexpr int kSearchDays = 400;
// The search starts this long before the given date, since a daylight-saving
// change may move a local time of an earlier day past it; no change is longer.
constexpr std::int64_t kSearchLeadMilliseconds = 3LL * kSecondsPerHour * kMillisecondsPerSecond;
// Weekends recur weekly; two weeks always reach the next one's start.
constexpr int kWeekendSearchDays = 2 * kDaysPerWeek;
constexpr const char* kCalendarKeyword = "calendar";
constexpr const char* kGregorianValue = "gregorian";

using icu_conversions::fromUDate;
using icu_conversions::toUDate;

// Year maps to the year within its era, so it needs the era beside it to be unique; code that must
// name a year by one number uses the extended year instead.
std::optional<UCalendarDateFields> fieldFor(CalendarUnit unit)
{
    switch (unit) {
    case CalendarUnit::Era:
        return UCAL_ERA;
    case CalendarUnit::Year:
        return UCAL_YEAR;
    case CalendarUnit::Month:
        return UCAL_MONTH;
    case CalendarUnit::Day:
        return UCAL_DATE;
    case CalendarUnit::Hour:
        return UCAL_HOUR_OF_DAY;
    case CalendarUnit::Minute:
        return UCAL_MINUTE;
    case CalendarUnit::Second:
        return UCAL_SECOND;
    case CalendarUnit::WeekOfYear:
        return UCAL_WEEK_OF_YEAR;
    case CalendarUnit::Weekday:
        return UCAL_DAY_OF_WEEK;
    case CalendarUnit::WeekdayOrdinal:
        return UCAL_DAY_OF_WEEK_IN_MONTH;
    }
    return std::nullopt;
}

// ICU counts months from 0; our components count them from 1.
int toComponentValue(UCalendarDateFields field, int value)
{
    // ICU's January, 0, leaves as 1; dateFromComponents takes the 1 off again.
    return field == UCAL_MONTH ? value + 1 : value;
}

// After a false result the calendar does not stand at the date, so callers must return before
// reading its fields.
bool setDate(icu::Calendar& calendar, std::int64_t date)
{
    const auto udate = toUDate(date);
    if (!udate) {
        return false;
    }
    UErrorCode status = U_ZERO_ERROR;
    calendar.setTime(*udate, status);
    return U_SUCCESS(status);
}

// Fields set beforehand take effect here: ICU turns them into an instant when the time is asked
// for, so a failure to do so shows in this status and not at the set calls.
std::optional<std::int64_t> dateOf(icu::Calendar& calendar)
{
    UErrorCode status = U_ZERO_ERROR;
    const UDate date = calendar.getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return fromUDate(date);
}

// The value is ICU's own, with months from 0; whatever leaves the class as a component must pass
// through toComponentValue first.
std::optional<int> fieldOf(const icu::Calendar& calendar, UCalendarDateFields field)
{
    UErrorCode status = U_ZERO_ERROR;
    const int value = calendar.get(field, status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return value;
}

// A local time that may need daylight-saving resolution: a function that sets
// its fields on a cleared calendar.
using LocalTime = std::function<void(icu::Calendar&)>;

// Clearing first keeps fields of an earlier attempt from mixing with the new ones, but it does not
// reset the two options, so both are set on every call. The calendar is left at the resolved time
// with these options still in force.
std::optional<std::int64_t> timeWith(icu::Calendar& calendar, const LocalTime& localTime,
                                     UCalendarWallTimeOption skipped, UCalendarWallTimeOption repeated)
{
    calendar.clear();
    calendar.setSkippedWallTimeOption(skipped);
    calendar.setRepeatedWallTimeOption(repeated);
    localTime(calendar);
    return dateOf(calendar);
}

std::optional<std::int64_t> resolve(icu::Calendar& calendar, const LocalTime& localTime, DstResolution resolution)
{
    // A skipped time is the only one whose reading differs between the offsets
    // before and after the change.
    const auto forward = timeWith(calendar, localTime, UCAL_WALLTIME_LAST, UCAL_WALLTIME_FIRST);
    // When clocks jump from 02:00 to 03:00, the local time 02:30 was read above as 03:30 and is
    // read here as 01:30, so the two differ. Both readings take the first of a repeated time, so a
    // repeated time gives equal results and is not mistaken for a skipped one.
    const auto backward = timeWith(calendar, localTime, UCAL_WALLTIME_FIRST, UCAL_WALLTIME_FIRST);
    if (!forward || !backward) {
        return std::nullopt;
    }
    if (*forward != *backward) {
        switch (resolution.skipped) {
        case SkippedTimePolicy::NextTimePreservingSmallerUnits:
            return forward;
        case SkippedTimePolicy::PreviousTimePreservingSmallerUnits:
            return backward;
        case SkippedTimePolicy::NextTime:
            return timeWith(calendar, localTime, UCAL_WALLTIME_NEXT_VALID, UCAL_WALLTIME_FIRST);
        case SkippedTimePolicy::Strict:
            return std::nullopt;
        }
    }
    // A skipped time has already returned above. For a local time that occurs once, the last
    // reading equals the first, so it need not be told apart from a repeated one.
    if (resolution.repeated == RepeatedTimePolicy::Last) {
        return timeWith(calendar, localTime, UCAL_WALLTIME_LAST, UCAL_WALLTIME_LAST);
    }
    return forward;
}

// A day as the calendar counts it, with its weekday.
struct Day {
    // One running count across eras, which is why no era is kept here.
    int extendedYear = 0;
    // Counted from 0 as ICU does, so it goes back into a calendar unchanged.
    int month = 0;
    int day = 0;
    int weekday = 0;
};

// The calendar must already stand at a time. The fields are read back from ICU, so a date that was
// set with an overflowing day comes out in its normal form with the right weekday.
std::optional<Day> dayOf(icu::Calendar& calendar)
{
    const auto year = fieldOf(calendar, UCAL_EXTENDED_YEAR);
    const auto month = fieldOf(calendar, UCAL_MONTH);
    const auto day = fieldOf(calendar, UCAL_DATE);
    const auto weekday = fieldOf(calendar, UCAL_DAY_OF_WEEK);
    if (!year || !month || !day || !weekday) {
        return std::nullopt;
    }
    return Day{*year, *month, *day, *weekday};
}

// The day offset days after the given one; the calendar carries the overflow.
std::optional<Day> dayAfter(icu::Calendar& calendar, const Day& day, int offset)
{
    calendar.clear();
    calendar.set(UCAL_EXTENDED_YEAR, day.extendedYear);
    calendar.set(UCAL_MONTH, day.month);
    // Day 31 of January with offset 1 is set as 32 January, which the lenient calendar reads as 1
    // February.
    calendar.set(UCAL_DATE, day.day + offset);
    // Midday stays clear of clock changes around midnight. The calendar may still carry the option
    // resolve set last, under which a skipped 00:00 would be read as an hour of the day before,
    // and the wrong day would come back.
    calendar.set(UCAL_HOUR_OF_DAY, kMiddayHour);
    UErrorCode status = U_ZERO_ERROR;
    // The time itself is not needed; asking for it makes ICU work out the overflowing day, and a
    // failure ends here before the fields are read.
    calendar.getTime(status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return dayOf(calendar);
}

// Expects a second from 0 to 86399. For 9045 it sets hour 9045 / 3600 = 2, minute 150 % 60 = 30
// and second 45. The day is captured by value, and the function can be run repeatedly, as resolve
// needs.
LocalTime localTimeOn(const Day& day, int secondOfDay)
{
    return [day, secondOfDay](icu::Calendar& calendar) {
        calendar.set(UCAL_EXTENDED_YEAR, day.extendedYear);
        calendar.set(UCAL_MONTH, day.month);
        calendar.set(UCAL_DATE, day.day);
        calendar.set(UCAL_HOUR_OF_DAY, secondOfDay / kSecondsPerHour);
        calendar.set(UCAL_MINUTE, secondOfDay / kSecondsPerMinute % kMinutesPerHour);
        calendar.set(UCAL_SECOND, secondOfDay % kSecondsPerMinute);
    };
}

// The values a time field may take in a match.
struct FieldRange {
    // Both ends are included, so a fixed field has low equal to high.
    int low = 0;
    int high = 0;
};

// The times of day a pattern allows: set fields are fixed, unset fields
// smaller than the smallest set one are 0, the others are free.
struct TimePattern {
    FieldRange hour;
    FieldRange minute;
    FieldRange second;

    // A field is free when a smaller one is set. Hour 9 alone allows just 09:00:00; minute 30
    // alone allows 00:30:00, 01:30:00 and so on to 23:30:00; hour 9 with second 15 leaves the
    // minute free. With no time field set, as when a pattern names a weekday, midnight remains.
    static TimePattern from(const DateComponents& matching)
    {
        const auto range = [](const std::optional<int>& value, bool free, int count) {
            if (value) {
                return FieldRange{*value, *value};
            }
            return free ? FieldRange{0, count - 1} : FieldRange{0, 0};
        };
        const bool secondSet = matching.second.has_value();
        const bool minuteOrSmallerSet = matching.minute.has_value() || secondSet;
        return TimePattern{range(matching.hour, minuteOrSmallerSet, kHoursPerDay),
                           range(matching.minute, secondSet, kMinutesPerHour),
                           range(matching.second, false, kSecondsPerMinute)};
    }

    // The first allowed second of the day at or after the given one.
    std::optional<int> firstAtOrAfter(int secondOfDay) const
    {
        const int fromHour = secondOfDay / kSecondsPerHour;
        const int fromMinute = secondOfDay / kSecondsPerMinute % kMinutesPerHour;
        const int fromSecond = secondOfDay % kSecondsPerMinute;
        for (int h = std::max(fromHour, hour.low); h <= hour.high; ++h) {
            // The starting minute limits the starting hour alone. With minute 30 fixed and a start
            // of 09:45:00 (35100), hour 9 has no minute left, hour 10 begins at minute 0 again,
            // and the result is 10:30:00 (37800).
            const int minuteStart = h == fromHour ? fromMinute : 0;
            for (int m = std::max(minuteStart, minute.low); m <= minute.high; ++m) {
                const int secondStart = h == fromHour && m == fromMinute ? fromSecond : 0;
                const int s = std::max(secondStart, second.low);
                // Fails when the start lies past a fixed second: from 09:30:01 with second 0,
                // minute 30 is given up and the next allowed minute is tried, where the seconds
                // begin at 0 again.
                if (s <= second.high) {
                    return h * kSecondsPerHour + m * kSecondsPerMinute + s;
                }
            }
        }
        // The rest of this day holds no allowed time; the caller goes on to another day.
        return std::nullopt;
    }
};

// An unset value passes, so one check serves optional pattern fields and the plain numbers of
// dateBySettingHour, which convert to set ones.
bool inRange(const std::optional<int>& value, int low, int high)
{
    return !value || (*value >= low && *value <= high);
}

// An empty pattern is refused because TimePattern would otherwise take it to mean midnight of
// every day. Day 31 is accepted although some months lack it: the search compares it with real
// days and so passes over shorter months.
bool isSearchable(const DateComponents& matching)
{
    const bool unsupported =
        matching.era || matching.year || matching.month || matching.weekOfYear || matching.weekdayOrdinal;
    const bool empty = !matching.day && !matching.weekday && !matching.hour && !matching.minute && !matching.second;
    return !unsupported && !empty && inRange(matching.day, 1, kMaxDayOfMonth) &&
           inRange(matching.weekday, 1, kDaysPerWeek) && inRange(matching.hour, 0, kHoursPerDay - 1) &&
           inRange(matching.minute, 0, kMinutesPerHour - 1) && inRange(matching.second, 0, kSecondsPerMinute - 1);
}

// Replaces the calendar the locale names but keeps its region and other keywords, so the first
// weekday and the weekends still follow the user's region. If the keyword cannot be set, the
// locale without its keywords is used.
icu::Locale gregorianLocale(const icu::Locale& locale)
{
    icu::Locale result(locale);
    UErrorCode status = U_ZERO_ERROR;
    result.setKeywordValue(kCalendarKeyword, kGregorianValue, status);
    return U_SUCCESS(status) ? result : icu::Locale(locale.getBaseName());
}

} // namespace

// The calendar in a state nobody uses; every operation works on a clone,
// since ICU calendars change while they compute.
struct Calendar::Data {
    Data(std::unique_ptr<icu::Calendar> prototype, TimeZone zone)
        : prototype(std::move(prototype))
        , zone(std::move(zone))
    {
    }

    // The clone carries over the zone, leniency, wall-time options and first weekday. It belongs
    // to the caller, which may leave it at any time or with any options without affecting the
    // prototype that other threads share.
    std::unique_ptr<icu::Calendar> working() const { return std::unique_ptr<icu::Calendar>(prototype->clone()); }

    std::unique_ptr<const icu::Calendar> prototype;
    // Held beside the prototype so that timeZone can hand it out without asking ICU; it must stand
    // for the same zone as the one the prototype was made with.
    TimeZone zone;
};

namespace {

std::unique_ptr<icu::Calendar> makeCalendar(const SystemSettings& settings, const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU takes ownership of the zone passed in, even when it fails, so every attempt needs a
    // clone of its own and the zone in the settings stays untouched.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(settings.timeZone->clone(), locale, status));
    if (U_FAILURE(status) || !calendar) {
        // ICU calls do nothing when handed a failed status, so it must be cleared before the
        // second attempt.
        status = U_ZERO_ERROR;
        calendar.reset(icu::Calendar::createInstance(settings.timeZone->clone(), icu::Locale::getRoot(), status));
    }
    // Leniency is what lets day 32 or month 13 carry over; dayAfter and dateFromComponents depend
    // on it.
    calendar->setLenient(true);
    // The two options match the defaults of DstResolution, for operations on a clone that do not
    // go through resolve.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_LAST);
    calendar->setRepeatedWallTimeOption(UCAL_WALLTIME_FIRST);
    return calendar;
}

// The current and Gregorian calendars of the latest system reading, made
// again only when the reading changes.
class CalendarCache {
public:
    // The local static is made on first use, and the language guarantees that threads arriving
    // together see it constructed once.
    static CalendarCache& shared()
    {
        static CalendarCache cache;
        return cache;
    }

    // Both calendars are replaced under one lock, so they belong to the same reading whichever is
    // asked for. Calendars handed out earlier share ownership of their old data and keep the
    // locale and zone they were made with.
    std::shared_ptr<const Calendar::Data> get(bool gregorian)
    {
        const auto settings = SystemEnvironment::settings();
        std::lock_guard lock(_mutex);
        // The null check covers the first call, when the initial generation 0 could happen to
        // equal that of the settings.
        if (!_current || _generation != settings->generation) {
            _current = make(*settings, settings->locale);
            _gregorian = make(*settings, gregorianLocale(settings->locale));
            _generation = settings->generation;
        }
        return gregorian ? _gregorian : _current;
    }

private:
    // The data is complete and const once returned, so callers can go on using it after the lock
    // is released.
    static std::shared_ptr<const Calendar::Data> make(const SystemSettings& settings, const icu::Locale& locale)
    {
        TimeZone zone(std::make_shared<const TimeZone::Data>(settings.timeZone, settings.timeZoneIdentifier));
        return std::make_shared<const Calendar::Data>(makeCalendar(settings, locale), std::move(zone));
    }

    // Guards the three members below.
    std::mutex _mutex;
    std::uint64_t _generation = 0;
    std::shared_ptr<const Calendar::Data> _current;
    std::shared_ptr<const Calendar::Data> _gregorian;
};

} // namespace

// The data must not be null, since the operations use it without a check.
Calendar::Calendar(std::shared_ptr<const Data> data)
    : _data(std::move(data))
{
}

Calendar Calendar::current()
{
    return Calendar(CalendarCache::shared().get(false));
}

Calendar Calendar::gregorian()
{
    return Calendar(CalendarCache::shared().get(true));
}

// Moves the week boundaries, which changes what isDate takes for the same week and how ICU numbers
// weeks.
Calendar Calendar::withFirstWeekday(int weekday) const
{
    if (weekday < 1 || weekday > kDaysPerWeek) {
        return *this;
    }
    auto calendar = _data->working();
    calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(weekday));
    // The changed clone becomes the prototype of a new value; the data shared with the cache and
    // other copies stays as it was.
    return Calendar(std::make_shared<const Data>(std::move(calendar), _data->zone));
}

int Calendar::firstWeekday() const
{
    // This reads a stored setting and computes no fields, so the shared prototype can be asked
    // without a clone.
    return _data->prototype->getFirstDayOfWeek();
}

TimeZone Calendar::timeZone() const
{
    return _data->zone;
}

std::optional<std::int64_t> Calendar::dateByAddingUnit(CalendarUnit unit, std::int64_t value, std::int64_t date) const
{
    const auto field = fieldFor(unit);
    // ICU takes a 32-bit amount; without this check the cast below could turn a large value into a
    // different one.
    if (!field || value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    auto calendar = _data->working();
    if (!setDate(*calendar, date)) {
        return std::nullopt;
    }
    UErrorCode status = U_ZERO_ERROR;
    // The day is pinned where a month is shorter: 31 January plus one month is the last day of
    // February. Days and weeks keep the local time of day across a daylight-saving change, while
    // hours, minutes and seconds are added as elapsed time.
    calendar->add(*field, static_cast<int32_t>(value), status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return dateOf(*calendar);
}

// An invalid date leaves every field unset. Fields are read one by one, so a failed read leaves
// that field unset and the others usable. The week of the year and the weekday ordinal are not
// filled in; the single-unit query gives those.
DateComponents Calendar::components(std::int64_t date) const
{
    DateComponents result;
    auto calendar = _data->working();
    if (!setDate(*calendar, date)) {
        return result;
    }
    const auto read = [&](UCalendarDateFields field) -> std::optional<int> {
        const auto value = fieldOf(*calendar, field);
        return value ? std::optional<int>(toComponentValue(field, *value)) : std::nullopt;
    };
    result.era = read(UCAL_ERA);
    result.year = read(UCAL_YEAR);
    result.month = read(UCAL_MONTH);
    result.day = read(UCAL_DATE);
    result.hour = read(UCAL_HOUR_OF_DAY);
    result.minute = read(UCAL_MINUTE);
    result.second = read(UCAL_SECOND);
    result.weekday = read(UCAL_DAY_OF_WEEK);
    return result;
}

std::optional<int> Calendar::component(CalendarUnit unit, std::int64_t date) const
{
    const auto field = fieldFor(unit);
    auto calendar = _data->working();
    if (!field || !setDate(*calendar, date)) {
        return std::nullopt;
    }
    const auto value = fieldOf(*calendar, *field);
    return value ? std::optional<int>(toComponentValue(*field, *value)) : std::nullopt;
}

DateComponents Calendar::components(std::initializer_list<CalendarUnit> units, std::int64_t from, std::int64_t to) const
{
    DateComponents result;
    auto calendar = _data->working();
    const auto target = toUDate(to);
    if (!target || !setDate(*calendar, from)) {
        return result;
    }
    const auto wanted = [&](CalendarUnit unit) { return std::find(units.begin(), units.end(), unit) != units.end(); };
    // The table fixes the order from large to small, whatever order the caller names the units in.
    // From 15 January to 20 March, Month and Day give 2 months and then 5 days; Day alone gives 64
    // in a common year. Units outside the table are ignored.
    const std::array<std::pair<CalendarUnit, std::optional<int> DateComponents::*>, 7> order{{
        {CalendarUnit::Year, &DateComponents::year},
        {CalendarUnit::Month, &DateComponents::month},
        {CalendarUnit::WeekOfYear, &DateComponents::weekOfYear},
        {CalendarUnit::Day, &DateComponents::day},
        {CalendarUnit::Hour, &DateComponents::hour},
        {CalendarUnit::Minute, &DateComponents::minute},
        {CalendarUnit::Second, &DateComponents::second},
    }};
    for (const auto& [unit, member] : order) {
        if (!wanted(unit)) {
            continue;
        }
        // Each difference moves the calendar on by the whole units it counted.
        UErrorCode status = U_ZERO_ERROR;
        // Every unit in the table has an ICU field, so the result of fieldFor can be used without
        // a check.
        const int difference = calendar->fieldDifference(*target, *fieldFor(unit), status);
        if (U_FAILURE(status)) {
            // Differences already counted are dropped, so that a caller does not take a partial
            // result for the whole distance.
            return DateComponents{};
        }
        result.*member = difference;
    }
    return result;
}

std::optional<std::int64_t> Calendar::dateFromComponents(const DateComponents& components) const
{
    return dateFromComponents(components, DstResolution{});
}

std::optional<std::int64_t> Calendar::dateFromComponents(const DateComponents& components,
                                                         DstResolution resolution) const
{
    auto calendar = _data->working();
    // The function below runs two or three times, all within this call, so a reference to the
    // components is enough. Weekday, week of the year and weekday ordinal play no part in it.
    return resolve(
        *calendar,
        [&components](icu::Calendar& target) {
            if (components.era) {
                target.set(UCAL_ERA, *components.era);
            }
            if (components.year) {
                target.set(UCAL_YEAR, *components.year);
            }
            if (components.month) {
                // Month 13 becomes 12 here, one past ICU's December, and carries into January of
                // the next year.
                target.set(UCAL_MONTH, *components.month - 1);
            }
            if (components.day) {
                target.set(UCAL_DATE, *components.day);
            }
            target.set(UCAL_HOUR_OF_DAY, components.hour.value_or(0));
            target.set(UCAL_MINUTE, components.minute.value_or(0));
            target.set(UCAL_SECOND, components.second.value_or(0));
        },
        resolution);
}

std::optional<std::int64_t> Calendar::startOfDay(std::int64_t date) const
{
    auto calendar = _data->working();
    if (!setDate(*calendar, date)) {
        return std::nullopt;
    }
    const auto day = dayOf(*calendar);
    if (!day) {
        return std::nullopt;
    }
    // Where clocks jump from 00:00 to 01:00, midnight does not exist and the default resolution
    // gives 01:00, the day's first moment; where midnight is repeated, it gives the earlier one.
    return resolve(*calendar, localTimeOn(*day, 0), DstResolution{});
}

bool Calendar::isDate(std::int64_t date, std::int64_t other, CalendarUnit granularity) const
{
    auto calendar = _data->working();
    // The fields that name the unit holding a date, coarsest first.
    const auto key = [&](std::int64_t value) -> std::optional<std::vector<int>> {
        if (!setDate(*calendar, value)) {
            return std::nullopt;
        }
        std::vector<UCalendarDateFields> fields;
        switch (granularity) {
        case CalendarUnit::Era:
            fields = {UCAL_ERA};
            break;
        case CalendarUnit::Year:
            // The year within an era would make year 5 of two different eras look the same.
            fields = {UCAL_EXTENDED_YEAR};
            break;
        case CalendarUnit::Month:
            // In calendars with leap months, a leap month shares its number with a regular month,
            // so the flag is needed to tell them apart.
            fields = {UCAL_EXTENDED_YEAR, UCAL_MONTH, UCAL_IS_LEAP_MONTH};
            break;
        case CalendarUnit::WeekOfYear: {
            // A week is named by the day it begins on.
            const auto weekday = fieldOf(*calendar, UCAL_DAY_OF_WEEK);
            UErrorCode status = U_ZERO_ERROR;
            if (!weekday) {
                return std::nullopt;
            }
            // Steps back to the first day of the week; adding 7 keeps the count from going
            // negative. With weeks beginning on Monday (2), a Sunday (1) goes back (1 - 2 + 7) % 7
            // = 6 days and a Monday goes back 0.
            calendar->add(UCAL_DATE, -((*weekday - calendar->getFirstDayOfWeek() + kDaysPerWeek) % kDaysPerWeek),
                          status);
            if (U_FAILURE(status)) {
                return std::nullopt;
            }
            // Read after the step back, so 31 December and 1 January in one week get the same key
            // even though their years differ.
            fields = {UCAL_EXTENDED_YEAR, UCAL_DAY_OF_YEAR};
            break;
        }
        case CalendarUnit::Day:
        case CalendarUnit::Weekday:
        case CalendarUnit::WeekdayOrdinal:
            fields = {UCAL_EXTENDED_YEAR, UCAL_DAY_OF_YEAR};
            break;
        // The hour that a daylight-saving change repeats is two hours, told
        // apart by their offsets.
        case CalendarUnit::Hour:
            fields = {UCAL_EXTENDED_YEAR, UCAL_DAY_OF_YEAR, UCAL_HOUR_OF_DAY, UCAL_ZONE_OFFSET, UCAL_DST_OFFSET};
            break;
        case CalendarUnit::Minute:
            fields = {UCAL_EXTENDED_YEAR, UCAL_DAY_OF_YEAR, UCAL_HOUR_OF_DAY,
                      UCAL_MINUTE,        UCAL_ZONE_OFFSET, UCAL_DST_OFFSET};
            break;
        case CalendarUnit::Second:
            fields = {UCAL_EXTENDED_YEAR, UCAL_DAY_OF_YEAR, UCAL_HOUR_OF_DAY, UCAL_MINUTE,
                      UCAL_SECOND,        UCAL_ZONE_OFFSET, UCAL_DST_OFFSET};
            break;
        }
        std::vector<int> values;
        for (const UCalendarDateFields field : fields) {
            const auto fieldValue = fieldOf(*calendar, field);
            if (!fieldValue) {
                return std::nullopt;
            }
            values.push_back(*fieldValue);
        }
        return values;
    };
    // Both keys use the same working calendar, which works because the first key's values are
    // copied out before the second call moves it.
    const auto first = key(date);
    const auto second = key(other);
    // A date without a key equals nothing, so two invalid dates do not count as the same unit even
    // when they are identical.
    return first && second && *first == *second;
}

bool Calendar::isDateInToday(std::int64_t date) const
{
    return isDate(date, Clock::now(), CalendarUnit::Day);
}

bool Calendar::isDateInTomorrow(std::int64_t date) const
{
    // Moves by a calendar day and not by 24 hours, since a day with a daylight-saving change may
    // last 23 or 25.
    const auto tomorrow = dateByAddingUnit(CalendarUnit::Day, 1, Clock::now());
    return tomorrow && isDate(date, *tomorrow, CalendarUnit::Day);
}

std::optional<UnitRange> Calendar::rangeOfUnit(CalendarUnit smaller, CalendarUnit larger, std::int64_t date) const
{
    auto calendar = _data->working();
    if (!setDate(*calendar, date)) {
        return std::nullopt;
    }
    // The bounds are those of the unit holding the date: February of a common year has days 1 to
    // 28 and gives location 1, length 28. The shift moves only the location; months 0 to 11 with
    // shift 1 become location 1, length 12.
    const auto actual = [&](UCalendarDateFields field, int shift) -> std::optional<UnitRange> {
        UErrorCode status = U_ZERO_ERROR;
        const int low = calendar->getActualMinimum(field, status);
        const int high = calendar->getActualMaximum(field, status);
        if (U_FAILURE(status)) {
            return std::nullopt;
        }
        return UnitRange{low + shift, high - low + 1};
    };
    using U = CalendarUnit;
    if (smaller == U::Day && larger == U::Month) {
        return actual(UCAL_DATE, 0);
    }
    if (smaller == U::Day && larger == U::Year) {
        return actual(UCAL_DAY_OF_YEAR, 0);
    }
    if (smaller == U::Month && larger == U::Year) {
        return actual(UCAL_MONTH, 1);
    }
    if (smaller == U::WeekOfYear && larger == U::Year) {
        return actual(UCAL_WEEK_OF_YEAR, 0);
    }
    if (smaller == U::Weekday && larger == U::WeekOfYear) {
        return UnitRange{1, kDaysPerWeek};
    }
    if (smaller == U::Hour && larger == U::Day) {
        // These are the hour numbers a clock can show, so a day shortened or lengthened by
        // daylight saving still gives 24.
        return UnitRange{0, kHoursPerDay};
    }
    if ((smaller == U::Minute && larger == U::Hour) || (smaller == U::Second && larger == U::Minute)) {
        // Seconds in a minute share the constant, both ranges being 0 to 59.
        return UnitRange{0, kMinutesPerHour};
    }
    return std::nullopt;
}

std::optional<std::int64_t> Calendar::dateBySettingHour(int hour, int minute, int second, std::int64_t date,
                                                        DstResolution resolution) const
{
    // Needed because the time is packed into one second of the day below: minute 75 would silently
    // become the next hour's minute 15.
    if (!inRange(hour, 0, kHoursPerDay - 1) || !inRange(minute, 0, kMinutesPerHour - 1) ||
        !inRange(second, 0, kSecondsPerMinute - 1)) {
        return std::nullopt;
    }
    auto calendar = _data->working();
    if (!setDate(*calendar, date)) {
        return std::nullopt;
    }
    const auto day = dayOf(*calendar);
    if (!day) {
        return std::nullopt;
    }
    return resolve(*calendar, localTimeOn(*day, hour * kSecondsPerHour + minute * kSecondsPerMinute + second),
                   resolution);
}

std::optional<std::int64_t> Calendar::dateBySettingUnit(CalendarUnit unit, int value, std::int64_t date,
                                                        DstResolution resolution) const
{
    DateComponents matching;
    switch (unit) {
    case CalendarUnit::Day:
        matching.day = value;
        break;
    case CalendarUnit::Weekday:
        matching.weekday = value;
        break;
    case CalendarUnit::Hour:
        matching.hour = value;
        break;
    case CalendarUnit::Minute:
        matching.minute = value;
        break;
    case CalendarUnit::Second:
        matching.second = value;
        break;
    default:
        return std::nullopt;
    }
    // Checked before the comparison below, so an impossible value gives nothing without a search.
    if (!isSearchable(matching)) {
        return std::nullopt;
    }
    // At 09:45, setting hour 9 returns 09:45 itself with its minutes kept, while hour 10 gives
    // 10:00 today and hour 8 gives 08:00 tomorrow. An invalid date has no component, so it falls
    // through to nextDateAfter, which rejects it.
    if (component(unit, date) == value) {
        return date;
    }
    return nextDateAfter(date, matching, resolution);
}

std::optional<std::int64_t> Calendar::nextDateAfter(std::int64_t date, const DateComponents& matching,
                                                    DstResolution resolution) const
{
    // The date must be known to be in range before the lead is subtracted from it below.
    if (!isSearchable(matching) || !icu_conversions::isValidDate(date)) {
        return std::nullopt;
    }
    auto calendar = _data->working();
    if (!setDate(*calendar, date - kSearchLeadMilliseconds)) {
        return std::nullopt;
    }
    // The day and time of the early starting point are copied out here, because the loop reuses
    // the calendar and moves it.
    const auto firstDay = dayOf(*calendar);
    const auto hour = fieldOf(*calendar, UCAL_HOUR_OF_DAY);
    const auto minute = fieldOf(*calendar, UCAL_MINUTE);
    const auto second = fieldOf(*calendar, UCAL_SECOND);
    if (!firstDay || !hour || !minute || !second) {
        return std::nullopt;
    }
    const TimePattern pattern = TimePattern::from(matching);
    for (int offset = 0; offset <= kSearchDays; ++offset) {
        // Counted from the first day each time, since resolve leaves the calendar at some other
        // time than the day last looked at.
        const auto day = dayAfter(*calendar, *firstDay, offset);
        if (!day) {
            return std::nullopt;
        }
        if ((matching.weekday && day->weekday != *matching.weekday) || (matching.day && day->day != *matching.day)) {
            continue;
        }
        // The first day is entered at the time of the early start, later ones at midnight.
        int from = offset == 0 ? *hour * kSecondsPerHour + *minute * kSecondsPerMinute + *second : 0;
        while (const auto candidate = pattern.firstAtOrAfter(from)) {
            const auto match = resolve(*calendar, localTimeOn(*day, *candidate), resolution);
            // The early start makes this test necessary. With minute 30 and a date of 09:30, the
            // search begins at 06:30 and drops 06:30, 07:30, 08:30 and 09:30 itself before
            // returning 10:30. A time that resolves to nothing under Strict is passed over in the
            // same way.
            if (match && *match > date) {
                return match;
            }
            // Without the extra second the same candidate would come back forever.
            from = *candidate + 1;
            if (from >= kSecondsPerDay) {
                break;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> Calendar::nextWeekendStartAfter(std::int64_t date) const
{
    auto calendar = _data->working();
    if (!setDate(*calendar, date)) {
        return std::nullopt;
    }
    const auto today = dayOf(*calendar);
    if (!today) {
        return std::nullopt;
    }
    const auto typeOf = [&](int weekday) {
        UErrorCode status = U_ZERO_ERROR;
        const auto type = calendar->getDayOfWeekType(static_cast<UCalendarDaysOfWeek>(weekday), status);
        // A failed query counts as a weekday, so it cannot start a weekend by itself.
        return U_SUCCESS(status) ? type : UCAL_WEEKDAY;
    };
    // Offset 0 is included because a weekend may still begin later today.
    for (int offset = 0; offset <= kWeekendSearchDays; ++offset) {
        const auto day = dayAfter(*calendar, *today, offset);
        if (!day) {
            return std::nullopt;
        }
        // Steps back within 1 to 7: Sunday (1) gives (1 + 7 - 2) % 7 + 1 = 7, Saturday, and Monday
        // (2) gives 1.
        const int previousWeekday = (day->weekday + kDaysPerWeek - 2) % kDaysPerWeek + 1;
        const auto type = typeOf(day->weekday);
        std::optional<std::int64_t> start;
        // A full weekend day starts the weekend only after a plain weekday. Sunday after Saturday
        // continues one, and so does a full day after a day on which the weekend set in partway.
        if (type == UCAL_WEEKEND && typeOf(previousWeekday) == UCAL_WEEKDAY) {
            start = resolve(*calendar, localTimeOn(*day, 0), DstResolution{});
        } else if (type == UCAL_WEEKEND_ONSET) {
            UErrorCode status = U_ZERO_ERROR;
            // The transition is in milliseconds after midnight: 64,800,000 becomes second 64,800,
            // which is 18:00.
            const int onset = calendar->getWeekendTransition(static_cast<UCalendarDaysOfWeek>(day->weekday), status);
            if (U_SUCCESS(status)) {
                start = resolve(*calendar, localTimeOn(*day, onset / kMillisecondsPerSecond), DstResolution{});
            }
        }
        // A weekend that has already begun today is not after the date, so the loop goes on to the
        // next one.
        if (start && *start > date) {
            return start;
        }
    }
    return std::nullopt;
}

} // namespace platform
