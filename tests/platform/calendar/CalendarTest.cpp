// The calendar in the pinned test zone, Europe/Berlin: clocks jump from 02:00
// to 03:00 on 31 March 2024 and fall back from 03:00 to 02:00 on 27 October
// 2024. Expected instants are written in UTC, so each case states the offset
// it expects (CET = UTC+1, CEST = UTC+2).
#include "platform/calendar/Calendar.h"

#include "platform/core/Clock.h"
#include "tests/platform/calendar/ScopedEnvironment.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <thread>
#include <vector>

using namespace platform;

namespace {

// Milliseconds since the epoch, the form in which the calendar takes and returns instants.
std::int64_t utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc()).toMSecsSinceEpoch();
}

// Turns an instant into readable text for failure messages, with "nothing" for no result. The text
// stops at seconds, so comparisons made through it do not see milliseconds.
std::string iso(std::optional<std::int64_t> date)
{
    return date ? QDateTime::fromMSecsSinceEpoch(*date, QTimeZone::utc()).toString(Qt::ISODate).toStdString()
                : std::string("nothing");
}

struct AdditionCase {
    const char* name;
    CalendarUnit unit;
    std::int64_t value;
    std::int64_t date;
    std::int64_t expected;
};

} // namespace

TEST(CalendarArithmetic, KeepsTheWallClockAcrossDaylightSavingAndMonthEnds)
{
    // Take the skipped time: 01:30 UTC on 30 March is 02:30 CET. The next day has no 02:30, so the
    // result is 03:30 CEST, again 01:30 UTC. In autumn 02:30 comes twice and the CEST one is
    // taken, 00:30 UTC. Adding an hour differs from adding a day: it counts elapsed time, so 01:30
    // CET becomes 03:30 CEST. Months clamp to the last day, but a date on the last day does not
    // stick to it: 29 February leads to 29 March, not the 31st.
    const AdditionCase cases[] = {
        {"day into summer time keeps 12:00", CalendarUnit::Day, 1, utc(2024, 3, 30, 11, 0), utc(2024, 3, 31, 10, 0)},
        {"day out of summer time keeps 12:00", CalendarUnit::Day, 1, utc(2024, 10, 26, 10, 0),
         utc(2024, 10, 27, 11, 0)},
        {"day onto the skipped 02:30 moves on by the gap", CalendarUnit::Day, 1, utc(2024, 3, 30, 1, 30),
         utc(2024, 3, 31, 1, 30)},
        {"day onto the repeated 02:30 takes the first", CalendarUnit::Day, 1, utc(2024, 10, 26, 0, 30),
         utc(2024, 10, 27, 0, 30)},
        {"hours are elapsed time across the gap", CalendarUnit::Hour, 1, utc(2024, 3, 31, 0, 30),
         utc(2024, 3, 31, 1, 30)},
        {"weeks into summer time keep 10:00", CalendarUnit::WeekOfYear, 2, utc(2024, 3, 20, 9, 0),
         utc(2024, 4, 3, 8, 0)},
        {"minus two weeks", CalendarUnit::WeekOfYear, -2, utc(2024, 4, 3, 8, 0), utc(2024, 3, 20, 9, 0)},
        {"31 January plus a month in a leap year", CalendarUnit::Month, 1, utc(2024, 1, 31, 8, 0),
         utc(2024, 2, 29, 8, 0)},
        {"31 January plus a month", CalendarUnit::Month, 1, utc(2023, 1, 31, 8, 0), utc(2023, 2, 28, 8, 0)},
        {"29 February plus a month stays on the 29th", CalendarUnit::Month, 1, utc(2024, 2, 29, 8, 0),
         utc(2024, 3, 29, 8, 0)},
        {"31 March minus a month", CalendarUnit::Month, -1, utc(2024, 3, 31, 7, 0), utc(2024, 2, 29, 8, 0)},
        {"29 February plus a year", CalendarUnit::Year, 1, utc(2024, 2, 29, 8, 0), utc(2025, 2, 28, 8, 0)},
        {"minus ten minutes", CalendarUnit::Minute, -10, utc(2024, 3, 5, 9, 0), utc(2024, 3, 5, 8, 50)},
        {"zero units", CalendarUnit::Day, 0, utc(2024, 3, 5, 9, 0, 42), utc(2024, 3, 5, 9, 0, 42)},
    };
    const Calendar calendar = Calendar::current();
    for (const auto& c : cases) {
        EXPECT_EQ(iso(calendar.dateByAddingUnit(c.unit, c.value, c.date)), iso(c.expected)) << c.name;
    }
}

