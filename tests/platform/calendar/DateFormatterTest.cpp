// Formats in the pinned test locale, en_US, and zone, Europe/Berlin. ICU's
// English times put a narrow no-break space (U+202F) before AM and PM.
#include "platform/calendar/DateFormatter.h"

#include "platform/calendar/RelativeDateTimeFormatter.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <thread>
#include <vector>

using namespace platform;

namespace {

// Turns UTC calendar fields into milliseconds since the epoch. Going through QTimeZone::utc()
// keeps the expected instants independent of the zone the formatter uses, so an error in zone
// handling can't cancel itself out.
std::int64_t utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc()).toMSecsSinceEpoch();
}

// Tuesday 5 March 2024, 15:07:09 in Berlin.
const std::int64_t kTuesday = utc(2024, 3, 5, 14, 7, 9);

// Expected texts are UTF-16 literals because U+202F has no Latin-1 form. The value must be
// null-terminated, since fromUtf16 gets no length here.
QString text(const char16_t* value)
{
    return QString::fromUtf16(value);
}

} // namespace

// Berlin is at UTC+1 on this date, so 14:07:09 UTC must come out as 3:07:09 PM. With both styles
// at None the result is an empty string.
TEST(DateFormatterStyles, GiveTheLocalesFormats)
{
    using S = DateFormatterStyle;
    const struct {
        S date;
        S time;
        const char16_t* expected;
    } cases[] = {
        {S::None, S::None, u""},
        {S::Short, S::None, u"3/5/24"},
        {S::Medium, S::None, u"Mar 5, 2024"},
        {S::Long, S::None, u"March 5, 2024"},
        {S::Full, S::None, u"Tuesday, March 5, 2024"},
        {S::None, S::Short, u"3:07\u202FPM"},
        {S::None, S::Medium, u"3:07:09\u202FPM"},
        {S::Medium, S::Short, u"Mar 5, 2024, 3:07\u202FPM"},
        {S::Full, S::Short, u"Tuesday, March 5, 2024 at 3:07\u202FPM"},
    };
    // One formatter serves all rows, so a style left over from an earlier row would show up as a
    // mismatch in a later one.
    DateFormatter formatter;
    for (const auto& c : cases) {
        formatter.setDateStyle(c.date);
        formatter.setTimeStyle(c.time);
        EXPECT_EQ(formatter.stringFromDate(kTuesday), text(c.expected))
            << static_cast<int>(c.date) << "/" << static_cast<int>(c.time);
    }
}

// A template only names the wanted fields, and the locale decides their order and punctuation:
// "yMMMEd" becomes "EEE, MMM d, y". The letter j asks for the locale's own hour cycle, so "jmm"
// gives the 12-hour "h:mm" plus a day period in en_US.
TEST(DateFormatterFormats, TemplatesAndPatterns)
{
    const struct {
        const char* dateTemplate;
        const char16_t* format;
        const char16_t* expected;
    } cases[] = {
        {"MMMMd", u"MMMM d", u"March 5"},
        {"yMMMEd", u"EEE, MMM d, y", u"Tue, Mar 5, 2024"},
        {"EEEEdMMMM", u"EEEE, MMMM d", u"Tuesday, March 5"},
        {"MMMMy", u"MMMM y", u"March 2024"},
        {"jmm", u"h:mm\u202Fa", u"3:07\u202FPM"},
    };
    DateFormatter formatter;
    for (const auto& c : cases) {
        EXPECT_EQ(DateFormatter::dateFormatFromTemplate(QString::fromLatin1(c.dateTemplate)), text(c.format))
            << c.dateTemplate;
        // The setter must arrive at the same pattern as the static function above. Checking the
        // pattern and then the text separates a wrong template lookup from wrong formatting.
        formatter.setLocalizedDateFormatFromTemplate(QString::fromLatin1(c.dateTemplate));
        EXPECT_EQ(formatter.dateFormat(), text(c.format)) << c.dateTemplate;
        EXPECT_EQ(formatter.stringFromDate(kTuesday), text(c.expected)) << c.dateTemplate;
    }

    // Unlike a template, a pattern given here is used as it stands.
    formatter.setDateFormat(QStringLiteral("EEEE"));
    EXPECT_EQ(formatter.stringFromDate(kTuesday), QStringLiteral("Tuesday"));
    formatter.setDateFormat(QStringLiteral("d"));
    EXPECT_EQ(formatter.stringFromDate(kTuesday), QStringLiteral("5"));
    // A date on the other side of midnight in Berlin than in UTC.
    EXPECT_EQ(formatter.stringFromDate(utc(2024, 3, 5, 23, 30)), QStringLiteral("6"));
}

