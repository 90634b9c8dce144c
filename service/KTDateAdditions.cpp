#include "service/KTDateAdditions.h"

#include "model/KTReminderTypes.h"

#include "platform/core/Log.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

namespace {

using platform::Calendar;
using platform::CalendarUnit;
using platform::DstResolution;
using platform::RepeatedTimePolicy;
using platform::SkippedTimePolicy;

// Stored repeat types are compared on their low 32 bits.
constexpr std::uint64_t kRepeatTypeMask = 0xFFFF'FFFFULL;
constexpr std::int64_t kMillisecondsPerSecond = 1000;
constexpr std::int64_t kDaysPerWeek = 7;
constexpr int kFirstWeekday = 1;
constexpr int kLastWeekday = 7;
// The weekday path counts weeks from Monday, whatever the locale says.
constexpr int kWeekStartWeekday = 2;
// Days are found at noon, which no daylight-saving change moves to another day.
constexpr int kAnchorHour = 12;
// Adding months or years clamps the day of the month to the target month's
// length, and a series steps from its previous occurrence, so the day can
// only shrink. In the Gregorian calendar every shrink has happened within
// this many steps (the worst cases wait for a February of a century year);
// from then on one addition gives what stepping would.
constexpr std::int64_t kClampSettlingSteps = 400;
// The plain path resolves like the calendar's own addition; the weekday path
// takes the previous existing time of a skipped hour.
constexpr DstResolution kPlainResolution{SkippedTimePolicy::NextTimePreservingSmallerUnits, RepeatedTimePolicy::First};
constexpr DstResolution kWeekdayResolution{SkippedTimePolicy::PreviousTimePreservingSmallerUnits,
                                           RepeatedTimePolicy::First};

// Rough lengths of the units, only to guess where a search begins; the
// search corrects any guess.
constexpr std::int64_t kApproximateDay = 86'400'000;
constexpr std::int64_t kApproximateWeek = kDaysPerWeek * kApproximateDay;
constexpr std::int64_t kApproximateMonth = 2'629'746'000;
constexpr std::int64_t kApproximateYear = 31'556'952'000;

const QString kNoRepeatTypeMessage = QStringLiteral("Attempting to advance a date with no repeat type.");
const QString kFutureStartMessage =
    QStringLiteral("You asked to find the last valid date, but the start date is in the future from the current date");

// An occurrence by its index in a series; nothing past the calendar's range.
using Occurrence = std::function<std::optional<KTDate>(std::int64_t)>;

std::optional<std::int64_t> multiplied(std::int64_t a, std::int64_t b)
{
    std::int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) {
        return std::nullopt;
    }
    return result;
}

std::optional<std::int64_t> added(std::int64_t a, std::int64_t b)
{
    std::int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        return std::nullopt;
    }
    return result;
}

std::optional<std::int64_t> subtracted(std::int64_t a, std::int64_t b)
{
    std::int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        return std::nullopt;
    }
    return result;
}

// Units per step. The stored interval is unsigned but means a signed count:
// a value with the sign bit set is a negative interval, and every interval
// below 1 steps one unit at a time.
std::int64_t stepOf(std::uint64_t interval)
{
    const auto count = static_cast<std::int64_t>(interval);
    return count < 1 ? 1 : count;
}

