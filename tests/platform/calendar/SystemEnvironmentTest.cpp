// Changes of TZ and LC_ALL show at the next call, without a restart and
// without anybody calling refresh().
#include "platform/calendar/SystemEnvironment.h"

#include "platform/calendar/Calendar.h"
#include "platform/calendar/DateFormatter.h"
#include "platform/core/NotificationCenter.h"
#include "tests/platform/calendar/ScopedEnvironment.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

using namespace platform;

namespace {

// Tuesday 5 March 2024, 14:07:09 UTC.
const std::int64_t kTuesday = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc()).toMSecsSinceEpoch();

} // namespace

TEST(SystemEnvironment, ReadsThePinnedTestEnvironment)
{
    EXPECT_EQ(SystemEnvironment::localeIdentifier(), QStringLiteral("en_US"));
    EXPECT_EQ(SystemEnvironment::timeZoneIdentifier(), QStringLiteral("Europe/Berlin"));
    EXPECT_EQ(TimeZone::system().identifier(), QStringLiteral("Europe/Berlin"));
    // One hour in seconds: Berlin is still on winter time on 5 March.
    EXPECT_EQ(TimeZone::system().secondsFromGMT(kTuesday), 3600);
}

// Tells apart two kinds of object: a formatter made before the change follows the new zone, while
// a calendar made before it stays with the old one.
TEST(SystemEnvironment, AChangeOfTimeZoneShowsAtTheNextCall)
{
    const Calendar before = Calendar::current();
    DateFormatter formatter;
    formatter.setDateFormat(QStringLiteral("HH:mm"));
    ASSERT_EQ(formatter.stringFromDate(kTuesday), QStringLiteral("15:07"));
    {
        ScopedEnvironment environment;
        // New York is at UTC-5 on this date, as its summer time starts only later in March, so
        // 14:07 UTC reads 09:07.
        environment.setTimeZone("America/New_York");
        EXPECT_EQ(SystemEnvironment::timeZoneIdentifier(), QStringLiteral("America/New_York"));
        EXPECT_EQ(Calendar::current().components(kTuesday).hour, 9);
        EXPECT_EQ(Calendar::gregorian().timeZone().identifier(), QStringLiteral("America/New_York"));
        EXPECT_EQ(formatter.stringFromDate(kTuesday), QStringLiteral("09:07"));
        // A calendar already made keeps the zone it was made in.
        EXPECT_EQ(before.components(kTuesday).hour, 15);
    }
    // The end of the block has restored TZ and refreshed the environment, so the same formatter is
    // back on Berlin time.
    EXPECT_EQ(Calendar::current().components(kTuesday).hour, 15);
    EXPECT_EQ(formatter.stringFromDate(kTuesday), QStringLiteral("15:07"));
}

// A leading colon is dropped. An empty value and a name that isn't a known zone both fall back to
// UTC, not to the zone in use before.
TEST(SystemEnvironment, TimeZoneValuesReadLikeTheCLibrary)
{
    const struct {
        const char* value;
        const char* identifier;
    } cases[] = {
        {":Asia/Tokyo", "Asia/Tokyo"},
        {"", "UTC"},
        {"Nowhere/City", "UTC"},
        {"UTC", "UTC"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment environment;
        environment.setTimeZone(c.value);
        EXPECT_EQ(SystemEnvironment::timeZoneIdentifier(), QString::fromLatin1(c.identifier)) << c.value;
    }
}

// The change is noticed lazily, by the first call that looks at the environment, and that call
// posts the notification before it returns.
TEST(SystemEnvironment, AChangeOfLocaleShowsAtTheNextCallAndIsAnnounced)
{
    DateFormatter formatter;
    formatter.setDateStyle(DateFormatterStyle::Full);
    ASSERT_EQ(formatter.stringFromDate(kTuesday), QStringLiteral("Tuesday, March 5, 2024"));
    // Observers redraw their dates, with the very formatter whose call noticed the change.
    int announcements = 0;
    QString redrawn;
    // Declared after the variables its block captures by reference, so the registration goes out
    // of scope before they do.
    const Registration registration = NotificationCenter::defaultCenter().addObserver(
        SystemEnvironment::currentLocaleDidChangeNotification, [&](const Notification&) {
            ++announcements;
            // Runs while the outer stringFromDate() on the same formatter is still under way. The
            // formatter must therefore allow this nested call and already use the new locale in
            // it.
            redrawn = formatter.stringFromDate(kTuesday);
        });
    {
        ScopedEnvironment environment;
        environment.setLocale("de_DE.UTF-8");
        // setLocale() only changes the variable. This call is the one that finds the new locale,
        // so by the time it returns the observer has run once and filled redrawn.
        EXPECT_EQ(formatter.stringFromDate(kTuesday), QStringLiteral("Dienstag, 5. März 2024"));
        EXPECT_EQ(redrawn, QStringLiteral("Dienstag, 5. März 2024"));
        // Weekdays count from Sunday as 1, so 2 is Monday. The symbol list still begins with
        // Sunday, whatever day the locale's week starts on.
        EXPECT_EQ(Calendar::current().firstWeekday(), 2);
        EXPECT_EQ(formatter.standaloneWeekdaySymbols().first(), QStringLiteral("Sonntag"));
        EXPECT_EQ(announcements, 1);
        // Looking again without a change announces nothing.
        EXPECT_EQ(SystemEnvironment::localeIdentifier(), QStringLiteral("de_DE"));
        EXPECT_EQ(announcements, 1);
    }
    // The second announcement comes from the refresh() in the destructor of ScopedEnvironment,
    // which finds en_US again before any formatter is asked.
    EXPECT_EQ(announcements, 2);
    EXPECT_EQ(formatter.stringFromDate(kTuesday), QStringLiteral("Tuesday, March 5, 2024"));
}

// LC_ALL comes before LC_TIME, and LC_TIME before LANG, with an empty value counting as not set.
// The encoding and modifier are cut off, so "de_DE.UTF-8@euro" gives "de_DE". C, POSIX and no
// value at all give en_US_POSIX.
TEST(SystemEnvironment, LocaleNamesFollowThePosixVariables)
{
    const struct {
        const char* lcAll;
        const char* lcTime;
        const char* lang;
        const char* identifier;
    } cases[] = {
        {"de_DE.UTF-8@euro", "", "", "de_DE"}, {"", "fr_CA.UTF-8", "en_US.UTF-8", "fr_CA"},
        {"", "", "pt_BR.UTF-8", "pt_BR"},      {"C.UTF-8", "", "", "en_US_POSIX"},
        {"POSIX", "", "", "en_US_POSIX"},      {"", "", "", "en_US_POSIX"},
    };
    for (const auto& c : cases) {
        ScopedEnvironment environment;
        // All three variables are set in every row, so that none inherited from the test run can
        // decide the result.
        environment.set("LC_ALL", c.lcAll);
        environment.set("LC_TIME", c.lcTime);
        environment.set("LANG", c.lang);
        EXPECT_EQ(SystemEnvironment::localeIdentifier(), QString::fromLatin1(c.identifier)) << c.identifier;
    }
}

// A refresh() with nothing changed must leave both readings as they were.
TEST(SystemEnvironment, RefreshKeepsAnUnchangedReading)
{
    const QString locale = SystemEnvironment::localeIdentifier();
    SystemEnvironment::refresh();
    EXPECT_EQ(SystemEnvironment::localeIdentifier(), locale);
    EXPECT_EQ(SystemEnvironment::timeZoneIdentifier(), QStringLiteral("Europe/Berlin"));
}