// The last setter called wins. A style set after a pattern drops the pattern, and a pattern set
// after a style drops the style.
TEST(DateFormatterFormats, StylesReplaceAFormatAndAFormatReplacesStyles)
{
    DateFormatter formatter;
    formatter.setDateFormat(QStringLiteral("EEEE"));
    formatter.setDateStyle(DateFormatterStyle::Medium);
    EXPECT_EQ(formatter.stringFromDate(kTuesday), QStringLiteral("Mar 5, 2024"));
    // With a style in force, dateFormat() reports the pattern behind that style and not the "EEEE"
    // set before.
    EXPECT_EQ(formatter.dateFormat(), QStringLiteral("MMM d, y"));
    formatter.setDateFormat(QStringLiteral("EEEE"));
    EXPECT_EQ(formatter.stringFromDate(kTuesday), QStringLiteral("Tuesday"));
    // The largest 64-bit count of milliseconds lies some 292 million years ahead. Such a date
    // gives an empty string, not a wrapped or made-up one.
    EXPECT_EQ(formatter.stringFromDate(std::numeric_limits<std::int64_t>::max()), QString());
}

TEST(DateFormatterSymbols, WeekdaysFromSundayAndDayPeriods)
{
    const DateFormatter formatter;
    EXPECT_EQ(formatter.standaloneWeekdaySymbols(),
              QStringList({"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"}));
    EXPECT_EQ(formatter.shortStandaloneWeekdaySymbols(),
              QStringList({"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}));
    EXPECT_EQ(formatter.amSymbol(), QStringLiteral("AM"));
    EXPECT_EQ(formatter.pmSymbol(), QStringLiteral("PM"));
}

TEST(DateFormatterThreads, FormattersOnSeveralThreadsKeepTheirOwnFormats)
{
    // Each thread has its own formatter, as the per-thread formatter of the
    // application does, and all share one more.
    DateFormatter shared;
    // The shared formatter gets its pattern before any thread starts. The threads only format with
    // it, so the test covers concurrent reads, not concurrent changes of its pattern.
    shared.setDateFormat(QStringLiteral("yyyy-MM-dd"));
    const QString patterns[] = {QStringLiteral("EEEE"), QStringLiteral("HH:mm"), QStringLiteral("MMMM"),
                                QStringLiteral("d")};
    const QString expected[] = {QStringLiteral("Tuesday"), QStringLiteral("15:07"), QStringLiteral("March"),
                                QStringLiteral("5")};
    constexpr int kRounds = 100;
    // One counter for each thread. The threads write to different elements of a vector that isn't
    // resized meanwhile, so the counters need no lock.
    std::vector<int> mismatches(std::size(patterns), 0);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < std::size(patterns); ++t) {
        // The index is captured by value because the loop goes on changing t while the thread
        // runs. The rest is captured by reference, which holds because the threads are joined
        // before those variables go away.
        threads.emplace_back([&, t] {
            DateFormatter own;
            for (int round = 0; round < kRounds; ++round) {
                // Setting the pattern again in each round makes changes of one formatter overlap
                // with formatting on the other threads.
                own.setDateFormat(patterns[t]);
                // A mismatch adds 1 and a match adds 0. Counting here leaves a single expectation
                // for the main thread instead of hundreds of failure messages.
                mismatches[t] += own.stringFromDate(kTuesday) != expected[t];
                mismatches[t] += shared.stringFromDate(kTuesday) != QStringLiteral("2024-03-05");
                mismatches[t] += RelativeDateTimeFormatter::localizedString(kTuesday - 60'000, kTuesday) !=
                                 QStringLiteral("1 minute ago");
            }
        });
    }
    // The counters may be read only after every thread has been joined.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches, std::vector<int>(std::size(patterns), 0));
}

TEST(RelativeDateTimeFormatter, NamesTheLargestWholeUnitBetweenTheDates)
{
    constexpr std::int64_t kSecond = 1000;
    constexpr std::int64_t kMinute = 60 * kSecond;
    constexpr std::int64_t kHour = 60 * kMinute;
    constexpr std::int64_t kDay = 24 * kHour;
    // Units are whole and cut off, not rounded: 90 minutes are 1.5 hours and give "1 hour ago",
    // and 400 milliseconds hold no full second and give "now". Months follow the calendar: 90 days
    // before 5 March 2024 is 6 December 2023, two full months and some days, where 30-day months
    // would make three.
    const struct {
        std::int64_t offset;
        const char* expected;
    } cases[] = {
        {0, "now"},                    {-400, "now"},                     {-45 * kSecond, "45 seconds ago"}, {-30 * kMinute, "30 minutes ago"},
        {-90 * kMinute, "1 hour ago"}, {2 * kHour, "in 2 hours"},         {-kDay, "1 day ago"},
        {10 * kDay, "in 1 week"},      {-90 * kDay, "2 months ago"},      {400 * kDay, "in 1 year"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RelativeDateTimeFormatter::localizedString(kTuesday + c.offset, kTuesday),
                  QString::fromLatin1(c.expected))
            << c.offset;
    }
    // A date too far off to compare gives an empty string, like the date formatter does.
    EXPECT_EQ(RelativeDateTimeFormatter::localizedString(std::numeric_limits<std::int64_t>::max(), kTuesday),
              QString());
}