std::int64_t floorDivided(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

std::int64_t approximateLength(CalendarUnit unit)
{
    switch (unit) {
    case CalendarUnit::WeekOfYear:
        return kApproximateWeek;
    case CalendarUnit::Month:
        return kApproximateMonth;
    case CalendarUnit::Year:
        return kApproximateYear;
    default:
        return kApproximateDay;
    }
}

// Days from Monday: Monday 0 to Sunday 6.
std::int64_t daysFromWeekStart(int weekday)
{
    return (weekday - kWeekStartWeekday + kDaysPerWeek) % kDaysPerWeek;
}

// The smallest index at or after lowest whose occurrence is missing or passes
// the bound. Occurrences grow with the index and are missing past the
// calendar's range, so a gallop from the estimate and a bisection find it in
// a number of look-ups logarithmic in the distance, however far that is.
std::int64_t firstIndexPassing(const Occurrence& occurrence, const std::function<bool(KTDate)>& passes,
                               std::int64_t lowest, std::int64_t estimate)
{
    const auto passed = [&](std::int64_t index) {
        const auto date = occurrence(index);
        return !date || passes(*date);
    };
    const auto bisect = [&](std::int64_t below, std::int64_t above) {
        while (above - below > 1) {
            const std::int64_t middle = below + (above - below) / 2;
            (passed(middle) ? above : below) = middle;
        }
        return above;
    };
    std::int64_t start = std::max(estimate, lowest);
    std::int64_t stride = 1;
    if (passed(start)) {
        while (start > lowest) {
            const std::int64_t below = start - std::min(stride, start - lowest);
            if (!passed(below)) {
                return bisect(below, start);
            }
            start = below;
            stride = stride > std::numeric_limits<std::int64_t>::max() / 2 ? stride : stride * 2;
        }
        return lowest;
    }
    for (;;) {
        const std::int64_t above = added(start, stride).value_or(std::numeric_limits<std::int64_t>::max());
        if (passed(above)) {
            return bisect(start, above);
        }
        start = above;
        stride = stride > std::numeric_limits<std::int64_t>::max() / 2 ? stride : stride * 2;
    }
}

// A date's weekday and wall-clock time of day; a series gives the start's
// time of day to every occurrence.
struct WallClock {
    int weekday = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    std::int64_t milliseconds = 0;

    static std::optional<WallClock> of(const Calendar& calendar, KTDate date)
    {
        const auto parts = calendar.components(date.milliseconds());
        if (!parts.weekday || !parts.hour || !parts.minute || !parts.second) {
            return std::nullopt;
        }
        const std::int64_t fraction =
            (date.milliseconds() % kMillisecondsPerSecond + kMillisecondsPerSecond) % kMillisecondsPerSecond;
        return WallClock{*parts.weekday, *parts.hour, *parts.minute, *parts.second, fraction};
    }

    bool sameSecondAs(const WallClock& other) const
    {
        return hour == other.hour && minute == other.minute && second == other.second;
    }

    std::optional<KTDate> on(const Calendar& calendar, std::int64_t day, DstResolution resolution,
                             bool keepMilliseconds) const
    {
        const auto date = calendar.dateBySettingHour(hour, minute, second, day, resolution);
        if (!date) {
            return std::nullopt;
        }
        return KTDate(*date + (keepMilliseconds ? milliseconds : 0));
    }
};

// The occurrences of a plain rule: occurrence 0 is the start date, each
// further one a step of the unit later at the start's time of day.
class PlainSeries {
public:
    PlainSeries(Calendar calendar, KTDate start, std::optional<WallClock> time, CalendarUnit unit, std::int64_t step)
        : _calendar(std::move(calendar))
        , _start(start)
        , _unit(unit)
        , _step(step)
        , _time(time)
    {
        if (clamps()) {
            if (const auto anchor = _calendar.dateBySettingHour(kAnchorHour, 0, 0, start.milliseconds())) {
                _anchors.push_back(*anchor);
            }
        }
    }

    std::optional<KTDate> occurrence(std::int64_t index)
    {
        if (index == 0) {
            return _start;
        }
        if (!clamps()) {
            // Days and weeks never clamp; adding from the start keeps its time
            // of day past a skipped hour, where stepping would drift.
            const auto amount = multiplied(index, _step);
            const auto date = amount ? _calendar.dateByAddingUnit(_unit, *amount, _start.milliseconds()) : std::nullopt;
            return date ? std::optional<KTDate>(KTDate(*date)) : std::nullopt;
        }
        const auto day = clampedDay(index);
        if (!day || !_time) {
            return std::nullopt;
        }
        return _time->on(_calendar, *day, kPlainResolution, true);
    }

    // An index near the first occurrence after the bound.
    std::int64_t estimateAfter(KTDate bound) const
    {
        const auto span = subtracted(bound.milliseconds(), _start.milliseconds());
        return span ? floorDivided(*span / approximateLength(_unit), _step) + 1 : 1;
    }

private:
    bool clamps() const { return _unit == CalendarUnit::Month || _unit == CalendarUnit::Year; }

    // The noon of the occurrence's day: stepped one unit at a time from the
    // previous one until the day of the month has settled, then one addition.
    std::optional<std::int64_t> clampedDay(std::int64_t index)
    {
        const std::int64_t stepped = std::min(index, kClampSettlingSteps);
        while (!_anchors.empty() && static_cast<std::int64_t>(_anchors.size()) <= stepped && !_exhausted) {
            const auto next = _calendar.dateByAddingUnit(_unit, _step, _anchors.back());
            if (!next || *next <= _anchors.back()) {
                _exhausted = true;
                break;
            }
            _anchors.push_back(*next);
        }
        if (static_cast<std::int64_t>(_anchors.size()) <= stepped) {
            return std::nullopt;
        }
        if (index == stepped) {
            return _anchors[static_cast<std::size_t>(index)];
        }
        const auto amount = multiplied(index - stepped, _step);
        return amount ? _calendar.dateByAddingUnit(_unit, *amount, _anchors.back()) : std::nullopt;
    }

    Calendar _calendar;
    KTDate _start;
    CalendarUnit _unit;
    std::int64_t _step;
    std::optional<WallClock> _time;
    std::vector<std::int64_t> _anchors;
    bool _exhausted = false;
};

// The matches of a weekday rule: match j is the weekday in the Monday-based
// week j × step after the start date's week, at the start's time of day.
class WeekdaySeries {
public:
    WeekdaySeries(Calendar calendar, KTDate start, const WallClock& time, int weekday, std::int64_t step)
        : _calendar(std::move(calendar))
        , _step(step)
        , _time(time)
        , _anchor(_calendar.dateBySettingHour(kAnchorHour, 0, 0, start.milliseconds()))
        , _startWeekOffset(daysFromWeekStart(time.weekday))
        , _weekdayOffset(daysFromWeekStart(weekday) - daysFromWeekStart(time.weekday))
    {
    }

    std::optional<KTDate> match(std::int64_t index) const
    {
        const auto weeks = multiplied(index, _step);
        const auto days = weeks ? multiplied(*weeks, kDaysPerWeek) : std::nullopt;
        const auto offset = days ? added(*days, _weekdayOffset) : std::nullopt;
        if (!offset || !_anchor) {
            return std::nullopt;
        }
        const auto day = _calendar.dateByAddingUnit(CalendarUnit::Day, *offset, *_anchor);
        return day ? _time.on(_calendar, *day, kWeekdayResolution, false) : std::nullopt;
    }

    // An index near the last match on or before the bound.
    std::int64_t estimateAt(KTDate bound) const
    {
        const auto span = _anchor ? subtracted(bound.milliseconds(), *_anchor) : std::nullopt;
        if (!span) {
            return 0;
        }
        return floorDivided(floorDivided(*span / kApproximateDay + _startWeekOffset, kDaysPerWeek), _step);
    }

private:
    Calendar _calendar;
    std::int64_t _step;
    WallClock _time;
    std::optional<std::int64_t> _anchor;
    std::int64_t _startWeekOffset;
    std::int64_t _weekdayOffset;
};

} // namespace

