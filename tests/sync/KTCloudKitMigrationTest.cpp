/*
 * Checks that a sync pass copies reminders from the private database's default zone into the
 * manager's own zone, and that a stored flag then stops the copying from being repeated. Records
 * are seeded through a second device on the same server path, a StoreDevice runs the pass, and
 * results are read from the server, the store, the defaults and the log. Passes are counted both
 * by log lines and by the finished notification, because one pass may lead straight into another
 * before the end is announced. The CloudKit switch is shared state that the fixture turns on and
 * off.
 */
#include "sync/KTCloudKitManager.h"
#include "sync/KTCloudKitRecord.h"

#include "model/KTReminderKeys.h"
#include "service/KTSettingsObject.h"

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "tests/support/ManualClockScope.h"
#include "tests/support/ReminderBuilder.h"
#include "tests/sync/support/StoreDevice.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

namespace K = KTReminderKey;
using platform::cloud::CloudError;
using platform::cloud::CloudErrorCode;
using platform::cloud::FaultInjector;
using platform::cloud::RecordID;
using platform::cloud::RecordPtr;
using tests::sync::StoreDevice;

// Start of the log line that passesLogged takes as the mark of one sync pass; if the logged
// wording changes, the counts fall to zero.
const auto kSyncingTook = QStringLiteral("Syncing took");

class KTCloudKitMigrationTest : public ::testing::Test {
protected:
    KTCloudKitMigrationTest()
    {
        KTSettingsObject::sharedSettings().setShouldUseCloudKit(true);
        // The callback writes to finished through this. Members are destroyed in reverse order of
        // declaration, so the registration, declared last, goes before the counter does.
        _finished = platform::NotificationCenter::defaultCenter().addObserver(
            KTiCloudSyncFinishedNotification, [this](const platform::Notification&) { ++finished; });
    }
    ~KTCloudKitMigrationTest() override { KTSettingsObject::sharedSettings().setShouldUseCloudKit(false); }

    // Records as an old version left them: in the private database's default zone.
    void seedDefaultZone(const QStringList& titles)
    {
        tests::sync::SyncDevice old(server.path(), QStringLiteral("alice"), QStringLiteral("old"),
                                    server.filePath(QStringLiteral("old-PrivateDB")));
        std::vector<RecordPtr> records;
        for (const auto& title : titles) {
            // The ID is the title with a prefix, so One is stored as id-One and tests can look a
            // record up from its title.
            auto reminder = tests::ReminderBuilder().titled(title).withID(QStringLiteral("id-") + title).build();
            records.push_back(old.manager().createRecordFromReminder(*reminder));
            EXPECT_TRUE(records.back()->recordID().zoneID().isDefaultZone());
        }
        bool saved = false;
        // saved turns true through the success callback, so it is checked after runUntilIdle has
        // let the request finish.
        old.manager().saveRecords(
            records, {}, true, false, false, [&](const auto&, const auto&) { saved = true; },
            [](const CloudError& error) { ADD_FAILURE() << error.description().toStdString(); });
        old.runUntilIdle();
        ASSERT_TRUE(saved);
    }
    int passesLogged(const platform::Log::Capture& log) const
    {
        int count = 0;
        for (const auto& message : log.messages()) {
            count += message.startsWith(kSyncingTook) ? 1 : 0;
        }
        return count;
    }

    tests::ManualClockScope clockScope{1'766'000'000'000};
    QTemporaryDir server;
    int finished = 0;

private:
    platform::Registration _finished;
};

