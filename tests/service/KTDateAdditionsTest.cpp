/*
 * Pins down the dates KTDateAdditions computes from a start date, a repeat rule and a current
 * date. Most cases are table rows: ISO strings with offsets are parsed into KTDate, passed to
 * advanceDate, and the result is turned back into local ISO text and compared with the expected
 * string, so a wrong offset fails as surely as a wrong day. The tests treat two routes separately,
 * plain unit steps when the ordinal is 0 and weekday rules otherwise. Local formatting relies on
 * the process running in the Berlin zone. Overloads that take no current date run under a
 * ManualClockScope, which has to exist before the call.
 */
#include "service/KTDateAdditions.h"

#include "model/KTReminderTypes.h"

#include "platform/calendar/Calendar.h"
#include "platform/core/Log.h"

#include "tests/support/ManualClockScope.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

// Every expected date is written out as local time in Europe/Berlin with its
// offset (+01:00 in winter, +02:00 in summer); "none" stands for no date.
namespace {

// As the tables below show, kFrom counts occurrences from the start whatever the current date is,
// kNext gives the first occurrence after the current date, and kLast gives the latest one at or
// before it.
constexpr auto kFrom = KTAdvancementOptionFromStartDate;
constexpr auto kNext = KTAdvancementOptionNextAfterCurrentDate;
constexpr auto kLast = KTAdvancementOptionLastBeforeCurrentDate;
// Weekday ordinals run from Sunday as 1 to Saturday as 7. The value 0 is not a weekday: passed as
// an ordinal it selects the plain repeat rule instead.
constexpr std::int64_t kMonday = 2;
constexpr std::int64_t kWednesday = 4;
constexpr std::int64_t kThursday = 5;
constexpr std::int64_t kFriday = 6;
constexpr std::int64_t kSunday = 1;

// Each string carries its own UTC offset, so the instant does not depend on the zone of the
// process. That offset is also what tells the two 02:30s of an autumn clock change apart.
KTDate at(const char* text)
{
    const QDateTime date = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
    // A string that fails to parse is recorded with its text, but the function carries on and
    // still returns a date, so a comparison failing after this one may only be a consequence.
    EXPECT_TRUE(date.isValid()) << text;
    return KTDate(date.toMSecsSinceEpoch());
}

// Gives the local time with its offset. Qt writes no offset for a plain local time in ISO format,
// so the value is first converted to a fixed offset equal to the one in force at that instant;
// without this, 02:30+02:00 and 02:30+01:00 would print alike.
std::string text(const std::optional<KTDate>& date)
{
    if (!date) {
        return "none";
    }
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(date->milliseconds());
    // The fraction is printed only when it is not zero, so an expected string without one also
    // asserts whole seconds. Comparing with != 0 works for dates before 1970 too, where the
    // remainder is negative.
    const auto format = date->milliseconds() % 1000 != 0 ? Qt::ISODateWithMs : Qt::ISODate;
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(format).toStdString();
}

// Keeps order and duplicates, so comparing the result checks the sequence of the dates as well as
// their values.
std::vector<std::string> texts(const std::vector<KTDate>& dates)
{
    std::vector<std::string> result;
    for (const KTDate date : dates) {
        result.push_back(text(date));
    }
    return result;
}

// A wall-clock time in Europe/Berlin for years QDateTime cannot read.
KTDate wallClock(int era, int year, int month, int day, int hour)
{
    // Era 0 is BC and era 1 is AD, so wallClock(0, 50000, 1, 31, 9) is 09:00 on 31 January 50000
    // BC. The calendar turns the fields into milliseconds, which avoids any parsing of such years.
    const auto date = platform::Calendar::gregorian().dateFromComponents(
        {.era = era, .year = year, .month = month, .day = day, .hour = hour, .minute = 0, .second = 0});
    EXPECT_TRUE(date.has_value());
    // With no date the failure is already recorded, and the epoch stands in so that the test can
    // run on to its end.
    return KTDate(date.value_or(0));
}

// One call of advanceDate and its result. The type and interval are unsigned like the stored
// fields, which lets rows hold values with high bits set. An ordinal of 0 means no weekday, and
// the repeat count is the number of extra steps, or for kFrom the number of steps from the start.
struct Case {
    const char* name;
    const char* start;
    std::uint64_t type;
    std::uint64_t interval;
    std::int64_t ordinal;
    KTAdvancementOption option;
    std::int64_t repeatCount;
    const char* current;
    const char* expected;
};

// Runs every row even after one fails, because the checks are non-fatal; the trace puts the row's
// name into the failure message, which is the only way to tell rows apart there.
void expectTable(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing text rather than KTDate lets a row expect "none" and makes a failure readable
        // as a local time.
        EXPECT_EQ(text(KTDateAdditions::advanceDate(at(c.start), c.type, c.interval, c.ordinal, c.option, c.repeatCount,
                                                    at(c.current))),
                  c.expected);
    }
}

} // namespace