std::optional<KTDate> KTDateAdditions::advanceDate(KTDate date, std::uint64_t type, std::uint64_t interval,
                                                   std::int64_t dayOrdinal, KTAdvancementOption option,
                                                   std::int64_t repeatCount, KTDate currentDate)
{
    const Calendar calendar = Calendar::current();
    const std::int64_t step = stepOf(interval);
    const std::int64_t count = repeatCount < 0 ? 1 : repeatCount;
    const auto startTime = WallClock::of(calendar, date);
    const auto currentTime = WallClock::of(calendar, currentDate);
    // An occurrence at exactly the current moment then counts as lying before it.
    const KTDate current = startTime && currentTime && startTime->sameSecondAs(*currentTime)
                               ? currentDate.addingMilliseconds(kMillisecondsPerSecond)
                               : currentDate;
    const auto after = [](KTDate bound) {
        return [bound](KTDate candidate) { return !_shouldContinueWithCurrentDate(candidate, bound); };
    };

    if (dayOrdinal == 0) {
        if (option == KTAdvancementOptionFromStartDate) {
            return _findNextDateAfterDate(date, type, interval, count);
        }
        const auto unit = _calendarUnitForRepeatType(type);
        if (!unit) {
            platform::Log::write(kNoRepeatTypeMessage);
            return date;
        }
        if (option != KTAdvancementOptionNextAfterCurrentDate && option != KTAdvancementOptionLastBeforeCurrentDate) {
            return std::nullopt;
        }
        PlainSeries series(calendar, date, startTime, *unit, step);
        const Occurrence occurrence = [&series](std::int64_t index) { return series.occurrence(index); };
        const std::int64_t first = firstIndexPassing(occurrence, after(current), 1, series.estimateAfter(current));
        if (option == KTAdvancementOptionLastBeforeCurrentDate) {
            return series.occurrence(first - 1);
        }
        const auto index = added(first, count);
        return index ? series.occurrence(*index) : std::nullopt;
    }

    if (dayOrdinal < kFirstWeekday || dayOrdinal > kLastWeekday || !startTime) {
        return std::nullopt;
    }
    const WeekdaySeries series(calendar, date, *startTime, static_cast<int>(dayOrdinal), step);
    const Occurrence match = [&series](std::int64_t index) { return series.match(index); };
    const auto weekZero = series.match(0);
    // Whether the start's own week holds a match after it.
    const bool matchesInStartWeek = weekZero && *weekZero > date;
    switch (option) {
    case KTAdvancementOptionFromStartDate: {
        if (startTime->weekday == dayOrdinal) {
            return count == 0 ? std::optional<KTDate>(date) : series.match(count);
        }
        const auto index = added(count, matchesInStartWeek ? 0 : 1);
        return index ? series.match(*index) : std::nullopt;
    }
    case KTAdvancementOptionNextAfterCurrentDate: {
        // Never the start date itself, even when it lies ahead.
        const KTDate bound = std::max(date, current);
        return series.match(firstIndexPassing(match, after(bound), 0, series.estimateAt(bound)));
    }
    case KTAdvancementOptionLastBeforeCurrentDate: {
        if (date > current) {
            platform::Log::write(kFutureStartMessage);
            return std::nullopt;
        }
        const std::int64_t first = firstIndexPassing(match, after(current), 0, series.estimateAt(current));
        const auto last = first > 0 ? series.match(first - 1) : std::nullopt;
        return last && *last > date ? *last : date;
    }
    }
    return std::nullopt;
}

