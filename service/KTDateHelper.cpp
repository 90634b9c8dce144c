/*
 * Computes quick-pick dates by asking the current calendar to move the clock's now and then, for
 * the weekend and tomorrow picks, setting the user's morning hour on the resulting day. Calendar
 * failures travel as empty optionals: those two picks return nothing, while the methods that must
 * give a date fall back on a value derived from now.
 */
#include "service/KTDateHelper.h"

#include "service/KTSettingsObject.h"

#include "platform/calendar/Calendar.h"

namespace {

constexpr std::uint64_t kHoursPerDay = 24;
constexpr std::int64_t kMillisecondsPerHour = 60 * 60 * 1000;

// Takes an optional day so that a failed calendar step can be passed straight in; setting the hour
// can fail too, and both cases end as nothing.
std::optional<KTDate> atMorningHour(const platform::Calendar& calendar, std::optional<std::int64_t> day)
{
    if (!day) {
        return std::nullopt;
    }
    const int hour = KTDateHelper::calendarHour(KTSettingsObject::sharedSettings().morningHour());
    const std::optional<std::int64_t> date = calendar.dateBySettingHour(hour, 0, 0, *day);
    return date ? std::optional<KTDate>(KTDate(*date)) : std::nullopt;
}

} // namespace

int KTDateHelper::calendarHour(std::uint64_t hour)
{
    // Wraps by remainder: 9 stays 9 and 24 becomes 0.
    return static_cast<int>(hour % kHoursPerDay);
}

KTDate KTDateHelper::todayPlusOneHour()
{
    const KTDate now = KTDate::now();
    const std::optional<std::int64_t> later =
        platform::Calendar::current().dateByAddingUnit(platform::CalendarUnit::Hour, 1, now.milliseconds());
    // An hour is a fixed length; the calendar only fails far outside its range.
    return later ? KTDate(*later) : now.addingMilliseconds(kMillisecondsPerHour);
}

std::optional<KTDate> KTDateHelper::thisWeekendWithUserSetMorningHour()
{
    const platform::Calendar calendar = platform::Calendar::current();
    return atMorningHour(calendar, calendar.nextWeekendStartAfter(KTDate::now().milliseconds()));
}

std::optional<KTDate> KTDateHelper::tomorrowWithUserSetMorningHour()
{
    const platform::Calendar calendar = platform::Calendar::current();
    // The day is added before the hour is set: at 23:30 on the 5th with morning hour 9, the result
    // is 09:00 on the 6th.
    return atMorningHour(calendar,
                         calendar.dateByAddingUnit(platform::CalendarUnit::Day, 1, KTDate::now().milliseconds()));
}

bool KTDateHelper::isBeyondHour(std::uint64_t hour)
{
    const std::optional<int> current =
        platform::Calendar::current().component(platform::CalendarUnit::Hour, KTDate::now().milliseconds());
    // When the calendar gives no hour, the answer is false.
    return current && static_cast<std::uint64_t>(*current) >= hour;
}

KTDate KTDateHelper::startDateFromReminderOrSettingsWithReminderStartDate(std::optional<KTDate> date)
{
    if (date) {
        return *date;
    }
    const KTDate now = KTDate::now();
    const std::optional<std::int64_t> today = platform::Calendar::current().startOfDay(now.milliseconds());
    return today ? KTDate(*today) : now;
}
