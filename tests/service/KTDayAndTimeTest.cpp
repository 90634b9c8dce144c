#include "service/KTDayAndTime.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

namespace {

// Golden dates carry their offset from UTC, so a repeated local time is named without doubt.
KTDate at(const char* isoDateTime)
{
    const QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(isoDateTime), Qt::ISODate);
    EXPECT_TRUE(dateTime.isValid()) << isoDateTime;
    return KTDate(dateTime.toMSecsSinceEpoch());
}

struct DayAndTimeCase {
    const char* day;
    const char* time;
    const char* expected;
};

class KTDayAndTimeTest : public ::testing::TestWithParam<DayAndTimeCase> {};

// Berlin's clocks jump from 02:00 to 03:00 on 29 March 2026 and fall back
// from 03:00 to 02:00 on 25 October 2026.
TEST_P(KTDayAndTimeTest, ADayAtATimeResolvesTheTimesThatDaylightSavingSkipsOrRepeats)
{
    const DayAndTimeCase& row = GetParam();
    const KTDate date = KTDayAndTime::dateWithDay(QDate::fromString(QString::fromLatin1(row.day), Qt::ISODate),
                                                  QTime::fromString(QString::fromLatin1(row.time), Qt::ISODate));
    EXPECT_EQ(date, at(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Days, KTDayAndTimeTest,
                         ::testing::Values(DayAndTimeCase{"2026-03-10", "14:20:30", "2026-03-10T14:20:30+01:00"},
                                           DayAndTimeCase{"2026-03-29", "02:30:00", "2026-03-29T01:30:00+01:00"},
                                           DayAndTimeCase{"2026-03-29", "03:00:00", "2026-03-29T03:00:00+02:00"},
                                           DayAndTimeCase{"2026-10-25", "02:30:00", "2026-10-25T02:30:00+02:00"},
                                           DayAndTimeCase{"2026-10-25", "03:30:00", "2026-10-25T03:30:00+01:00"},
                                           DayAndTimeCase{"2026-12-31", "23:59:59", "2026-12-31T23:59:59+01:00"}));

TEST(KTDayAndTime, AStoredDateSplitsIntoItsLocalDayAndTimeAndMergesBack)
{
    // The second 02:30 of the night the clocks fall back still reads as 02:30 on that day.
    const KTDate repeated = at("2026-10-25T02:30:00+01:00");
    EXPECT_EQ(KTDayAndTime::dayOfDate(repeated), QDate(2026, 10, 25));
    EXPECT_EQ(KTDayAndTime::timeOfDate(repeated), QTime(2, 30));

    // A late evening in UTC is already the next day in Berlin.
    const KTDate lateEvening = at("2026-03-10T23:30:00Z");
    EXPECT_EQ(KTDayAndTime::dayOfDate(lateEvening), QDate(2026, 3, 11));
    EXPECT_EQ(KTDayAndTime::timeOfDate(lateEvening), QTime(0, 30));

    // The day of one date at the time of another, across the spring gap.
    EXPECT_EQ(KTDayAndTime::dateByMergingDay(at("2026-03-29T12:00:00+02:00"), at("2026-03-10T02:15:45+01:00")),
              at("2026-03-29T01:15:45+01:00"));
    EXPECT_EQ(KTDayAndTime::dateByMergingDay(at("2026-03-30T12:00:00+02:00"), at("2026-03-10T02:15:45+01:00")),
              at("2026-03-30T02:15:45+02:00"));
}

} // namespace
