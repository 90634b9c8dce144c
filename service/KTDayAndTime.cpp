/*
 * Splits a date into local day and time fields through the current calendar and joins such fields
 * into a date again; merging is simply one date's day joined to another's time. Nothing below a
 * second survives the trip, because neither direction reads milliseconds.
 */
#include "service/KTDayAndTime.h"

#include "platform/calendar/Calendar.h"

#include <QDateTime>

namespace {

constexpr int kSundayQtWeekday = 7;

platform::DstResolution fieldResolution()
{
    platform::DstResolution resolution;
    resolution.skipped = platform::SkippedTimePolicy::PreviousTimePreservingSmallerUnits;
    resolution.repeated = platform::RepeatedTimePolicy::First;
    return resolution;
}

} // namespace

QDate KTDayAndTime::dayOfDate(KTDate date)
{
    const platform::DateComponents components = platform::Calendar::current().components(date.milliseconds());
    // A missing year becomes 0, a year QDate does not have, so the day is then invalid.
    return QDate(components.year.value_or(0), components.month.value_or(1), components.day.value_or(1));
}

QTime KTDayAndTime::timeOfDate(KTDate date)
{
    const platform::DateComponents components = platform::Calendar::current().components(date.milliseconds());
    return QTime(components.hour.value_or(0), components.minute.value_or(0), components.second.value_or(0));
}

KTDate KTDayAndTime::dateWithDay(QDate day, QTime time)
{
    platform::DateComponents components;
    components.year = day.year();
    components.month = day.month();
    components.day = day.day();
    components.hour = time.hour();
    components.minute = time.minute();
    components.second = time.second();
    const std::optional<std::int64_t> date =
        platform::Calendar::current().dateFromComponents(components, fieldResolution());
    // The fallback uses Qt's local time zone, and value_or evaluates it even when the calendar
    // succeeds.
    return KTDate(date.value_or(day.startOfDay().toMSecsSinceEpoch()));
}

KTDate KTDayAndTime::dateByMergingDay(KTDate day, KTDate time)
{
    return dateWithDay(dayOfDate(day), timeOfDate(time));
}

Qt::DayOfWeek KTDayAndTime::firstDayOfWeek()
{
    // The calendar numbers 1 = Sunday to 7 = Saturday, Qt 1 = Monday to 7 = Sunday.
    const int weekday = platform::Calendar::current().firstWeekday();
    // Sunday's 1 maps to 7; the others drop by one, so Monday's 2 gives 1 and Saturday's 7 gives
    // 6.
    return static_cast<Qt::DayOfWeek>(weekday == 1 ? kSundayQtWeekday : weekday - 1);
}
