// Date texts in the pinned zone, Europe/Berlin, for en_US (weeks from Sunday)
// and de_DE (weeks from Monday). The phrases come from the English string
// table in both locales; the dates and times follow the locale. ICU's English
// times put a narrow no-break space (U+202F) before AM and PM.
#include "service/KTDateFormatter.h"
#include "service/KTDateStrings.h"

#include "tests/platform/calendar/ScopedEnvironment.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/ManualClockScope.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <limits>
#include <thread>

namespace {

// A wall-clock time in Berlin.
KTDate berlin(int year, int month, int day, int hour, int minute, int second = 0)
{
    // The zone is named in the QDateTime itself, so the result does not depend on the zone of the
    // machine or of the fixture. Berlin is one hour ahead of UTC in winter, so berlin(2026, 3, 2,
    // 10, 0) is the instant 09:00 UTC.
    return KTDate(QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone("Europe/Berlin"))
                      .toMSecsSinceEpoch());
}

KTDate utc(const char* iso)
{
    // The text has to end in Z. Qt::ISODate reads that as UTC, while a text without an offset
    // would be taken as local time.
    return KTDate(QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch());
}

QString isoUtc(KTDate date)
{
    // Converting to UTC first gives a text ending in Z that compares equal in every local zone.
    // Qt::ISODate prints whole seconds, so comparisons made through this text are exact to the
    // second.
    return QDateTime::fromMSecsSinceEpoch(date.milliseconds()).toUTC().toString(Qt::ISODate);
}

QString text(const char16_t* value)
{
    // No length is passed, so fromUtf16 reads up to the terminating zero. UTF-16 literals carry
    // U+202F and the ä of März without depending on the encoding of narrow strings.
    return QString::fromUtf16(value);
}

// GoogleTest builds a new fixture for each test, so both scopes exist before a test body starts
// and go away after it, the environment first.
class KTDateStringsTest : public ::testing::Test {
protected:
    tests::ApplicationBundleScope _bundle;
    ScopedEnvironment _environment;
};

// One pair of dates with its text in both locales. Keeping both texts in one row shows where only
// the first day of the week makes the difference.
struct RelativeCase {
    const char* what;
    KTDate origin;
    KTDate date;
    const char16_t* english;
    const char16_t* german;
};

// Monday 2 March 2026 10:00.
const KTDate kMonday = berlin(2026, 3, 2, 10, 0);

// The table is built during static initialisation, after kMonday because that is defined above it,
// and before any fixture exists. That works because berlin() names its own zone. The rows sit on
// calendar borders: from Friday 6 March, Sunday 8 March is in the next week when weeks start on
// Sunday and gets a full date, but still in the same week when they start on Monday and gets only
// its weekday.
const RelativeCase kRelativeCases[] = {
    {"the same instant", kMonday, kMonday, u"now", u"now"},
    {"ten minutes later", kMonday, berlin(2026, 3, 2, 10, 10), u"today at 10:10\u202FAM", u"today at 10:10"},
    {"half an hour before", kMonday, berlin(2026, 3, 2, 9, 30), u"30 minutes ago", u"vor 30 minuten"},
    {"a second before", kMonday, kMonday.addingMilliseconds(-1000), u"1 second ago", u"vor 1 sekunde"},
    {"next morning, seen late at night", berlin(2026, 3, 2, 23, 0), berlin(2026, 3, 3, 9, 0),
     u"tomorrow at 9:00\u202FAM", u"tomorrow at 09:00"},
    {"midnight is tomorrow", berlin(2026, 3, 2, 23, 59), berlin(2026, 3, 3, 0, 0), u"tomorrow at 12:00\u202FAM",
     u"tomorrow at 00:00"},
    {"later in the week", kMonday, berlin(2026, 3, 5, 14, 30), u"Thu at 2:30\u202FPM", u"Do. at 14:30"},
    {"Sunday after a Friday: a new week from Sunday only", berlin(2026, 3, 6, 10, 0), berlin(2026, 3, 8, 12, 0),
     u"Sun, Mar 8, 12:00\u202FPM", u"So. at 12:00"},
    {"Tuesday after a Sunday: a new week from Monday only", berlin(2026, 3, 8, 10, 0), berlin(2026, 3, 10, 12, 0),
     u"Tue at 12:00\u202FPM", u"Di., 10. März, 12:00"},
    {"a week spanning the new year", berlin(2026, 12, 30, 10, 0), berlin(2027, 1, 2, 12, 0), u"Sat at 12:00\u202FPM",
     u"Sa. at 12:00"},
    {"eight days later, without the year", kMonday, berlin(2026, 3, 10, 10, 0), u"Tue, Mar 10, 10:00\u202FAM",
     u"Di., 10. März, 10:00"},
    {"a year later, still without the year", kMonday, berlin(2027, 3, 2, 10, 0), u"Tue, Mar 2, 10:00\u202FAM",
     u"Di., 2. März, 10:00"},
};