// Both options split the series at the current date, with an occurrence equal to it falling on the
// past side. When the start is still ahead, kLast returns the start itself while kNext returns the
// start plus one step, so 20 May gives 21 May and not 20 May.
TEST(KTDateAdditionsTest, DailyAndWeeklyRulesStepWholeUnitsAtTheStartTime)
{
    // Every third day from 13 May gives 16, 19 and 22 May, so at noon on 20 May next is the 22nd
    // and last the 19th. A repeat count is applied after that search: next is 14 May, and two more
    // steps give 16 May. A count of -5 acts as 1 and gives 15 May. The comparison drops fractions
    // of a second, so 09:00:00.250 counts as past when the current time is 09:00:00.000, yet the
    // result keeps its 250 ms.
    expectTable({
        {"daily, next", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, 1, 0, kNext, 0, "2024-05-14T08:00:00+02:00",
         "2024-05-14T09:00:00+02:00"},
        {"daily, last", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, 1, 0, kLast, 0, "2024-05-14T08:00:00+02:00",
         "2024-05-13T09:00:00+02:00"},
        {"current at an occurrence counts as after it, next", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, 1, 0,
         kNext, 0, "2024-05-14T09:00:00+02:00", "2024-05-15T09:00:00+02:00"},
        {"current at an occurrence counts as after it, last", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, 1, 0,
         kLast, 0, "2024-05-14T09:00:00+02:00", "2024-05-14T09:00:00+02:00"},
        {"future start, next is one step on", "2024-05-20T09:00:00+02:00", KTRepeatTypeDaily, 1, 0, kNext, 0,
         "2024-05-14T08:00:00+02:00", "2024-05-21T09:00:00+02:00"},
        {"future start, last is the start", "2024-05-20T09:00:00+02:00", KTRepeatTypeDaily, 1, 0, kLast, 0,
         "2024-05-14T08:00:00+02:00", "2024-05-20T09:00:00+02:00"},
        {"every third day, next", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, 3, 0, kNext, 0,
         "2024-05-20T12:00:00+02:00", "2024-05-22T09:00:00+02:00"},
        {"every third day, last", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, 3, 0, kLast, 0,
         "2024-05-20T12:00:00+02:00", "2024-05-19T09:00:00+02:00"},
        {"interval 0 is every day", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, 0, 0, kNext, 0,
         "2024-05-14T08:00:00+02:00", "2024-05-14T09:00:00+02:00"},
        {"two further steps", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, 1, 0, kNext, 2,
         "2024-05-14T08:00:00+02:00", "2024-05-16T09:00:00+02:00"},
        {"negative repeat count is one", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, 1, 0, kNext, -5,
         "2024-05-14T08:00:00+02:00", "2024-05-15T09:00:00+02:00"},
        {"an occurrence inside the current second counts as before it", "2024-05-13T09:00:00.250+02:00",
         KTRepeatTypeDaily, 1, 0, kNext, 0, "2024-05-14T09:00:00+02:00", "2024-05-15T09:00:00.250+02:00"},
        {"midnight start", "2024-05-13T00:15:00+02:00", KTRepeatTypeDaily, 1, 0, kNext, 0, "2024-05-13T23:00:00+02:00",
         "2024-05-14T00:15:00+02:00"},
        {"milliseconds of the start stay", "2024-05-13T09:00:00.250+02:00", KTRepeatTypeDaily, 1, 0, kNext, 0,
         "2024-05-14T08:00:00+02:00", "2024-05-14T09:00:00.250+02:00"},
        {"started five years ago, next", "2019-05-13T09:00:00+02:00", KTRepeatTypeDaily, 1, 0, kNext, 0,
         "2024-05-14T08:00:00+02:00", "2024-05-14T09:00:00+02:00"},
        {"started five years ago, last", "2019-05-13T09:00:00+02:00", KTRepeatTypeDaily, 1, 0, kLast, 0,
         "2024-05-14T08:00:00+02:00", "2024-05-13T09:00:00+02:00"},
        {"weekly, next", "2024-05-13T09:00:00+02:00", KTRepeatTypeWeekly, 1, 0, kNext, 0, "2024-05-21T12:00:00+02:00",
         "2024-05-27T09:00:00+02:00"},
        {"weekly, last", "2024-05-13T09:00:00+02:00", KTRepeatTypeWeekly, 1, 0, kLast, 0, "2024-05-21T12:00:00+02:00",
         "2024-05-20T09:00:00+02:00"},
        {"fortnightly for five years, next", "2019-05-13T09:00:00+02:00", KTRepeatTypeWeekly, 2, 0, kNext, 0,
         "2024-05-14T08:00:00+02:00", "2024-05-20T09:00:00+02:00"},
        {"fortnightly for five years, last", "2019-05-13T09:00:00+02:00", KTRepeatTypeWeekly, 2, 0, kLast, 0,
         "2024-05-14T08:00:00+02:00", "2024-05-06T09:00:00+02:00"},
        {"stored type compared on its low 32 bits", "2024-05-13T09:00:00+02:00", (1ULL << 32) | KTRepeatTypeDaily, 1, 0,
         kNext, 0, "2024-05-14T08:00:00+02:00", "2024-05-14T09:00:00+02:00"},
        {"unknown option", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, 1, 0, static_cast<KTAdvancementOption>(3), 0,
         "2024-05-14T08:00:00+02:00", "none"},
    });
}