TEST(CalendarArithmetic, FailsInsteadOfWrapping)
{
    const Calendar calendar = Calendar::current();
    // About 1.1e12 days of 86,400,000 ms come to some 9.5e19 ms, past the 9.2e18 that 64 bits can
    // hold. The year cases overflow in the sum and in the product; all must give no value instead
    // of a wrapped date.
    EXPECT_FALSE(calendar.dateByAddingUnit(CalendarUnit::Day, std::int64_t{1} << 40, 0));
    EXPECT_FALSE(calendar.dateByAddingUnit(CalendarUnit::Year, 1, std::numeric_limits<std::int64_t>::max()));
    EXPECT_FALSE(calendar.dateByAddingUnit(CalendarUnit::Year, 2'000'000'000, 0));
    // An instant too far back to convert leaves the fields unset.
    EXPECT_FALSE(calendar.components(std::numeric_limits<std::int64_t>::min()).year);
}

TEST(CalendarComponents, NumberWeekdaysFromSunday)
{
    // Weekdays run from 1 for Sunday to 7 for Saturday and are those of local time: 23:30 UTC on
    // Saturday is 00:30 on Sunday in Berlin, so the last case gives 1.
    const struct {
        std::int64_t date;
        int weekday;
    } cases[] = {
        {utc(2024, 3, 3, 11, 0), 1},                                                            // Sunday
        {utc(2024, 3, 4, 11, 0), 2},  {utc(2024, 3, 6, 11, 0), 4}, {utc(2024, 3, 9, 11, 0), 7}, // Saturday
        {utc(2024, 3, 9, 23, 30), 1}, // already Sunday in Berlin
    };
    const Calendar calendar = Calendar::current();
    for (const auto& c : cases) {
        EXPECT_EQ(calendar.components(c.date).weekday, c.weekday) << iso(c.date);
        // The single-field lookup has to agree with the full set of fields.
        EXPECT_EQ(calendar.component(CalendarUnit::Weekday, c.date), c.weekday) << iso(c.date);
    }
}

TEST(CalendarComponents, ReadLocalFieldsAndRoundTrip)
{
    const Calendar calendar = Calendar::gregorian();
    const std::int64_t date = utc(2024, 10, 27, 0, 30, 15); // 02:30:15 CEST, the first of the repeated hour
    const DateComponents fields = calendar.components(date);
    EXPECT_EQ(fields.era, 1);
    EXPECT_EQ(fields.year, 2024);
    EXPECT_EQ(fields.month, 10);
    EXPECT_EQ(fields.day, 27);
    EXPECT_EQ(fields.hour, 2);
    EXPECT_EQ(fields.minute, 30);
    EXPECT_EQ(fields.second, 15);
    EXPECT_EQ(fields.weekday, 1);
    // Works because this is the first 02:30. The fields carry no offset, so an instant in the
    // second 02:30 would come back an hour earlier.
    EXPECT_EQ(calendar.dateFromComponents(fields), date);
}

TEST(CalendarComponents, DifferenceInWholeUnitsFromTheLargest)
{
    const Calendar calendar = Calendar::current();
    // 30.5 hours are one day and 6 hours. The 30 minutes left over are dropped, and minute stays
    // unset because only days and hours were asked for.
    const DateComponents later =
        calendar.components({CalendarUnit::Day, CalendarUnit::Hour}, utc(2024, 3, 1, 9, 0), utc(2024, 3, 2, 15, 30));
    EXPECT_EQ(later.day, 1);
    EXPECT_EQ(later.hour, 6);
    EXPECT_FALSE(later.minute);

    const DateComponents earlier =
        calendar.components({CalendarUnit::Day, CalendarUnit::Hour}, utc(2024, 3, 4, 9, 0), utc(2024, 3, 1, 9, 0));
    // The sign follows the direction from the first date to the second.
    EXPECT_EQ(earlier.day, -3);
    EXPECT_EQ(earlier.hour, 0);

    // Across the gap a calendar day is 23 hours.
    const DateComponents acrossGap =
        calendar.components({CalendarUnit::Day, CalendarUnit::Hour}, utc(2024, 3, 30, 11, 0), utc(2024, 3, 31, 10, 0));
    // 12:00 CET to 12:00 CEST is only 23 hours, yet it counts as a full day with none left over.
    // Dividing elapsed hours by 24 would give 0 days and 23 hours.
    EXPECT_EQ(acrossGap.day, 1);
    EXPECT_EQ(acrossGap.hour, 0);
}

TEST(CalendarComponents, ResolveSkippedAndRepeatedLocalTimesAsTold)
{
    const DateComponents skipped{.year = 2024, .month = 3, .day = 31, .hour = 2, .minute = 30};
    const DateComponents repeated{.year = 2024, .month = 10, .day = 27, .hour = 2, .minute = 30};
    // For the skipped 02:30, keeping the smaller units gives 03:30 CEST (01:30 UTC) going forward
    // and 01:30 CET (00:30 UTC) going back, while NextTime stops at the end of the gap, 03:00 CEST
    // (01:00 UTC). Strict concerns skipped times alone, so a repeated time still gets an answer.
    const struct {
        const char* name;
        const DateComponents& components;
        DstResolution resolution;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"gap, next preserving",
         skipped,
         {.skipped = SkippedTimePolicy::NextTimePreservingSmallerUnits},
         utc(2024, 3, 31, 1, 30)},
        {"gap, next time", skipped, {.skipped = SkippedTimePolicy::NextTime}, utc(2024, 3, 31, 1, 0)},
        {"gap, previous preserving",
         skipped,
         {.skipped = SkippedTimePolicy::PreviousTimePreservingSmallerUnits},
         utc(2024, 3, 31, 0, 30)},
        {"gap, strict", skipped, {.skipped = SkippedTimePolicy::Strict}, std::nullopt},
        {"repeat, first", repeated, {.repeated = RepeatedTimePolicy::First}, utc(2024, 10, 27, 0, 30)},
        {"repeat, last", repeated, {.repeated = RepeatedTimePolicy::Last}, utc(2024, 10, 27, 1, 30)},
        {"repeat, strict still takes the first",
         repeated,
         {.skipped = SkippedTimePolicy::Strict},
         utc(2024, 10, 27, 0, 30)},
    };
    const Calendar calendar = Calendar::current();
    for (const auto& c : cases) {
        EXPECT_EQ(iso(calendar.dateFromComponents(c.components, c.resolution)), iso(c.expected)) << c.name;
    }
    // With no resolution given, a skipped time moves forward keeping its minutes and a repeated
    // one takes its first occurrence.
    EXPECT_EQ(calendar.dateFromComponents(skipped), utc(2024, 3, 31, 1, 30));
    EXPECT_EQ(calendar.dateFromComponents(repeated), utc(2024, 10, 27, 0, 30));
    // Out-of-range fields carry over.
    EXPECT_EQ(calendar.dateFromComponents({.year = 2023, .month = 13, .day = 1, .hour = 9}), utc(2024, 1, 1, 8, 0));
}

TEST(CalendarDays, StartOfDayRangesAndSameUnit)
{
    const Calendar calendar = Calendar::current();
    // The day begins before the clocks change, so midnight has the old offset: CET on 31 March,
    // hence 23:00 UTC the day before, and CEST on 27 October, hence 22:00 UTC.
    EXPECT_EQ(calendar.startOfDay(utc(2024, 3, 31, 13, 0)), utc(2024, 3, 30, 23, 0));
    EXPECT_EQ(calendar.startOfDay(utc(2024, 10, 27, 13, 0)), utc(2024, 10, 26, 22, 0));

    // Packs both parts of the range into one number: days starting at 1 with 29 of them give 1 *
    // 100 + 29 = 129. No range gives -1.
    const auto daysIn = [&](int year, int month) {
        const auto range = calendar.rangeOfUnit(CalendarUnit::Day, CalendarUnit::Month, utc(year, month, 10, 12, 0));
        return range ? range->location * 100 + range->length : -1;
    };
    EXPECT_EQ(daysIn(2024, 2), 129);
    EXPECT_EQ(daysIn(2023, 2), 128);
    EXPECT_EQ(daysIn(2024, 4), 130);
    EXPECT_EQ(daysIn(2024, 12), 131);
    // The larger unit has to be the second argument; a year does not lie within a day, so there is
    // no range.
    EXPECT_FALSE(calendar.rangeOfUnit(CalendarUnit::Year, CalendarUnit::Day, utc(2024, 1, 1, 0, 0)));

    // 00:30 CEST and 00:30 CET of the night of the change are different hours.
    EXPECT_FALSE(calendar.isDate(utc(2024, 10, 27, 0, 30), utc(2024, 10, 27, 1, 30), CalendarUnit::Hour));
    EXPECT_TRUE(calendar.isDate(utc(2024, 10, 27, 0, 30), utc(2024, 10, 27, 1, 30), CalendarUnit::Day));
    // One minute apart in UTC, but 23:59 and 00:00 in Berlin, so the days differ.
    EXPECT_FALSE(calendar.isDate(utc(2024, 3, 4, 22, 59), utc(2024, 3, 4, 23, 0), CalendarUnit::Day));
}

TEST(CalendarWeeks, FollowTheFirstWeekday)
{
    const Calendar sundayFirst = Calendar::current();
    ASSERT_EQ(sundayFirst.firstWeekday(), 1); // en_US
    // Returns a changed calendar and leaves the original as it was, which the check on sundayFirst
    // below confirms.
    const Calendar mondayFirst = sundayFirst.withFirstWeekday(2);
    EXPECT_EQ(mondayFirst.firstWeekday(), 2);
    EXPECT_EQ(sundayFirst.firstWeekday(), 1);

    const std::int64_t sunday = utc(2024, 3, 3, 11, 0);
    const std::int64_t monday = utc(2024, 3, 4, 11, 0);
    // 3 March is a Sunday. It opens the week when weeks start on Sunday, but closes the one before
    // when they start on Monday.
    EXPECT_TRUE(sundayFirst.isDate(sunday, monday, CalendarUnit::WeekOfYear));
    EXPECT_FALSE(mondayFirst.isDate(sunday, monday, CalendarUnit::WeekOfYear));

    // A week across New Year is one week, though the years differ.
    const std::int64_t tuesday = utc(2024, 12, 31, 11, 0);
    const std::int64_t thursday = utc(2025, 1, 2, 11, 0);
    EXPECT_TRUE(mondayFirst.isDate(tuesday, thursday, CalendarUnit::WeekOfYear));
    EXPECT_FALSE(mondayFirst.isDate(tuesday, thursday, CalendarUnit::Year));
}

TEST(CalendarWeeks, FirstWeekdayComesFromTheLocale)
{
    // The last two cases show that a modifier such as @euro does not disturb the lookup, and that
    // a week may start on Saturday, 7.
    const struct {
        const char* locale;
        int firstWeekday;
    } cases[] = {
        {"en_US.UTF-8", 1}, {"de_DE.UTF-8", 2}, {"en_GB.UTF-8", 2}, {"fr_FR.UTF-8@euro", 2}, {"ar_EG.UTF-8", 7},
    };
    for (const auto& c : cases) {
        ScopedEnvironment environment;
        // Set before the calendars are made, since they take their first weekday from the locale
        // in force.
        environment.setLocale(c.locale);
        EXPECT_EQ(Calendar::current().firstWeekday(), c.firstWeekday) << c.locale;
        EXPECT_EQ(Calendar::gregorian().firstWeekday(), c.firstWeekday) << c.locale;
    }
}

TEST(CalendarToday, FollowsThePlatformClock)
{
    const auto clock = std::make_shared<ManualClock>(utc(2024, 3, 4, 22, 30)); // Monday 23:30
    Clock::install(clock);
    const Calendar calendar = Calendar::current();
    // 23:00 UTC on 3 March is 00:00 on Monday in Berlin, the first instant of the manual clock's
    // day.
    EXPECT_TRUE(calendar.isDateInToday(utc(2024, 3, 3, 23, 0)));
    EXPECT_TRUE(calendar.isDateInTomorrow(utc(2024, 3, 4, 23, 0)));
    EXPECT_FALSE(calendar.isDateInToday(utc(2024, 3, 4, 23, 0)));
    // Moves the clock past midnight to 00:30 on Tuesday. The same calendar object must now answer
    // differently, so it has to read the clock at each call and not when it is created.
    clock->advance(60 * 60 * 1000);
    EXPECT_TRUE(calendar.isDateInToday(utc(2024, 3, 4, 23, 0)));
    // The clock is installed for the whole process, so it is taken out again before other tests
    // run.
    Clock::install(nullptr);
}

TEST(CalendarSearch, NextMatchStrictlyAfterTheDate)
{
    // Weekday 4 is Wednesday, counted from Sunday as 1.
    const DateComponents wednesdayTen{.hour = 10, .minute = 0, .second = 0, .weekday = 4};
    const DateComponents twoThirty{.hour = 2, .minute = 30, .second = 0};
    // Wednesday 10:00 is 09:00 UTC in winter and 08:00 UTC from 31 March on. A strict search
    // passes over the day without a 02:30 and finds 1 April, 00:30 UTC. Fields below the largest
    // one given count as zero, so hour 18 means 18:00:00, while larger ones are free, so minute 15
    // recurs every hour. Day 31 passes over April and matches 31 May at 00:00 CEST, which is 22:00
    // UTC on the 30th.
    const struct {
        const char* name;
        std::int64_t after;
        const DateComponents& matching;
        DstResolution resolution;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"weekday and time", utc(2024, 3, 4, 9, 0), wednesdayTen, {}, utc(2024, 3, 6, 9, 0)},
        {"an exact match is not after itself", utc(2024, 3, 6, 9, 0), wednesdayTen, {}, utc(2024, 3, 13, 9, 0)},
        {"weekday into summer time", utc(2024, 3, 28, 9, 0), wednesdayTen, {}, utc(2024, 4, 3, 8, 0)},
        {"gap, previous time",
         utc(2024, 3, 30, 11, 0),
         twoThirty,
         {.skipped = SkippedTimePolicy::PreviousTimePreservingSmallerUnits},
         utc(2024, 3, 31, 0, 30)},
        {"gap, next preserving", utc(2024, 3, 30, 11, 0), twoThirty, {}, utc(2024, 3, 31, 1, 30)},
        {"gap, next time",
         utc(2024, 3, 30, 11, 0),
         twoThirty,
         {.skipped = SkippedTimePolicy::NextTime},
         utc(2024, 3, 31, 1, 0)},
        {"gap, strict skips the day",
         utc(2024, 3, 30, 11, 0),
         twoThirty,
         {.skipped = SkippedTimePolicy::Strict},
         utc(2024, 4, 1, 0, 30)},
        // 01:45 CET: the gap's match resolves back to 01:30, before the date.
        {"gap resolved before the date",
         utc(2024, 3, 31, 0, 45),
         twoThirty,
         {.skipped = SkippedTimePolicy::PreviousTimePreservingSmallerUnits},
         utc(2024, 4, 1, 0, 30)},
        {"repeat, first", utc(2024, 10, 26, 11, 0), twoThirty, {}, utc(2024, 10, 27, 0, 30)},
        {"repeat, last",
         utc(2024, 10, 26, 11, 0),
         twoThirty,
         {.repeated = RepeatedTimePolicy::Last},
         utc(2024, 10, 27, 1, 30)},
        {"hour alone is on the hour", utc(2024, 3, 5, 14, 20), {.hour = 18}, {}, utc(2024, 3, 5, 17, 0)},
        {"minute alone is every hour", utc(2024, 3, 5, 14, 20), {.minute = 15}, {}, utc(2024, 3, 5, 15, 15)},
        {"day of the month skips short months", utc(2024, 4, 1, 10, 0), {.day = 31}, {}, utc(2024, 5, 30, 22, 0)},
    };
    const Calendar calendar = Calendar::current();
    for (const auto& c : cases) {
        EXPECT_EQ(iso(calendar.nextDateAfter(c.after, c.matching, c.resolution)), iso(c.expected)) << c.name;
    }
}

