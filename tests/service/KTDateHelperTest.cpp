// Quick-pick dates in the pinned zone, Europe/Berlin (CET +01:00, CEST
// +02:00; clocks go forward on 29 March 2026 at 02:00 and back on 25 October
// 2026 at 03:00), and locale en_US (weekend Saturday and Sunday). Every
// expected instant is written out in UTC.
#include "service/KTDateHelper.h"
#include "service/KTSettingsObject.h"

#include "tests/support/ManualClockScope.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

std::int64_t utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch();
}

QString isoUtc(std::optional<KTDate> date)
{
    if (!date) {
        return QStringLiteral("nil");
    }
    return QDateTime::fromMSecsSinceEpoch(date->milliseconds()).toUTC().toString(Qt::ISODate);
}

struct QuickPickCase {
    const char* now;
    std::uint64_t morningHour;
    const char* expected;
};

class KTDateHelperTest : public ::testing::Test {
protected:
    void TearDown() override { KTSettingsObject::sharedSettings().setMorningHour(_savedMorningHour); }

    // Runs the pick at each case's now and morning hour.
    template <typename Pick> void expectPicks(std::initializer_list<QuickPickCase> cases, Pick pick)
    {
        for (const QuickPickCase& c : cases) {
            tests::ManualClockScope clock(utc(c.now));
            KTSettingsObject::sharedSettings().setMorningHour(c.morningHour);
            EXPECT_EQ(isoUtc(pick()), QString::fromLatin1(c.expected)) << c.now << ", morning hour " << c.morningHour;
        }
    }

private:
    const std::uint64_t _savedMorningHour = KTSettingsObject::sharedSettings().morningHour();
};

TEST(KTDateHelperCalendarHour, HourTwentyFourIsMidnight)
{
    const struct {
        std::uint64_t hour;
        int expected;
    } cases[] = {{0, 0}, {1, 1}, {8, 8}, {23, 23}, {24, 0}, {25, 1}, {std::numeric_limits<std::uint64_t>::max(), 15}};
    for (const auto& c : cases) {
        EXPECT_EQ(KTDateHelper::calendarHour(c.hour), c.expected) << c.hour;
    }
}

TEST_F(KTDateHelperTest, TomorrowAtTheMorningHour)
{
    expectPicks(
        {
            // Wednesday 4 March 15:20 CET.
            {"2026-03-04T14:20:00Z", 8, "2026-03-05T07:00:00Z"},
            {"2026-03-04T14:20:00Z", 1, "2026-03-05T00:00:00Z"},
            {"2026-03-04T14:20:00Z", 24, "2026-03-04T23:00:00Z"},
            {"2026-03-04T14:20:00Z", 25, "2026-03-05T00:00:00Z"},
            // Late in the evening, tomorrow is still the next calendar day.
            {"2026-03-04T22:59:59Z", 8, "2026-03-05T07:00:00Z"},
            {"2026-03-04T23:00:00Z", 8, "2026-03-06T07:00:00Z"},
            // Saturday 28 March 10:00 CET: Sunday loses 02:00 to 03:00.
            {"2026-03-28T09:00:00Z", 8, "2026-03-29T06:00:00Z"},
            {"2026-03-28T09:00:00Z", 2, "2026-03-29T01:00:00Z"},
            {"2026-03-28T09:00:00Z", 1, "2026-03-29T00:00:00Z"},
            {"2026-03-28T09:00:00Z", 24, "2026-03-28T23:00:00Z"},
            // Saturday 24 October 10:00 CEST: Sunday has 02:00 twice; the first counts.
            {"2026-10-24T08:00:00Z", 2, "2026-10-25T00:00:00Z"},
            {"2026-10-24T08:00:00Z", 8, "2026-10-25T07:00:00Z"},
            {"2026-10-24T08:00:00Z", 24, "2026-10-24T22:00:00Z"},
        },
        [] { return KTDateHelper::tomorrowWithUserSetMorningHour(); });
}

TEST_F(KTDateHelperTest, ThisWeekendAtTheMorningHour)
{
    expectPicks(
        {
            // Wednesday 4 March: Saturday 7 March.
            {"2026-03-04T14:20:00Z", 8, "2026-03-07T07:00:00Z"},
            {"2026-03-04T14:20:00Z", 24, "2026-03-06T23:00:00Z"},
            {"2026-03-04T14:20:00Z", 23, "2026-03-07T22:00:00Z"},
            // Friday evening: the weekend about to begin.
            {"2026-03-06T22:59:00Z", 8, "2026-03-07T07:00:00Z"},
            // Within a weekend: the next one.
            {"2026-03-07T08:00:00Z", 8, "2026-03-14T07:00:00Z"},
            {"2026-03-08T20:00:00Z", 8, "2026-03-14T07:00:00Z"},
            // Weekends on either side of a change of clocks.
            {"2026-03-26T12:00:00Z", 8, "2026-03-28T07:00:00Z"},
            {"2026-03-30T12:00:00Z", 8, "2026-04-04T06:00:00Z"},
            {"2026-10-22T12:00:00Z", 24, "2026-10-23T22:00:00Z"},
            {"2026-10-26T12:00:00Z", 24, "2026-10-30T23:00:00Z"},
        },
        [] { return KTDateHelper::thisWeekendWithUserSetMorningHour(); });
}

TEST_F(KTDateHelperTest, PlusOneHourCountsRealTimeAcrossTheGap)
{
    const struct {
        const char* now;
        const char* expected;
    } cases[] = {
        {"2026-03-04T14:20:15Z", "2026-03-04T15:20:15Z"},
        // 01:30 CET, an hour later is 03:30 CEST.
        {"2026-03-29T00:30:00Z", "2026-03-29T01:30:00Z"},
        // The first 02:30 CEST, an hour later is the second 02:30, CET.
        {"2026-10-25T00:30:00Z", "2026-10-25T01:30:00Z"},
    };
    for (const auto& c : cases) {
        tests::ManualClockScope clock(utc(c.now));
        EXPECT_EQ(isoUtc(KTDateHelper::todayPlusOneHour()), QString::fromLatin1(c.expected)) << c.now;
    }
}

TEST_F(KTDateHelperTest, HoursAndStartOfToday)
{
    // 15:20 CET.
    tests::ManualClockScope clock(utc("2026-03-04T14:20:00Z"));
    EXPECT_TRUE(KTDateHelper::isBeyondHour(0));
    EXPECT_TRUE(KTDateHelper::isBeyondHour(15));
    EXPECT_FALSE(KTDateHelper::isBeyondHour(16));
    EXPECT_FALSE(KTDateHelper::isBeyondHour(24));

    const KTDate given(utc("2026-05-01T06:00:00Z"));
    EXPECT_EQ(KTDateHelper::startDateFromReminderOrSettingsWithReminderStartDate(given), given);
    EXPECT_EQ(isoUtc(KTDateHelper::startDateFromReminderOrSettingsWithReminderStartDate(std::nullopt)),
              QStringLiteral("2026-03-03T23:00:00Z"));

    // The day the clocks go forward starts in winter time.
    clock.clock().setNow(utc("2026-03-29T13:00:00Z"));
    EXPECT_EQ(isoUtc(KTDateHelper::startDateFromReminderOrSettingsWithReminderStartDate(std::nullopt)),
              QStringLiteral("2026-03-28T23:00:00Z"));
}

} // namespace
