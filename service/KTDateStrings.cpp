/*
 * Chooses the wording for a date and leaves the formatting to the thread's formatter. The relative
 * text runs through a chain of tests and returns at the first match, whereas the plain text
 * methods forward directly to their formatter counterparts. Two further operations compute dates
 * from now: one steps a calendar week ahead, the other snaps to a 5-minute mark using floored
 * integer division.
 */
#include "service/KTDateStrings.h"

#include "service/KTDateFormatter.h"

#include "platform/calendar/Calendar.h"
#include "platform/calendar/RelativeDateTimeFormatter.h"
#include "platform/core/Log.h"
#include "platform/strings/Localized.h"

#include <cstdint>
#include <optional>

namespace {

constexpr std::int64_t kMillisecondsPerSecond = 1000;
constexpr std::int64_t kMillisecondsPerWeek = 7 * 24 * 60 * 60 * kMillisecondsPerSecond;
// The grid counts from the reference date 2001-01-01 00:00:00 UTC, a whole
// number of 5-minute steps after the Unix epoch, so both grids coincide.
constexpr std::int64_t kGridSeconds = 300;
// The last offset, in seconds past a mark, that still rounds down; exactly half a step goes down,
// not up.
constexpr std::int64_t kLastSecondRoundedDown = 150;

const QString kNowTextKey = QStringLiteral("Now_Text");
const QString kTodayFormatKey = QStringLiteral("Today_String_Format");
const QString kTomorrowFormatKey = QStringLiteral("Tomorrow_String_Format");
const QString kWeekdayFormatKey = QStringLiteral("Weekday_String_Format");
const QString kTomorrowKey = QStringLiteral("Tomorrow_String");
const QString kLaterTodayKey = QStringLiteral("Later_Today_String");

// Rounds toward minus infinity, where C++ division truncates toward zero: -1500 / 1000 gives
// quotient -1 with a remainder, so the result is -2, while -2000 / 1000 is exact and stays -2. The
// divisor must be positive, since the sign test looks at value alone.
std::int64_t floorDivision(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

} // namespace

QString KTDateStrings::dateAsRelativeString(KTDate date)
{
    return dateAsRelativeStringWithOriginDate(date, KTDate::now());
}

QString KTDateStrings::dateAsRelativeStringWithOriginDate(KTDate date, KTDate origin)
{
    if (date < origin) {
        return platform::RelativeDateTimeFormatter::localizedString(date.milliseconds(), origin.milliseconds())
            .toLower();
    }
    if (date == origin) {
        return platform::Localized(kNowTextKey);
    }
    // From here on the date lies after the origin, so the day and week tests can only match a
    // later moment.
    const platform::Calendar calendar = platform::Calendar::current();
    // A calendar day is added rather than 24 hours, so a daylight-saving change cannot shift the
    // target onto the wrong day. If the step fails, the tomorrow wording is skipped and the later
    // tests still run.
    const std::optional<std::int64_t> nextDay =
        calendar.dateByAddingUnit(platform::CalendarUnit::Day, 1, origin.milliseconds());
    if (nextDay && calendar.isDate(date.milliseconds(), *nextDay, platform::CalendarUnit::Day)) {
        return platform::formatText(platform::Localized(kTomorrowFormatKey), dateAsTime(date));
    }
    if (calendar.isDate(date.milliseconds(), origin.milliseconds(), platform::CalendarUnit::Day)) {
        return platform::formatText(platform::Localized(kTodayFormatKey), dateAsTime(date));
    }
    // Must follow the two day tests: the origin's day always, and the next day usually, falls in
    // the same week and would otherwise be worded by weekday. With a Wednesday origin, Friday of
    // that week lands here.
    if (calendar.isDate(date.milliseconds(), origin.milliseconds(), platform::CalendarUnit::WeekOfYear)) {
        return platform::formatText(platform::Localized(kWeekdayFormatKey), dayStringAsWeekday(date),
                                     dateAsTime(date));
    }
    return dateAsShortStringWithWeekdayDayMonthYear(date, true, false);
}

QString KTDateStrings::dateAsShortStringWithWeekdayDayMonthYear(KTDate date, bool withTime)
{
    return KTDateFormatter::dateAsShortStringWithWeekdayDayMonthYear(withTime, true, date);
}

QString KTDateStrings::dateAsShortStringWithWeekdayDayMonthYear(KTDate date, bool withTime, bool showYear)
{
    // The formatter expects the flags first and the date last; as both flags are bool, swapping
    // them would compile unnoticed.
    return KTDateFormatter::dateAsShortStringWithWeekdayDayMonthYear(withTime, showYear, date);
}

QString KTDateStrings::dateAsTime(KTDate date)
{
    return KTDateFormatter::dateAsTimeForDate(date);
}

QString KTDateStrings::dateAsShortStringWithWeekdayAndIntegerDayMonthYear(KTDate date)
{
    return KTDateFormatter::shortStringWithWeekdayAndIntegerDayMonthYearForDate(date);
}

QString KTDateStrings::dateAsMonthAndDay(KTDate date)
{
    return KTDateFormatter::monthAndDayStringForDate(date);
}

QString KTDateStrings::monthString(KTDate date)
{
    return KTDateFormatter::monthAndYearStringForDate(date);
}

QString KTDateStrings::dayStringAsWeekday(KTDate date)
{
    return KTDateFormatter::dayStringAsWeekdayForDate(date);
}

QString KTDateStrings::weekDayMediumString(KTDate date)
{
    // Gives the same text as dayStringAsWeekday.
    return KTDateFormatter::dayStringAsWeekdayForDate(date);
}

QString KTDateStrings::dayStringAsLongWeekday(KTDate date)
{
    return KTDateFormatter::dayStringAsLongWeekdayForDate(date);
}

QString KTDateStrings::dayString(KTDate date)
{
    return KTDateFormatter::dayStringForDate(date);
}

QString KTDateStrings::weekdayStringWithRelativeIfAppropriate(KTDate date)
{
    const platform::Calendar calendar = platform::Calendar::current();
    if (calendar.isDateInTomorrow(date.milliseconds())) {
        return platform::Localized(kTomorrowKey);
    }
    if (calendar.isDateInToday(date.milliseconds())) {
        return platform::Localized(kLaterTodayKey);
    }
    return dayStringAsLongWeekday(date);
}

QStringList KTDateStrings::weekdayStrings()
{
    return KTDateFormatter::weekdayStrings();
}

KTDate KTDateStrings::oneWeekFromToday()
{
    const KTDate now = KTDate::now();
    const std::optional<std::int64_t> nextWeek =
        platform::Calendar::current().dateByAddingUnit(platform::CalendarUnit::WeekOfYear, 1, now.milliseconds());
    // Only a clock far outside the calendar's range has no calendar week ahead.
    return nextWeek ? KTDate(*nextWeek) : now.addingMilliseconds(kMillisecondsPerWeek);
}

KTDate KTDateStrings::currentDateRoundedDownTo5Minutes()
{
    // Whole seconds counted in 64 bits and floored, so the grid holds for
    // every date: 32 bits would wrap in 2069, and truncation would shift the
    // grid before the reference date.
    const std::int64_t seconds = floorDivision(KTDate::now().milliseconds(), kMillisecondsPerSecond);
    // The latest mark at or before now: 1000 s gives 3 * 300 = 900.
    const std::int64_t mark = floorDivision(seconds, kGridSeconds) * kGridSeconds;
    // With mark 900, second 1050 is 150 past it and goes to 900, while 1051 goes to 1200.
    // Milliseconds were already floored away, so 150.999 s past a mark still counts as 150.
    const std::int64_t rounded = seconds - mark <= kLastSecondRoundedDown ? mark : mark + kGridSeconds;
    return KTDate(rounded * kMillisecondsPerSecond);
}