// A step starts from the day the previous step landed on, so a day lost to a short month is not
// regained. Computing each occurrence directly from the start would give 31 March where these rows
// expect 29 March.
TEST(KTDateAdditionsTest, MonthlyAndYearlyRulesStepFromThePreviousResult)
{
    // From 31 January 2024 the monthly series runs 29 February, 29 March, 29 April and so on, then
    // drops to 28 February 2025 and stays on the 28th. The whole interval is added at once, so
    // every second month goes 31 January, 31 March, 31 May without touching February. For the same
    // reason every fourth year from 29 February lands on 29 February 2028, while yearly steps
    // reach 28 February 2028.
    expectTable({
        {"monthly from 31 January, February", "2024-01-31T09:00:00+01:00", KTRepeatTypeMonthly, 1, 0, kNext, 0,
         "2024-02-10T12:00:00+01:00", "2024-02-29T09:00:00+01:00"},
        {"monthly from 31 January, March", "2024-01-31T09:00:00+01:00", KTRepeatTypeMonthly, 1, 0, kNext, 0,
         "2024-03-10T12:00:00+01:00", "2024-03-29T09:00:00+01:00"},
        {"monthly from 31 January, April", "2024-01-31T09:00:00+01:00", KTRepeatTypeMonthly, 1, 0, kNext, 0,
         "2024-04-10T12:00:00+02:00", "2024-04-29T09:00:00+02:00"},
        {"monthly from 31 January, next February", "2024-01-31T09:00:00+01:00", KTRepeatTypeMonthly, 1, 0, kNext, 0,
         "2025-02-10T12:00:00+01:00", "2025-02-28T09:00:00+01:00"},
        {"monthly from 31 January, next March", "2024-01-31T09:00:00+01:00", KTRepeatTypeMonthly, 1, 0, kNext, 0,
         "2025-03-10T12:00:00+01:00", "2025-03-28T09:00:00+01:00"},
        {"monthly from 31 January, last", "2024-01-31T09:00:00+01:00", KTRepeatTypeMonthly, 1, 0, kLast, 0,
         "2024-03-10T12:00:00+01:00", "2024-02-29T09:00:00+01:00"},
        {"every second month", "2024-01-31T09:00:00+01:00", KTRepeatTypeMonthly, 2, 0, kNext, 0,
         "2024-04-10T12:00:00+02:00", "2024-05-31T09:00:00+02:00"},
        {"yearly from 29 February", "2024-02-29T09:00:00+01:00", KTRepeatTypeYearly, 1, 0, kNext, 0,
         "2024-03-01T12:00:00+01:00", "2025-02-28T09:00:00+01:00"},
        {"yearly from 29 February stays on the 28th", "2024-02-29T09:00:00+01:00", KTRepeatTypeYearly, 1, 0, kNext, 0,
         "2027-03-01T12:00:00+01:00", "2028-02-28T09:00:00+01:00"},
        {"yearly from 29 February, last", "2024-02-29T09:00:00+01:00", KTRepeatTypeYearly, 1, 0, kLast, 0,
         "2026-01-01T12:00:00+01:00", "2025-02-28T09:00:00+01:00"},
        {"every fourth year from 29 February", "2024-02-29T09:00:00+01:00", KTRepeatTypeYearly, 4, 0, kNext, 0,
         "2024-03-01T12:00:00+01:00", "2028-02-29T09:00:00+01:00"},
    });
}

// A time moved by the gap affects that one occurrence only: daily at 02:30 gives 03:30 on 31 March
// and 02:30 again on 1 April, so the time of day comes from the start and not from the previous
// result. In autumn 02:45+02:00 lies between the two 02:30s, and the next daily occurrence is on
// 28 October because the second 02:30 is not part of the series.
TEST(KTDateAdditionsTest, DaylightSavingChangesKeepTheSeriesTimeOfDay)
{
    // Clocks jump from 02:00 to 03:00 on 2024-03-31 and fall back from 03:00
    // to 02:00 on 2024-10-27. The plain path resolves a skipped 02:30 as the
    // calendar's addition does (03:30), the weekday path as the previous
    // existing time (01:30); a repeated 02:30 is its first instant on both.
    expectTable({
        {"daily into the gap", "2024-03-29T02:30:00+01:00", KTRepeatTypeDaily, 1, 0, kNext, 0,
         "2024-03-30T12:00:00+01:00", "2024-03-31T03:30:00+02:00"},
        {"daily after the gap is back at 02:30", "2024-03-29T02:30:00+01:00", KTRepeatTypeDaily, 1, 0, kNext, 0,
         "2024-03-31T12:00:00+02:00", "2024-04-01T02:30:00+02:00"},
        {"daily last inside the gap", "2024-03-29T02:30:00+01:00", KTRepeatTypeDaily, 1, 0, kLast, 0,
         "2024-03-31T12:00:00+02:00", "2024-03-31T03:30:00+02:00"},
        {"yearly into the gap and out", "2023-03-31T02:30:00+02:00", KTRepeatTypeYearly, 1, 0, kNext, 0,
         "2024-01-01T12:00:00+01:00", "2024-03-31T03:30:00+02:00"},
        {"yearly the year after the gap", "2023-03-31T02:30:00+02:00", KTRepeatTypeYearly, 1, 0, kNext, 0,
         "2024-04-01T12:00:00+02:00", "2025-03-31T02:30:00+02:00"},
        {"daily into the overlap", "2024-10-25T02:30:00+02:00", KTRepeatTypeDaily, 1, 0, kNext, 0,
         "2024-10-26T12:00:00+02:00", "2024-10-27T02:30:00+02:00"},
        {"daily, the repeated 02:30 is no occurrence", "2024-10-25T02:30:00+02:00", KTRepeatTypeDaily, 1, 0, kNext, 0,
         "2024-10-27T02:45:00+02:00", "2024-10-28T02:30:00+01:00"},
        {"weekday into the gap", "2024-03-24T02:30:00+01:00", KTRepeatTypeWeekly, 1, kSunday, kNext, 0,
         "2024-03-30T12:00:00+01:00", "2024-03-31T01:30:00+01:00"},
        {"weekday after the gap", "2024-03-24T02:30:00+01:00", KTRepeatTypeWeekly, 1, kSunday, kNext, 0,
         "2024-03-31T12:00:00+02:00", "2024-04-07T02:30:00+02:00"},
        {"weekday into the overlap", "2024-10-20T02:30:00+02:00", KTRepeatTypeWeekly, 1, kSunday, kNext, 0,
         "2024-10-26T12:00:00+02:00", "2024-10-27T02:30:00+02:00"},
        {"weekday at the first 02:30 skips the second", "2024-10-20T02:30:00+02:00", KTRepeatTypeWeekly, 1, kSunday,
         kNext, 0, "2024-10-27T02:30:00+02:00", "2024-11-03T02:30:00+01:00"},
    });
}

