/*
 * Checks the conversion between milliseconds since the epoch and one fixed ISO 8601 text shape, in
 * both directions. Expected instants come from Qt through utc(), so parsing and formatting are
 * each measured against an independent calculation before the round trip compares them with each
 * other. The last test repeats a conversion under several locales, using ScopedEnvironment to put
 * the process environment back after each one.
 */
#include "platform/calendar/Iso8601DateFormat.h"

#include "tests/platform/calendar/ScopedEnvironment.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

using namespace platform;

namespace {

std::int64_t utc(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc()).toMSecsSinceEpoch();
}

// The lookup result is dereferenced unchecked, so pass only identifiers that TimeZone::named()
// resolves.
TimeZone zone(const char* identifier)
{
    return *TimeZone::named(QString::fromLatin1(identifier));
}

} // namespace

// The offset may be Z, +hh:mm, +hhmm or +hh, and it is subtracted from the written time:
// 09:15:40+05:45 is 03:30:40 UTC. The subtraction can cross midnight, as 00:30+01:00 does, and
// instants before 1970 come out negative.
TEST(Iso8601DateFormat, ParsesTheFixedShapeWithAnyOffsetForm)
{
    const struct {
        const char* text;
        std::int64_t expected;
    } cases[] = {
        {"2020-01-31T09:15:40+01:00", utc(2020, 1, 31, 8, 15, 40)},
        {"2020-01-31T09:15:40Z", utc(2020, 1, 31, 9, 15, 40)},
        {"2020-01-31T09:15:40+0100", utc(2020, 1, 31, 8, 15, 40)},
        {"2020-01-31T09:15:40-05", utc(2020, 1, 31, 14, 15, 40)},
        {"2020-01-31T09:15:40+05:45", utc(2020, 1, 31, 3, 30, 40)},
        {"2020-01-31T00:30:00+01:00", utc(2020, 1, 30, 23, 30)},
        {"2024-02-29T12:00:00Z", utc(2024, 2, 29, 12, 0)},
        {"1969-12-31T23:59:59Z", -1000},
        {"1500-03-01T00:00:00Z", utc(1500, 3, 1, 0, 0)}, // proleptic Gregorian, no Julian switch
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Iso8601DateFormat::parse(QString::fromLatin1(c.text)), c.expected) << c.text;
    }
}

// Parsing is strict about the whole text: trailing spaces, a lower-case z, fractions of a second
// and a missing offset all fail. Fields must also be in range for their month and year, so 29
// February 2019 is refused instead of rolling over to 1 March.
TEST(Iso8601DateFormat, RejectsEverythingElse)
{
    const char16_t* texts[] = {
        u"",
        u"2020-01-31",
        u"2020-01-31T09:15:40",
        u"2020-01-31 09:15:40Z",
        u"2020-01-31T09:15Z",
        u"2020-01-31T09:15:40+01:00 ",
        u"2020-01-31T09:15:40+1:00",
        u"2020-01-31T09:15:40z",
        u"2020-01-31T09:15:40.250Z",
        u"2019-02-29T09:15:40Z",
        u"2020-13-01T09:15:40Z",
        u"2020-00-10T09:15:40Z",
        u"2020-04-31T09:15:40Z",
        u"2020-01-31T24:00:00Z",
        u"2020-01-31T09:60:00Z",
        u"2020-01-31T09:15:60Z",
        u"2020-01-31T09:15:40+19:00",
        u"2020-01-31T09:15:40+01:60",
        u"\u0662\u0660\u0662\u0660-01-31T09:15:40Z", // Arabic-Indic digits
    };
    for (const char16_t* text : texts) {
        EXPECT_FALSE(Iso8601DateFormat::parse(QString::fromUtf16(text))) << QString::fromUtf16(text).toStdString();
    }
}

TEST(Iso8601DateFormat, FormatsInTheZonesOffsetAndRoundTrips)
{
    // Berlin moves its clocks forward at 01:00 UTC on this day. The two instants are an hour apart
    // but read 01:30+01:00 and 03:30+02:00, so the offset has to be taken at the instant itself.
    EXPECT_EQ(Iso8601DateFormat::format(utc(2024, 3, 31, 1, 30), zone("Europe/Berlin")),
              QStringLiteral("2024-03-31T03:30:00+02:00"));
    EXPECT_EQ(Iso8601DateFormat::format(utc(2024, 3, 31, 0, 30), zone("Europe/Berlin")),
              QStringLiteral("2024-03-31T01:30:00+01:00"));
    // Milliseconds are cut off. Rounding the extra 999 would give 00:31:00.
    EXPECT_EQ(Iso8601DateFormat::format(utc(2024, 3, 31, 0, 30, 59) + 999, TimeZone::utc()),
              QStringLiteral("2024-03-31T00:30:59Z"));
    EXPECT_EQ(Iso8601DateFormat::format(utc(2024, 1, 1, 0, 0), zone("America/St_Johns")),
              QStringLiteral("2023-12-31T20:30:00-03:30"));
    // A year beyond 9999 doesn't fit the four-digit shape and gives an empty string.
    EXPECT_EQ(Iso8601DateFormat::format(utc(10000, 1, 1, 0, 0), TimeZone::utc()), QString());

    // The dates are whole seconds, since format() drops milliseconds and they could not come back.
    // The two October instants both read 02:30 in Berlin as the clocks go back, and only the
    // written offsets, +02:00 and +01:00, tell them apart.
    const std::int64_t dates[] = {0,
                                  -1000,
                                  utc(1900, 3, 1, 12, 0),
                                  utc(2024, 10, 27, 0, 30),
                                  utc(2024, 10, 27, 1, 30),
                                  utc(2099, 12, 31, 23, 59, 59)};
    for (const char* name : {"Europe/Berlin", "UTC", "Asia/Kolkata", "America/Los_Angeles"}) {
        for (const std::int64_t date : dates) {
            EXPECT_EQ(Iso8601DateFormat::parse(Iso8601DateFormat::format(date, zone(name))), date) << name << date;
        }
    }
}

TEST(Iso8601DateFormat, IsTheSameInEveryLocaleAndCalendar)
{
    const QString text = QStringLiteral("2020-01-31T09:15:40+01:00");
    const std::int64_t instant = utc(2020, 1, 31, 8, 15, 40);
    // Arabic digits, the Buddhist and the Japanese calendars, the POSIX locale.
    for (const char* locale : {"ar_EG.UTF-8", "th_TH.UTF-8", "ja_JP@calendar=japanese", "C"}) {
        // Made anew for each locale, so its destructor restores the variables before the next one
        // is set.
        ScopedEnvironment environment;
        environment.setLocale(locale);
        // format() gets no zone below and uses the system's, which must be Berlin for the +01:00
        // in the text.
        environment.setTimeZone("Europe/Berlin");
        EXPECT_EQ(Iso8601DateFormat::parse(text), instant) << locale;
        EXPECT_EQ(Iso8601DateFormat::format(instant), text) << locale;
    }
}
