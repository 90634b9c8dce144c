// Identifiers, tokens and stored values survive their archives, and data
// that is not such an archive reads as nothing, never as half a value.
#include "platform/cloud/ManualScheduler.h"
#include "platform/cloud/RecordCoding.h"
#include "platform/cloud/RecordID.h"
#include "platform/cloud/ServerChangeToken.h"
#include "tests/support/ManualClockScope.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <unordered_set>

namespace tests::cloud {
namespace {

using namespace platform::cloud;

TEST(ValueTypesTest, ArchivesRoundTripAndRefuseAnythingElse)
{
    const RecordZoneID zone(QStringLiteral("Reminders"), QStringLiteral("alice"));
    const RecordID record(QStringLiteral("R-1"), zone);
    const ServerChangeToken token(
        ServerChangeToken::Position{QStringLiteral("db"), QStringLiteral("alice"), DatabaseScope::Shared, zone, 3, 77});
    EXPECT_EQ(RecordZoneID::unarchive(zone.archive()), zone);
    EXPECT_EQ(RecordID::unarchive(record.archive()), record);
    EXPECT_EQ(ServerChangeToken::unarchive(token.archive()), token);

    // The bad inputs are an empty one, plain text, an archive cut short, one with a byte too many
    // and the archive of another type. The extra zero byte shows that trailing data is refused and
    // not ignored.
    for (const QByteArray& data : {QByteArray(), QByteArray("garbage"), record.archive().left(10),
                                   record.archive() + QByteArray(1, '\0'), zone.archive()}) {
        EXPECT_FALSE(RecordID::unarchive(data));
        EXPECT_FALSE(ServerChangeToken::unarchive(data));
    }
    EXPECT_FALSE(RecordZoneID::unarchive(record.archive()));

    // Three entries give two elements: the repeated record is merged, while the same name without
    // the Reminders zone stays a different identifier. Hashing and equality must therefore both
    // take the zone into account.
    std::unordered_set<RecordID> set{record, RecordID(QStringLiteral("R-1")), record};
    EXPECT_EQ(set.size(), 2u);
}

TEST(ValueTypesTest, StoredValuesAreReadWholeOrNotAtAll)
{
    // One value for each of five types. The date ends in a single millisecond, so rounding to
    // seconds would show, and 1.25 is exact in binary, so it can be compared for equality.
    const std::map<QString, RecordValue> values{{QStringLiteral("title"), QStringLiteral("Milk")},
                                                {QStringLiteral("rank"), std::int64_t(-3)},
                                                {QStringLiteral("lat"), 1.25},
                                                {QStringLiteral("due"), Date(1'700'000'000'001)},
                                                {QStringLiteral("days"), std::vector<std::int64_t>{2, 4}}};
    const QByteArray data = RecordCoding::encode(values);
    EXPECT_EQ(RecordCoding::decode(data), values);
    // The cuts fall at nothing, near the start, in the middle and one byte before the end. Empty
    // data is refused too and does not read as an empty map.
    for (qsizetype length : {qsizetype(0), qsizetype(3), data.size() / 2, data.size() - 1}) {
        EXPECT_FALSE(RecordCoding::decode(data.left(length))) << length;
    }
    EXPECT_FALSE(RecordCoding::decode(data + 'x'));
}

TEST(ValueTypesTest, TheManualSchedulerRunsBlocksInTheOrderTheyFallDue)
{
    ManualClockScope clock(1000);
    ManualScheduler scheduler;
    QStringList ran;
    // Queued first but due last, so the due time and not the order of the calls has to decide.
    scheduler.schedule([&] { ran.append(QStringLiteral("later")); }, std::chrono::milliseconds(50));
    scheduler.schedule([&] { ran.append(QStringLiteral("first")); });
    scheduler.schedule([&] {
        ran.append(QStringLiteral("second"));
        scheduler.schedule([&] { ran.append(QStringLiteral("queued by second")); });
    });
    EXPECT_TRUE(ran.isEmpty());
    // The block queued by "second" runs in the same call, which makes three. The clock does not
    // move here, so "later", due at 1000 + 50 = 1050, stays pending.
    EXPECT_EQ(scheduler.runUntilIdle(), 3);
    EXPECT_EQ(ran, (QStringList{"first", "second", "queued by second"}));
    EXPECT_EQ(scheduler.nextDueTime(), 1050);
    scheduler.advance(clock.clock(), std::chrono::milliseconds(100));
    EXPECT_EQ(ran.last(), QStringLiteral("later"));
    // The clock ends at 1000 + 100 = 1100, the full step, and does not stop at 1050 where the last
    // block was due.
    EXPECT_EQ(clock.clock().nowMilliseconds(), 1100);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

} // namespace
} // namespace tests::cloud