// A non-zero ordinal selects this route whatever the repeat type, as the row with a monthly type
// shows. The interval counts weeks from the one containing the start, and a matching weekday
// earlier than the start is skipped. Until the first matching weekday is reached, kLast falls back
// to the start even when the start is on another weekday.
TEST(KTDateAdditionsTest, WeekdayRulesCountMondayBasedWeeksFromTheStart)
{
    // With a start on Thursday 16 May and every second Wednesday, the week of 13 May counts but
    // its Wednesday, the 15th, is before the start; the next counted week begins on 27 May and
    // gives the 29th. For a start on Sunday 19 May and Mondays, the start still belongs to the
    // week of 13 May, so the first Monday is 27 May. Weeks beginning on Sunday would give 20 May.
    expectTable({
        // Start Monday 13 May, Wednesdays every second week: 15 May, 29 May, ...
        {"before the first Wednesday", "2024-05-13T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday, kNext, 0,
         "2024-05-14T12:00:00+02:00", "2024-05-15T10:00:00+02:00"},
        {"just after the first Wednesday", "2024-05-13T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday, kNext, 0,
         "2024-05-15T10:00:05+02:00", "2024-05-29T10:00:00+02:00"},
        {"at the first Wednesday", "2024-05-13T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday, kNext, 0,
         "2024-05-15T10:00:00+02:00", "2024-05-29T10:00:00+02:00"},
        {"start ahead", "2024-05-13T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday, kNext, 0,
         "2024-05-01T12:00:00+02:00", "2024-05-15T10:00:00+02:00"},
        {"last before the first Wednesday is the start", "2024-05-13T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday,
         kLast, 0, "2024-05-14T12:00:00+02:00", "2024-05-13T10:00:00+02:00"},
        {"last after the first Wednesday", "2024-05-13T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday, kLast, 0,
         "2024-05-16T12:00:00+02:00", "2024-05-15T10:00:00+02:00"},
        {"last just before the second Wednesday", "2024-05-13T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday, kLast,
         0, "2024-05-29T09:59:59+02:00", "2024-05-15T10:00:00+02:00"},
        {"last after the second Wednesday", "2024-05-13T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday, kLast, 0,
         "2024-05-30T12:00:00+02:00", "2024-05-29T10:00:00+02:00"},
        {"interval 0 is every week", "2024-05-13T10:00:00+02:00", KTRepeatTypeWeekly, 0, kWednesday, kNext, 0,
         "2024-05-16T12:00:00+02:00", "2024-05-22T10:00:00+02:00"},
        {"repeat type is not consulted", "2024-05-13T10:00:00+02:00", KTRepeatTypeMonthly, 1, kWednesday, kNext, 0,
         "2024-05-16T12:00:00+02:00", "2024-05-22T10:00:00+02:00"},
        // Start Thursday 16 May: that week's Wednesday lies before it, so week 2 holds the first.
        {"start after the week's Wednesday", "2024-05-16T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday, kNext, 0,
         "2024-05-17T12:00:00+02:00", "2024-05-29T10:00:00+02:00"},
        {"start after the week's Wednesday, last", "2024-05-16T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday,
         kLast, 0, "2024-05-20T12:00:00+02:00", "2024-05-16T10:00:00+02:00"},
        // Start on a Wednesday: the start is the first, and next never returns it.
        {"start on the weekday, ahead", "2024-05-15T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday, kNext, 0,
         "2024-05-10T12:00:00+02:00", "2024-05-29T10:00:00+02:00"},
        {"start on the weekday", "2024-05-15T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday, kNext, 0,
         "2024-05-20T12:00:00+02:00", "2024-05-29T10:00:00+02:00"},
        {"start on the weekday, last", "2024-05-15T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday, kLast, 0,
         "2024-05-20T12:00:00+02:00", "2024-05-15T10:00:00+02:00"},
        // Weeks begin on Monday although the locale's begin on Sunday.
        {"Sunday start, Mondays", "2024-05-19T10:00:00+02:00", KTRepeatTypeWeekly, 2, kMonday, kNext, 0,
         "2024-05-19T12:00:00+02:00", "2024-05-27T10:00:00+02:00"},
        {"Saturday start, Sundays", "2024-05-18T10:00:00+02:00", KTRepeatTypeWeekly, 2, kSunday, kNext, 0,
         "2024-05-18T12:00:00+02:00", "2024-05-19T10:00:00+02:00"},
        {"Saturday start, Sundays later", "2024-05-18T10:00:00+02:00", KTRepeatTypeWeekly, 2, kSunday, kNext, 0,
         "2024-05-19T12:00:00+02:00", "2024-06-02T10:00:00+02:00"},
        // Tuesday 30 December 2025 and Thursday 1 January 2026 share a week.
        {"across New Year, first", "2025-12-30T09:00:00+01:00", KTRepeatTypeWeekly, 2, kThursday, kNext, 0,
         "2025-12-30T12:00:00+01:00", "2026-01-01T09:00:00+01:00"},
        {"across New Year, second", "2025-12-30T09:00:00+01:00", KTRepeatTypeWeekly, 2, kThursday, kNext, 0,
         "2026-01-02T12:00:00+01:00", "2026-01-15T09:00:00+01:00"},
        {"across New Year, last", "2025-12-30T09:00:00+01:00", KTRepeatTypeWeekly, 2, kThursday, kLast, 0,
         "2026-01-10T12:00:00+01:00", "2026-01-01T09:00:00+01:00"},
        {"midnight start", "2024-05-13T00:15:00+02:00", KTRepeatTypeWeekly, 1, kWednesday, kNext, 0,
         "2024-05-13T12:00:00+02:00", "2024-05-15T00:15:00+02:00"},
        {"started five years ago", "2019-05-13T09:00:00+02:00", KTRepeatTypeWeekly, 1, kWednesday, kNext, 0,
         "2024-05-14T08:00:00+02:00", "2024-05-15T09:00:00+02:00"},
        {"fortnightly for five years, last", "2019-05-13T09:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday, kLast, 0,
         "2024-05-14T08:00:00+02:00", "2024-05-08T09:00:00+02:00"},
    });
}