// The same rows run twice in one test, so the second pass also shows that formatting already done
// in English leaves nothing behind once the locale changes.
TEST_F(KTDateStringsTest, RelativeTextsInTwoLocales)
{
    for (const RelativeCase& c : kRelativeCases) {
        // The date comes first and the origin second. Swapped, the row for 9:30 seen from 10:00
        // would lie in the future and could not read as 30 minutes ago.
        EXPECT_EQ(KTDateStrings::dateAsRelativeStringWithOriginDate(c.date, c.origin), text(c.english)) << c.what;
    }
    _environment.setLocale("de_DE.UTF-8");
    for (const RelativeCase& c : kRelativeCases) {
        EXPECT_EQ(KTDateStrings::dateAsRelativeStringWithOriginDate(c.date, c.origin), text(c.german)) << c.what;
    }
}

// The overload without an origin has to read the replaced clock, or its texts would change with
// the day the test runs.
TEST_F(KTDateStringsTest, RelativeTextWithoutOriginIsSeenFromNow)
{
    tests::ManualClockScope clock(kMonday.milliseconds());

    EXPECT_EQ(KTDateStrings::dateAsRelativeString(kMonday), QStringLiteral("now"));
    // The target is 22 hours and 15 minutes away. The change of calendar day makes it tomorrow,
    // not the passing of 24 hours.
    EXPECT_EQ(KTDateStrings::dateAsRelativeString(berlin(2026, 3, 3, 8, 15)), text(u"tomorrow at 8:15\u202FAM"));
}

TEST_F(KTDateStringsTest, FormatsComeFromTheirOwnKeys)
{
    // An evening hour and a one-digit day make the format visible: 21:05 has to become 9:05 PM,
    // and the 2 must not be padded to 02.
    const KTDate date = berlin(2026, 3, 2, 21, 5);
    const struct {
        const char* what;
        // The texts are produced while the array is initialised, inside the test body and so under
        // the fixture's locale. The loop below only compares them.
        QString actual;
        const char16_t* expected;
    } cases[] = {
        {"with time and year", KTDateStrings::dateAsShortStringWithWeekdayDayMonthYear(date, true),
         u"Mon, Mar 2, 2026, 9:05\u202FPM"},
        {"with time, without year", KTDateStrings::dateAsShortStringWithWeekdayDayMonthYear(date, true, false),
         u"Mon, Mar 2, 9:05\u202FPM"},
        {"without time, with year", KTDateStrings::dateAsShortStringWithWeekdayDayMonthYear(date, false, true),
         u"Mon, Mar 2, 2026"},
        {"without time and year", KTDateStrings::dateAsShortStringWithWeekdayDayMonthYear(date, false, false),
         u"Mon, Mar 2"},
        {"time", KTDateStrings::dateAsTime(date), u"9:05\u202FPM"},
        {"integer date", KTDateStrings::dateAsShortStringWithWeekdayAndIntegerDayMonthYear(date), u"Mon, 3/2/2026"},
        {"month and day", KTDateStrings::dateAsMonthAndDay(date), u"March 2"},
        {"month and year", KTDateStrings::monthString(date), u"March 2026"},
        {"day number", KTDateStrings::dayString(date), u"2"},
        {"weekday", KTDateStrings::dayStringAsWeekday(date), u"Mon"},
        {"medium weekday", KTDateStrings::weekDayMediumString(date), u"Mon"},
        {"long weekday", KTDateStrings::dayStringAsLongWeekday(date), u"Monday"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, text(c.expected)) << c.what;
    }
}

TEST_F(KTDateStringsTest, WeekdayHeadingsNameTodayAndTomorrow)
{
    // Half an hour before midnight separates calendar days from elapsed time: 23:45 is still
    // today, while 0:00 is only 30 minutes away and already tomorrow. Wednesday and the Sunday
    // just past get plain weekday names.
    tests::ManualClockScope clock(berlin(2026, 3, 2, 23, 30).milliseconds());
    const struct {
        KTDate date;
        const char* expected;
    } cases[] = {
        {berlin(2026, 3, 2, 23, 45), "Later Today"},
        {berlin(2026, 3, 3, 0, 0), "Tomorrow"},
        {berlin(2026, 3, 4, 0, 0), "Wednesday"},
        {berlin(2026, 3, 1, 12, 0), "Sunday"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KTDateStrings::weekdayStringWithRelativeIfAppropriate(c.date), QString::fromLatin1(c.expected));
    }
}