TEST(CalendarSearch, RefusesWhatItCannotMatch)
{
    const Calendar calendar = Calendar::current();
    const std::int64_t date = utc(2024, 3, 5, 12, 0);
    // With no field set there is nothing to look for, and the search must say so instead of
    // returning some date.
    EXPECT_FALSE(calendar.nextDateAfter(date, {}));
    // 29 February does come again, in 2028, but the search still gives no result here.
    EXPECT_FALSE(calendar.nextDateAfter(date, {.month = 2, .day = 29}));
    // Hours end at 23, weekdays start at 1 and days of the month end at 31. Values outside are
    // refused and do not carry over as they do in dateFromComponents.
    EXPECT_FALSE(calendar.nextDateAfter(date, {.hour = 24}));
    EXPECT_FALSE(calendar.nextDateAfter(date, {.weekday = 0}));
    EXPECT_FALSE(calendar.nextDateAfter(date, {.day = 32}));
}

TEST(CalendarSetting, SetsTimesOfTheSameDayAndRejectsHour24)
{
    const Calendar calendar = Calendar::current();
    const std::int64_t afternoon = utc(2024, 3, 5, 14, 20, 33); // 15:20:33 CET
    // Goes back within the same day: 09:00 is earlier than 15:20, yet the result is not moved to
    // the next morning. The seconds are replaced as well.
    EXPECT_EQ(calendar.dateBySettingHour(9, 0, 0, afternoon), utc(2024, 3, 5, 8, 0));
    EXPECT_EQ(calendar.dateBySettingHour(23, 59, 59, afternoon), utc(2024, 3, 5, 22, 59, 59));
    EXPECT_FALSE(calendar.dateBySettingHour(24, 0, 0, afternoon));
    EXPECT_FALSE(calendar.dateBySettingHour(9, 60, 0, afternoon));
    EXPECT_FALSE(calendar.dateBySettingHour(-1, 0, 0, afternoon));
    // 02:30 does not exist on this day, so the given policy applies and yields 01:30 CET.
    EXPECT_EQ(calendar.dateBySettingHour(2, 30, 0, utc(2024, 3, 31, 12, 0),
                                         {.skipped = SkippedTimePolicy::PreviousTimePreservingSmallerUnits}),
              utc(2024, 3, 31, 0, 30));

    // Unlike dateBySettingHour, this looks forward. Hour 18 is still to come today and starts at
    // 18:00; hour 15 already holds, so the date comes back unchanged with its 20 minutes and 33
    // seconds; hour 8 has passed, so it is 08:00 tomorrow.
    EXPECT_EQ(calendar.dateBySettingUnit(CalendarUnit::Hour, 18, afternoon), utc(2024, 3, 5, 17, 0));
    EXPECT_EQ(calendar.dateBySettingUnit(CalendarUnit::Hour, 15, afternoon), afternoon);
    EXPECT_EQ(calendar.dateBySettingUnit(CalendarUnit::Hour, 8, afternoon), utc(2024, 3, 6, 7, 0));
    EXPECT_FALSE(calendar.dateBySettingUnit(CalendarUnit::Hour, 24, afternoon));
    // A year cannot be set this way, even one that lies ahead.
    EXPECT_FALSE(calendar.dateBySettingUnit(CalendarUnit::Year, 2025, afternoon));
}