// The current date is in 2030 in every row to show that it has no influence. On the plain route
// the count multiplies the interval; on the weekday route count 0 is already the first matching
// weekday, which may be later than the start.
TEST(KTDateAdditionsTest, OccurrencesCountedFromTheStart)
{
    // Every second day with count 3 is 13 May plus 6 days, 19 May. Monthly with count 2 adds two
    // months to 31 January in one go and gives 31 March, whereas the step by step search of kNext
    // reaches 29 March.
    expectTable({
        {"daily", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, 2, 0, kFrom, 3, "2030-01-01T00:00:00+01:00",
         "2024-05-19T09:00:00+02:00"},
        {"monthly is one addition from the start", "2024-01-31T09:00:00+01:00", KTRepeatTypeMonthly, 1, 0, kFrom, 2,
         "2030-01-01T00:00:00+01:00", "2024-03-31T09:00:00+02:00"},
        {"no unit", "2024-05-13T09:00:00+02:00", KTRepeatTypeNone, 1, 0, kFrom, 3, "2030-01-01T00:00:00+01:00",
         "2024-05-13T09:00:00+02:00"},
        {"weekday, start before the first", "2024-05-13T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday, kFrom, 0,
         "2030-01-01T00:00:00+01:00", "2024-05-15T10:00:00+02:00"},
        {"weekday, start before the first, second", "2024-05-13T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday,
         kFrom, 1, "2030-01-01T00:00:00+01:00", "2024-05-29T10:00:00+02:00"},
        {"weekday, start on the weekday", "2024-05-15T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday, kFrom, 0,
         "2030-01-01T00:00:00+01:00", "2024-05-15T10:00:00+02:00"},
        {"weekday, start on the weekday, second", "2024-05-15T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday, kFrom,
         1, "2030-01-01T00:00:00+01:00", "2024-05-29T10:00:00+02:00"},
        {"weekday, start after the week's weekday", "2024-05-16T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday,
         kFrom, 0, "2030-01-01T00:00:00+01:00", "2024-05-29T10:00:00+02:00"},
    });
}

// Two different outcomes are fixed here: a type without a calendar unit hands back the start
// unchanged and logs a message, while an ordinal that names no weekday gives no date at all.
// Callers can therefore get a date that has not moved.
TEST(KTDateAdditionsTest, RulesWithoutACalendarRuleGiveNoProgress)
{
    const KTDate start = at("2024-05-13T09:00:00+02:00");
    const KTDate current = at("2024-05-14T08:00:00+02:00");
    for (const std::uint64_t type : {std::uint64_t{0}, std::uint64_t{5}, std::uint64_t{6}, std::uint64_t{7}}) {
        SCOPED_TRACE(type);
        // Declared inside the loop so that each type is checked against its own capture.
        platform::Log::Capture log;
        EXPECT_EQ(text(KTDateAdditions::advanceDate(start, type, 1, 0, kNext, 0, current)), text(start));
        EXPECT_TRUE(log.contains(QStringLiteral("Attempting to advance a date with no repeat type.")));
    }
    // Covers both sides of the valid range 1 to 7 and the extreme negative value. The value 0 is
    // left out because it means a plain rule.
    for (const std::int64_t ordinal :
         {std::int64_t{-1}, std::int64_t{8}, std::int64_t{100}, std::numeric_limits<std::int64_t>::min()}) {
        SCOPED_TRACE(ordinal);
        for (const auto option : {kFrom, kNext, kLast}) {
            EXPECT_EQ(KTDateAdditions::advanceDate(start, KTRepeatTypeWeekly, 1, ordinal, option, 0, current),
                      std::nullopt);
        }
    }
}

// The weekday route differs here from the plain one, which returns a future start for kLast. The
// start is Monday 20 May and the current date 14 May, so no Wednesday of the series has been
// reached and nothing is returned.
TEST(KTDateAdditionsTest, LastOccurrenceOfAWeekdayRuleStartingAheadIsNone)
{
    platform::Log::Capture log;
    EXPECT_EQ(KTDateAdditions::advanceDate(at("2024-05-20T10:00:00+02:00"), KTRepeatTypeWeekly, 1, kWednesday, kLast, 0,
                                           at("2024-05-14T12:00:00+02:00")),
              std::nullopt);
    EXPECT_TRUE(log.contains(QStringLiteral(
        "You asked to find the last valid date, but the start date is in the future from the current date")));
}