std::optional<KTDate> KTDateAdditions::advanceDate(KTDate date, std::uint64_t type, std::uint64_t interval,
                                                   std::int64_t dayOrdinal, KTAdvancementOption option,
                                                   std::int64_t repeatCount)
{
    return advanceDate(date, type, interval, dayOrdinal, option, repeatCount, KTDate::now());
}

std::optional<KTDate> KTDateAdditions::advanceDate(KTDate date, std::uint64_t type, std::uint64_t interval,
                                                   std::int64_t dayOrdinal, KTAdvancementOption option)
{
    return advanceDate(date, type, interval, dayOrdinal, option, 0, KTDate::now());
}

std::vector<KTDate> KTDateAdditions::advanceToNextWeekWithDate(KTDate date, std::uint64_t interval,
                                                               const std::vector<std::int64_t>& dayOrdinals,
                                                               KTAdvancementOption option, std::int64_t repeatCount,
                                                               KTDate currentDate)
{
    std::vector<KTDate> dates;
    for (const std::int64_t ordinal : dayOrdinals) {
        // Ordinal 0 would select the plain path; in a list of weekdays it names none.
        if (ordinal == 0) {
            continue;
        }
        if (const auto next =
                advanceDate(date, KTRepeatTypeWeekly, interval, ordinal, option, repeatCount, currentDate)) {
            dates.push_back(*next);
        }
    }
    std::sort(dates.begin(), dates.end());
    return dates;
}

std::vector<KTDate> KTDateAdditions::advanceDate(KTDate date, std::uint64_t type, std::uint64_t interval,
                                                 std::int64_t dayOrdinal, KTAdvancementOption option,
                                                 KTDate minimumDate, KTDate maximumDate)
{
    std::vector<KTDate> dates;
    KTDate cursor = date;
    // The first advance jumps to the first occurrence after now; each further
    // one is the series' next occurrence after the previous, so the window
    // keeps the start's time of day and its day of the month.
    auto next = advanceDate(date, type, interval, dayOrdinal, option, 0, KTDate::now());
    while (next && *next > cursor) {
        if (*next > minimumDate && *next < maximumDate) {
            dates.push_back(*next);
        }
        cursor = *next;
        if (cursor >= maximumDate) {
            break;
        }
        next = advanceDate(date, type, interval, dayOrdinal, option, 0, cursor);
    }
    return dates;
}

std::int64_t KTDateAdditions::ordinalForDate(KTDate date)
{
    return Calendar::current().component(CalendarUnit::Weekday, date.milliseconds()).value_or(0);
}

std::int64_t KTDateAdditions::currentDayOrdinal()
{
    return ordinalForDate(KTDate::now());
}

bool KTDateAdditions::_shouldContinueWithCurrentDate(KTDate date, KTDate today)
{
    return date <= today;
}

std::optional<platform::CalendarUnit> KTDateAdditions::_calendarUnitForRepeatType(std::uint64_t type)
{
    switch (type & kRepeatTypeMask) {
    case KTRepeatTypeDaily:
        return CalendarUnit::Day;
    case KTRepeatTypeWeekly:
        return CalendarUnit::WeekOfYear;
    case KTRepeatTypeMonthly:
        return CalendarUnit::Month;
    case KTRepeatTypeYearly:
        return CalendarUnit::Year;
    default:
        return std::nullopt;
    }
}

std::optional<KTDate> KTDateAdditions::_findNextDateAfterDate(KTDate date, std::uint64_t type, std::uint64_t interval,
                                                              std::int64_t repeatCount)
{
    const auto unit = _calendarUnitForRepeatType(type);
    if (!unit) {
        return date;
    }
    const auto amount = multiplied(stepOf(interval), repeatCount);
    const auto result =
        amount ? Calendar::current().dateByAddingUnit(*unit, *amount, date.milliseconds()) : std::nullopt;
    return result ? std::optional<KTDate>(KTDate(*result)) : std::nullopt;
}