TEST_F(KTDateStringsTest, WeekdayNamesStartOnSundayAndAreLookedUpWithinTheWeek)
{
    // The list counts from zero while weekdayString() counts from one, so entry 0 here is the name
    // for weekday 1.
    EXPECT_EQ(KTDateStrings::weekdayStrings(),
              (QStringList{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}));

    const struct {
        // The full 64-bit range is accepted, so the range has to be checked before any arithmetic.
        // Subtracting one from the smallest value to get an index would overflow.
        std::int64_t weekday;
        bool shortName;
        std::optional<QString> expected;
    } cases[] = {
        {1, false, QStringLiteral("Sunday")},
        {7, false, QStringLiteral("Saturday")},
        {2, true, QStringLiteral("Mon")},
        {0, false, std::nullopt},
        {8, true, std::nullopt},
        {-1, false, std::nullopt},
        {std::numeric_limits<std::int64_t>::max(), false, std::nullopt},
        {std::numeric_limits<std::int64_t>::min(), true, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(KTDateFormatter::weekdayString(c.weekday, c.shortName), c.expected) << c.weekday;
    }
    // The locale changes the name but not the numbering: 1 remains Sunday although German weeks
    // start on Monday.
    _environment.setLocale("de_DE.UTF-8");
    EXPECT_EQ(KTDateFormatter::weekdayString(1, false), QStringLiteral("Sonntag"));
}

TEST_F(KTDateStringsTest, OneWeekFromTodayKeepsTheWallClockAcrossDaylightSaving)
{
    // 11:00 UTC is 12:00 in Berlin on 25 March. The clocks go forward on 29 March, so 12:00 a week
    // later is 10:00 UTC, 167 hours on instead of 168.
    tests::ManualClockScope clock(utc("2026-03-25T11:00:00Z").milliseconds());
    EXPECT_EQ(isoUtc(KTDateStrings::oneWeekFromToday()), QStringLiteral("2026-04-01T10:00:00Z"));
}

TEST_F(KTDateStringsTest, CurrentDateIsRoundedToTheFiveMinuteGrid)
{
    const struct {
        const char* now;
        // The ISO texts stop at seconds, so the fraction is added separately. At 10:07:30.999 the
        // result is still 10:05, which shows that whole seconds decide: 150 seconds past the grid
        // go down and 151 go up.
        std::int64_t extraMilliseconds;
        const char* expected;
    } cases[] = {
        {"2026-03-02T10:05:00Z", 0, "2026-03-02T10:05:00Z"},
        {"2026-03-02T10:07:30Z", 0, "2026-03-02T10:05:00Z"},
        {"2026-03-02T10:07:30Z", 999, "2026-03-02T10:05:00Z"},
        {"2026-03-02T10:07:31Z", 0, "2026-03-02T10:10:00Z"},
        {"2026-03-02T10:09:59Z", 0, "2026-03-02T10:10:00Z"},
        // Beyond a 32-bit count of seconds since 2001, and before 2001.
        {"2100-06-01T12:02:31Z", 0, "2100-06-01T12:05:00Z"},
        {"1990-06-01T12:02:30Z", 0, "1990-06-01T12:00:00Z"},
        {"1990-06-01T12:02:31Z", 0, "1990-06-01T12:05:00Z"},
    };
    for (const auto& c : cases) {
        // Each row gets its own clock scope, which ends before the next row installs another time.
        tests::ManualClockScope clock(utc(c.now).milliseconds() + c.extraMilliseconds);
        EXPECT_EQ(isoUtc(KTDateStrings::currentDateRoundedDownTo5Minutes()), QString::fromLatin1(c.expected))
            << c.now << " +" << c.extraMilliseconds << " ms";
    }
}

TEST_F(KTDateStringsTest, EachThreadFormatsWithItsOwnFormatter)
{
    KTDateFormatter& mine = KTDateFormatter::threadSafeFormatter();
    EXPECT_EQ(&mine, &KTDateFormatter::threadSafeFormatter());
    const KTDate date = berlin(2026, 3, 2, 21, 5);

    // The other thread writes these three variables and this one reads them only after join(), so
    // they need no lock. Only the address of the other formatter is compared; it is not used after
    // its thread has ended.
    const KTDateFormatter* theirs = nullptr;
    QString theirMonth;
    QString theirTime;
    std::thread other([&] {
        KTDateFormatter& formatter = KTDateFormatter::threadSafeFormatter();
        theirs = &formatter;
        for (int i = 0; i < 200; ++i) {
            formatter.setDateFormat(QStringLiteral("MMMM"));
            theirMonth = formatter.stringFromDate(date.milliseconds());
            theirTime = KTDateStrings::dateAsTime(date);
        }
    });
    QString myYear;
    for (int i = 0; i < 200; ++i) {
        // The pattern has to be set again in each round, because monthString() works on this same
        // formatter and leaves its own pattern behind. Without this line the second round would
        // give March 2026 instead of 2026.
        mine.setDateFormat(QStringLiteral("yyyy"));
        myYear = mine.stringFromDate(date.milliseconds());
        EXPECT_EQ(KTDateStrings::monthString(date), QStringLiteral("March 2026"));
    }
    other.join();

    EXPECT_NE(theirs, &mine);
    EXPECT_EQ(theirMonth, QStringLiteral("March"));
    EXPECT_EQ(theirTime, text(u"9:05\u202FPM"));
    EXPECT_EQ(myYear, QStringLiteral("2026"));
    // What one thread's operations set stays with that thread's formatter.
    EXPECT_EQ(mine.dateFormat(), QStringLiteral("MMMM yyyy"));
}

} // namespace