// Intervals and counts come from stored or supplied numbers, so adding or multiplying them must
// end in "none" rather than wrap round to a plausible date.
TEST(KTDateAdditionsTest, HugeIntervalsAndCountsFindNoDateInsteadOfOverflowing)
{
    constexpr auto kMost = std::numeric_limits<std::int64_t>::max();
    // The largest interval that is still positive when read as a signed number; one more would set
    // the sign bit and fall under the rule of the next test.
    constexpr auto kHuge = static_cast<std::uint64_t>(kMost);
    // kLast still has an answer when the following step cannot be represented: the occurrence
    // already reached, 13 May for the daily rule and 15 May for the Wednesday rule. An interval of
    // 2^40 days is about 9.5e19 milliseconds, beyond the 9.2e18 that a signed 64-bit count can
    // hold.
    expectTable({
        {"daily, largest interval, next", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, kHuge, 0, kNext, 0,
         "2024-05-14T08:00:00+02:00", "none"},
        {"daily, largest interval, last", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, kHuge, 0, kLast, 0,
         "2024-05-14T08:00:00+02:00", "2024-05-13T09:00:00+02:00"},
        {"beyond the calendar's range", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, 1ULL << 40, 0, kNext, 0,
         "2024-05-14T08:00:00+02:00", "none"},
        {"monthly, largest interval", "2024-01-31T09:00:00+01:00", KTRepeatTypeMonthly, kHuge, 0, kNext, 0,
         "2024-05-14T08:00:00+02:00", "none"},
        {"largest repeat count", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, 1, 0, kNext, kMost,
         "2024-05-14T08:00:00+02:00", "none"},
        {"largest repeat count from the start", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, 2, 0, kFrom, kMost,
         "2024-05-14T08:00:00+02:00", "none"},
        {"weekday, largest interval, next", "2024-05-13T10:00:00+02:00", KTRepeatTypeWeekly, kHuge, kWednesday, kNext,
         0, "2024-05-16T12:00:00+02:00", "none"},
        {"weekday, largest interval, last", "2024-05-13T10:00:00+02:00", KTRepeatTypeWeekly, kHuge, kWednesday, kLast,
         0, "2024-05-16T12:00:00+02:00", "2024-05-15T10:00:00+02:00"},
        {"weekday, largest count from the start", "2024-05-13T10:00:00+02:00", KTRepeatTypeWeekly, 2, kWednesday, kFrom,
         kMost, "2024-05-16T12:00:00+02:00", "none"},
    });
}

// These intervals behave just like 0 and 1 on both routes. Read as unsigned they would be enormous
// steps, and kNext would find no date.
TEST(KTDateAdditionsTest, StoredIntervalsWithTheSignBitSetAreBelowOneAndStepOneUnit)
{
    // The record's field is unsigned; the engine's interval is signed.
    constexpr auto kMinusOne = std::numeric_limits<std::uint64_t>::max();
    // As a signed 64-bit number this bit pattern is the minimum, the one value whose negation does
    // not fit, so it is tested apart from -1.
    constexpr std::uint64_t kMostNegative = 1ULL << 63;
    expectTable({
        {"daily, interval -1, next", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, kMinusOne, 0, kNext, 0,
         "2024-05-14T08:00:00+02:00", "2024-05-14T09:00:00+02:00"},
        {"daily, most negative interval, last", "2024-05-13T09:00:00+02:00", KTRepeatTypeDaily, kMostNegative, 0, kLast,
         0, "2024-05-14T08:00:00+02:00", "2024-05-13T09:00:00+02:00"},
        {"monthly, interval -1, from the start", "2024-01-31T09:00:00+01:00", KTRepeatTypeMonthly, kMinusOne, 0, kFrom,
         2, "2024-05-14T08:00:00+02:00", "2024-03-31T09:00:00+02:00"},
        {"weekday, interval -1, next", "2024-05-13T10:00:00+02:00", KTRepeatTypeWeekly, kMinusOne, kWednesday, kNext, 0,
         "2024-05-16T12:00:00+02:00", "2024-05-22T10:00:00+02:00"},
    });
}

// Uses the ends of the 64-bit millisecond range as start and as current date. What matters is
// whether a calendar step is needed to produce the answer.
TEST(KTDateAdditionsTest, DatesOutsideTheCalendarsRangeGiveNoOccurrence)
{
    const KTDate lowest(std::numeric_limits<std::int64_t>::min());
    const KTDate highest(std::numeric_limits<std::int64_t>::max());
    const KTDate current = at("2024-05-14T08:00:00+02:00");
    // The start is ahead of the current date, so kNext has to add a day to the highest value,
    // which has no result.
    EXPECT_EQ(KTDateAdditions::advanceDate(highest, KTRepeatTypeDaily, 1, 0, kNext, 0, current), std::nullopt);
    // For kLast a start that lies ahead is itself the answer, so no calendar arithmetic is needed
    // and the value comes back unchanged.
    EXPECT_EQ(KTDateAdditions::advanceDate(highest, KTRepeatTypeMonthly, 1, 0, kLast, 0, current), highest);
    EXPECT_EQ(KTDateAdditions::advanceDate(lowest, KTRepeatTypeWeekly, 1, kMonday, kNext, 0, current), std::nullopt);
    // The last occurrence before the end of time is the last the calendar can name.
    const auto last = KTDateAdditions::advanceDate(current, KTRepeatTypeDaily, 1, 0, kLast, 0, highest);
    // Fatal on purpose, since the next line dereferences the optional.
    ASSERT_TRUE(last.has_value());
    // Only a lower bound is asserted, because the exact last day depends on how far the calendar
    // reaches.
    EXPECT_GT(*last, at("9999-12-31T00:00:00+01:00"));
    // 0 lies outside the weekday range 1 to 7 and so can report that a date has no weekday.
    EXPECT_EQ(KTDateAdditions::ordinalForDate(lowest), 0);
}