TEST(CalendarWeekend, StartsAtTheNextWeekendOfTheRegion)
{
    const Calendar calendar = Calendar::current();
    // From Wednesday the weekend starts on Saturday 9 March at 00:00 CET, which is 23:00 UTC on
    // the 8th.
    EXPECT_EQ(calendar.nextWeekendStartAfter(utc(2024, 3, 6, 9, 0)), utc(2024, 3, 8, 23, 0));
    // On a weekend the next one is meant.
    EXPECT_EQ(calendar.nextWeekendStartAfter(utc(2024, 3, 9, 9, 0)), utc(2024, 3, 15, 23, 0));
    // The very start of a weekend already counts as being on it, so the answer is a week later.
    EXPECT_EQ(calendar.nextWeekendStartAfter(utc(2024, 3, 8, 23, 0)), utc(2024, 3, 15, 23, 0));

    ScopedEnvironment environment;
    environment.setLocale("he_IL.UTF-8"); // Friday and Saturday
    // Here the weekend begins a day earlier, on Friday 8 March at 00:00 CET.
    EXPECT_EQ(Calendar::current().nextWeekendStartAfter(utc(2024, 3, 6, 9, 0)), utc(2024, 3, 7, 23, 0));
}

TEST(CalendarThreads, SharedCalendarsGiveTheSameAnswersOnEveryThread)
{
    const Calendar shared = Calendar::current();
    const std::int64_t start = utc(2024, 1, 31, 8, 0);
    constexpr int kThreads = 4;
    constexpr int kSteps = 200;
    // Sized before the threads start. Each thread writes only its own element, so the vector needs
    // no lock.
    std::vector<std::int64_t> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value: the loop goes on changing t while the thread runs.
        threads.emplace_back([&, t] {
            std::int64_t date = start;
            for (int step = 0; step < kSteps; ++step) {
                // Alternates between the shared calendar and a newly made one, so that threads
                // both use common state and create calendars at the same moment.
                const Calendar calendar = step % 2 == 0 ? shared : Calendar::current().withFirstWeekday(2);
                // A failed step falls back to the epoch, which throws the final date off and so
                // makes the comparison at the end fail.
                date = calendar.dateByAddingUnit(CalendarUnit::Day, 1, date).value_or(0);
                // The date is already at 09:00, and a match has to come strictly after it, so this
                // adds a second day to each step.
                date = calendar.nextDateAfter(date, {.hour = 9, .minute = 0, .second = 0}).value_or(0);
            }
            results[t] = date;
        });
    }
    for (auto& thread : threads) {
        // All threads must have finished before their results are read.
        thread.join();
    }
    for (const std::int64_t result : results) {
        // 200 steps of two days are 400 days. From 31 January 2024, 366 days lead to 31 January
        // 2025 and another 34 to 6 March, at 09:00 CET or 08:00 UTC.
        EXPECT_EQ(iso(result), iso(utc(2025, 3, 6, 8, 0)));
    }
}