TEST_F(KTCloudKitMigrationTest, RecordsOfTheDefaultZoneAreCopiedOnceAndASecondPassFollows)
{
    seedDefaultZone({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    StoreDevice laptop(server.path(), QStringLiteral("laptop"));
    // Capturing starts after the seeding, so the count covers the laptop's pass and not work done
    // by the old device.
    platform::Log::Capture log;
    laptop.pass();

    EXPECT_TRUE(laptop.sync.defaults().onGetDidRunPrivateZoneMigration());
    for (const auto& title : {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}) {
        const RecordPtr copy = laptop.sync.serverRecord(QStringLiteral("id-") + title);
        ASSERT_TRUE(copy) << title.toStdString();
        EXPECT_EQ(copy->recordID().zoneID().zoneName(), KTCloudKitManager::privateZoneName());
        EXPECT_EQ(copy->stringForKey(K::title), title);
        EXPECT_EQ(copy->stringForKey(K::reminderID), QStringLiteral("id-") + title);
    }
    // The expected order is alphabetical, not the order of seeding.
    EXPECT_EQ(laptop.titles(), (QStringList{QStringLiteral("One"), QStringLiteral("Three"), QStringLiteral("Two")}));
    // Two passes ran; only the second announced its end.
    EXPECT_EQ(passesLogged(log), 2);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(laptop.sync.manager().isSyncing());

    // Migrated once: the next pass copies nothing again and runs alone.
    platform::Log::Capture again;
    laptop.pass();
    EXPECT_EQ(passesLogged(again), 1);
    // finished runs on through the whole test, so 2 means one more announcement, while the new
    // capture counts from zero.
    EXPECT_EQ(finished, 2);
}

TEST_F(KTCloudKitMigrationTest, AnEmptyDefaultZoneIsAskedAgainByTheNextPass)
{
    StoreDevice laptop(server.path(), QStringLiteral("laptop"));
    laptop.pass();
    // Finding nothing leaves the flag unset and brings no second pass, so records that turn up
    // later can still be migrated.
    EXPECT_FALSE(laptop.sync.defaults().onGetDidRunPrivateZoneMigration());
    EXPECT_EQ(finished, 1);

    seedDefaultZone({QStringLiteral("Late")});
    laptop.pass();
    EXPECT_TRUE(laptop.sync.defaults().onGetDidRunPrivateZoneMigration());
    EXPECT_TRUE(laptop.sync.serverRecord(QStringLiteral("id-Late")));
}

TEST_F(KTCloudKitMigrationTest, ACopyAlreadyInTheZoneIsKeptAndCountsAsCopied)
{
    seedDefaultZone({QStringLiteral("Old"), QStringLiteral("New")});
    StoreDevice laptop(server.path(), QStringLiteral("laptop"));
    laptop.sync.connect();
    // A newer version already in the zone, as another device saved it.
    auto newer = tests::ReminderBuilder().titled(QStringLiteral("Newer")).withID(QStringLiteral("id-Old")).build();
    bool saved = false;
    // This record shares the ID id-Old with a seeded one, so the migration's copy of that one
    // collides while id-New goes through.
    laptop.sync.manager().saveRecords(
        {laptop.sync.manager().createRecordFromReminder(*newer)}, {}, true, false, false,
        [&](const auto&, const auto&) { saved = true; }, nullptr);
    laptop.sync.runUntilIdle();
    ASSERT_TRUE(saved);

    platform::Log::Capture log;
    laptop.pass();
    EXPECT_EQ(laptop.sync.serverRecord(QStringLiteral("id-Old"))->stringForKey(K::title), QStringLiteral("Newer"));
    EXPECT_EQ(laptop.sync.serverRecord(QStringLiteral("id-New"))->stringForKey(K::title), QStringLiteral("New"));
    EXPECT_TRUE(laptop.sync.defaults().onGetDidRunPrivateZoneMigration());
    EXPECT_EQ(passesLogged(log), 1) << "a partial save is done, without a second pass";
    EXPECT_EQ(finished, 1);
}

TEST_F(KTCloudKitMigrationTest, AFailedCopyLeavesTheMigrationToTheNextPassWithoutDuplicates)
{
    QStringList titles;
    // More than one page of the query.
    for (int index = 0; index < 150; ++index) {
        // Pads to three digits: 0 gives r000 and 149 gives r149, so the IDs run from id-r000 to
        // id-r149.
        titles << QStringLiteral("r%1").arg(index, 3, 10, QLatin1Char('0'));
    }
    seedDefaultZone(titles);
    StoreDevice laptop(server.path(), QStringLiteral("laptop"));

    FaultInjector::Rule rule;
    rule.request = FaultInjector::Request::ModifyRecords;
    rule.code = CloudErrorCode::ServiceUnavailable;
    laptop.sync.faults().addRule(rule);
    laptop.pass();
    EXPECT_FALSE(laptop.sync.defaults().onGetDidRunPrivateZoneMigration());
    EXPECT_FALSE(laptop.sync.serverRecord(QStringLiteral("id-r000")));

    // The query is answered "retry later" first: it begins again from its first page.
    rule.request = FaultInjector::Request::Query;
    rule.code = CloudErrorCode::RequestRateLimited;
    rule.retryAfterSeconds = 2.0;
    laptop.sync.faults().addRule(rule);
    laptop.sync.manager().syncChangesFromCloudKit();
    laptop.settle();
    // The clock is manual, so the retry comes due when it is moved by the same 2 seconds as
    // retryAfterSeconds. Settling before and after lets the refused query and its repeat run.
    laptop.sync.advance(clockScope.clock(), std::chrono::seconds(2));
    laptop.settle();
    EXPECT_TRUE(laptop.sync.defaults().onGetDidRunPrivateZoneMigration());
    // 150 rather than more shows that starting the query again added no second copies; the first
    // and last IDs show that both ends of the paged result arrived.
    EXPECT_EQ(laptop.titles().size(), 150);
    EXPECT_TRUE(laptop.sync.serverRecord(QStringLiteral("id-r000")));
    EXPECT_TRUE(laptop.sync.serverRecord(QStringLiteral("id-r149")));
}

} // namespace