// From 50000 BC to 2024 there are about 19 million daily occurrences, so the search has to get
// close to the current date without visiting each one. The results show that such a jump must not
// shift the time of day, the weekday or the day of the month.
TEST(KTDateAdditionsTest, StartsFarInThePastJumpToTheCurrentDate)
{
    // Before 1893 Berlin kept local mean time, and before 1582 the calendar is
    // Julian; a series keeps its wall-clock time and day through both.
    const KTDate current = at("2024-02-10T12:00:00+01:00");
    const KTDate ancient = wallClock(0, 50000, 1, 31, 9);
    const KTDate eighteenthCentury = wallClock(1, 1700, 1, 31, 9);
    EXPECT_EQ(text(KTDateAdditions::advanceDate(ancient, KTRepeatTypeDaily, 1, 0, kNext, 0, current)),
              "2024-02-11T09:00:00+01:00");
    // The current date is Saturday 10 February 2024, so the Monday expected is the 12th, still at
    // 09:00.
    EXPECT_EQ(text(KTDateAdditions::advanceDate(ancient, KTRepeatTypeWeekly, 1, kMonday, kNext, 0, current)),
              "2024-02-12T09:00:00+01:00");
    EXPECT_EQ(text(KTDateAdditions::advanceDate(ancient, KTRepeatTypeYearly, 1, 0, kNext, 0, current)),
              "2025-01-31T09:00:00+01:00");
    // Occurrences fall on 31 January each year, so 10 February 2024 lies between this one and the
    // one in 2025. January has 31 days, hence the day is never shortened.
    EXPECT_EQ(text(KTDateAdditions::advanceDate(ancient, KTRepeatTypeYearly, 1, 0, kLast, 0, current)),
              "2024-01-31T09:00:00+01:00");
    // February 1700 has 28 days, and the series stays on the 28th from then on.
    EXPECT_EQ(text(KTDateAdditions::advanceDate(eighteenthCentury, KTRepeatTypeMonthly, 1, 0, kNext, 0, current)),
              "2024-02-28T09:00:00+01:00");
    // Jumping straight from 31 January 1700 by a number of months would give 31 January 2024.
    // Expecting the 28th makes sure the jump accounts for the February passed on the way.
    EXPECT_EQ(text(KTDateAdditions::advanceDate(eighteenthCentury, KTRepeatTypeMonthly, 1, 0, kLast, 0, current)),
              "2024-01-28T09:00:00+01:00");
}

// Each weekday in the list is its own weekday rule with the same start and interval. Those that
// yield a date are collected and sorted by date, so the result can be shorter than the list and
// does not follow its order.
TEST(KTDateAdditionsTest, WeekdayListGivesOneDatePerWeekdayAscending)
{
    const KTDate start = at("2024-05-13T09:00:00+02:00");
    const KTDate current = at("2024-05-16T12:00:00+02:00");
    // From noon on Thursday 16 May the next Friday is the 17th, the next Monday the 20th and the
    // next Wednesday the 22nd, although the list begins with Wednesday.
    EXPECT_EQ(
        texts(KTDateAdditions::advanceToNextWeekWithDate(start, 1, {kWednesday, kFriday, kMonday}, kNext, 0, current)),
        (std::vector<std::string>{"2024-05-17T09:00:00+02:00", "2024-05-20T09:00:00+02:00",
                                  "2024-05-22T09:00:00+02:00"}));
    // 0 and 9 name no weekday; an empty piece of a URL's list reads as 0.
    EXPECT_EQ(
        texts(KTDateAdditions::advanceToNextWeekWithDate(start, 1, {kMonday, 0, 9, kThursday}, kNext, 0, current)),
        (std::vector<std::string>{"2024-05-20T09:00:00+02:00", "2024-05-23T09:00:00+02:00"}));
    // Friday 17 May has not been reached, so its last date falls back to the start, Monday 13 May,
    // which is also the last Monday. Equal dates are kept, one for each weekday.
    EXPECT_EQ(texts(KTDateAdditions::advanceToNextWeekWithDate(start, 1, {kMonday, kFriday}, kLast, 0, current)),
              (std::vector<std::string>{"2024-05-13T09:00:00+02:00", "2024-05-13T09:00:00+02:00"}));
    EXPECT_TRUE(KTDateAdditions::advanceToNextWeekWithDate(start, 1, {}, kNext, 0, current).empty());
    // The start is ahead of the current date, so the last occurrence is none and is left out of
    // the list instead of appearing as a gap.
    EXPECT_TRUE(
        KTDateAdditions::advanceToNextWeekWithDate(start, 1, {kMonday}, kLast, 0, at("2024-05-01T12:00:00+02:00"))
            .empty());
}

// This overload returns a list and takes two bounds in place of a repeat count and a current date.
// An occurrence exactly on either bound is left out.
TEST(KTDateAdditionsTest, WindowListsTheOccurrencesStrictlyBetweenItsEnds)
{
    // Differs from Case in holding a clock time and two bounds, and in expecting a list. Ordinal
    // and option are fixed in the loop below, so every row is a plain rule with kNext.
    struct Window {
        const char* name;
        const char* start;
        std::uint64_t type;
        std::uint64_t interval;
        const char* now;
        const char* minimum;
        const char* maximum;
        std::vector<std::string> expected;
    };
    // The first row has occurrences on both bounds, 15 and 22 May at 09:00, and expects only the
    // 16th to the 21st. In the monthly row interval 0 acts as 1, and the dates stay on the 29th
    // after February as in the single-date search. Types without a calendar unit give an empty
    // list here, not the start date.
    const std::vector<Window> windows{
        {"daily, the week after tomorrow's alert",
         "2024-05-15T09:00:00+02:00",
         KTRepeatTypeDaily,
         1,
         "2024-05-14T10:00:00+02:00",
         "2024-05-15T09:00:00+02:00",
         "2024-05-22T09:00:00+02:00",
         {"2024-05-16T09:00:00+02:00", "2024-05-17T09:00:00+02:00", "2024-05-18T09:00:00+02:00",
          "2024-05-19T09:00:00+02:00", "2024-05-20T09:00:00+02:00", "2024-05-21T09:00:00+02:00"}},
        {"daily across the gap keeps 02:30",
         "2024-03-28T02:30:00+01:00",
         KTRepeatTypeDaily,
         1,
         "2024-03-29T12:00:00+01:00",
         "2024-03-29T12:00:00+01:00",
         "2024-04-03T12:00:00+02:00",
         {"2024-03-30T02:30:00+01:00", "2024-03-31T03:30:00+02:00", "2024-04-01T02:30:00+02:00",
          "2024-04-02T02:30:00+02:00", "2024-04-03T02:30:00+02:00"}},
        {"monthly from 31 January",
         "2024-01-31T09:00:00+01:00",
         KTRepeatTypeMonthly,
         0,
         "2024-02-10T12:00:00+01:00",
         "2024-02-10T12:00:00+01:00",
         "2024-05-10T12:00:00+02:00",
         {"2024-02-29T09:00:00+01:00", "2024-03-29T09:00:00+01:00", "2024-04-29T09:00:00+02:00"}},
        {"empty window",
         "2024-05-13T09:00:00+02:00",
         KTRepeatTypeDaily,
         1,
         "2024-05-14T10:00:00+02:00",
         "2024-05-15T09:00:00+02:00",
         "2024-05-15T09:00:00+02:00",
         {}},
        {"no calendar rule",
         "2024-05-13T09:00:00+02:00",
         KTRepeatTypeCustom,
         1,
         "2024-05-14T10:00:00+02:00",
         "2024-05-14T10:00:00+02:00",
         "2024-05-21T10:00:00+02:00",
         {}},
        {"no calendar rule, place",
         "2024-05-13T09:00:00+02:00",
         KTRepeatTypeLocation,
         1,
         "2024-05-14T10:00:00+02:00",
         "2024-05-14T10:00:00+02:00",
         "2024-05-21T10:00:00+02:00",
         {}},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.name);
        // The call has no parameter for the current date, so the clock is pinned to keep the
        // result independent of the day the tests run. The scope is per row, which ends one row's
        // time before the next is set.
        tests::ManualClockScope clock(at(w.now).milliseconds());
        EXPECT_EQ(texts(KTDateAdditions::advanceDate(at(w.start), w.type, w.interval, 0, kNext, at(w.minimum),
                                                     at(w.maximum))),
                  w.expected);
    }
}

// The pinned time is noon on Thursday 16 May. That day's 09:00 occurrence has passed, so daily
// gives the 17th, and a repeat count of 1 moves it on to the 18th.
TEST(KTDateAdditionsTest, OverloadsWithoutACurrentDateMeasureFromNow)
{
    tests::ManualClockScope clock(at("2024-05-16T12:00:00+02:00").milliseconds());
    const KTDate start = at("2024-05-13T09:00:00+02:00");
    EXPECT_EQ(text(KTDateAdditions::advanceDate(start, KTRepeatTypeDaily, 1, 0, kNext)), "2024-05-17T09:00:00+02:00");
    EXPECT_EQ(text(KTDateAdditions::advanceDate(start, KTRepeatTypeDaily, 1, 0, kNext, 1)),
              "2024-05-18T09:00:00+02:00");
    // Takes the weekday from the pinned clock, unlike ordinalForDate, which is given the date and
    // answers Monday for the start.
    EXPECT_EQ(KTDateAdditions::currentDayOrdinal(), kThursday);
    EXPECT_EQ(KTDateAdditions::ordinalForDate(start), kMonday);
}

// Runs both routes from four threads at once to catch state shared inside the date code, such as a
// calendar changed during a calculation.
TEST(KTDateAdditionsTest, ConcurrentCallersGetTheSameDates)
{
    const KTDate start = at("2024-01-31T09:00:00+01:00");
    const KTDate current = at("2025-03-10T12:00:00+01:00");
    // Sized before any thread starts and never resized, so the references held by the threads stay
    // valid. Each thread appends only to its own vector, which is why no lock is needed.
    std::vector<std::vector<std::string>> results(4);
    std::vector<std::thread> threads;
    for (auto& result : results) {
        // Only the result vector is captured by reference; start and current are copied into each
        // thread.
        threads.emplace_back([&result, start, current] {
            for (int i = 0; i < 50; ++i) {
                result.push_back(
                    text(KTDateAdditions::advanceDate(start, KTRepeatTypeMonthly, 1, 0, kNext, 0, current)));
                result.push_back(
                    text(KTDateAdditions::advanceDate(start, KTRepeatTypeWeekly, 2, kThursday, kNext, 0, current)));
            }
        });
    }
    // All threads must be joined before the results are read, and a std::thread that is destroyed
    // while still joinable would terminate the program.
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& result : results) {
        // Each round appended a monthly result and then a weekly one, so even positions hold 28
        // March and odd ones 13 March. The monthly day is 28 because the series passed February
        // 2025. The first Thursday is 1 February 2024, and 29 fortnights, or 406 days, later is 13
        // March 2025.
        for (std::size_t i = 0; i < result.size(); i += 2) {
            EXPECT_EQ(result[i], "2025-03-28T09:00:00+01:00");
            EXPECT_EQ(result[i + 1], "2025-03-13T09:00:00+01:00");
        }
    }
}
