/*
 * Checks how the phone handles a push that names one record, with two devices working against one
 * server directory. The laptop puts a change on the server, then the phone is given the record's
 * ID and left to settle. The setup has already carried one reminder, Milk, to both devices, so the
 * tests start from the same synced state. Each test judges the push by the titles the phone
 * stores, and most also by the isSyncing values seen on the way and the number of sync errors
 * posted.
 */
#include "sync/KTCloudKitManager.h"

#include "service/KTSettingsObject.h"

#include "platform/core/NotificationCenter.h"
#include "tests/support/ManualClockScope.h"
#include "tests/sync/support/StoreDevice.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using platform::cloud::CloudErrorCode;
using platform::cloud::FaultInjector;
using tests::sync::StoreDevice;

class KTCloudKitManagerPushTest : public ::testing::Test {
protected:
    KTCloudKitManagerPushTest()
    {
        // The services send their edits; each manager reads its own device's switch.
        KTSettingsObject::sharedSettings().setShouldUseCloudKit(true);
        _errors = platform::NotificationCenter::defaultCenter().addObserver(
            KTCloudKitManager::syncErrorNotification(), [this](const platform::Notification&) { ++postedErrors; });
        laptop.add(QStringLiteral("Milk"));
        // The laptop must upload before the phone's pass, or the phone would have nothing to fetch
        // and the tests would start without its copy.
        laptop.pass();
        phone.pass();
        _syncing = phone.sync.manager().addObserverForKey(KTCloudKitIsSyncingKey,
                                                          [this](const QString&, platform::Observable::Change change) {
                                                              // Only the Did phase is recorded, so a flag that
                                                              // rises and falls once leaves exactly true, false in
                                                              // the list.
                                                              if (change == platform::Observable::Change::Did) {
                                                                  syncingSeen << phone.sync.manager().isSyncing();
                                                              }
                                                          });
    }
    ~KTCloudKitManagerPushTest() override { KTSettingsObject::sharedSettings().setShouldUseCloudKit(false); }
    // A function that returns a value cannot use ASSERT_EQ, so a wrong count is reported and the
    // run goes on; an empty store gives null.
    std::shared_ptr<KTReminderObject> only(StoreDevice& device)
    {
        const auto all = device.reminders->fetchAllReminders();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? nullptr : all.front();
    }
    // The push the phone gets for the laptop's reminder.
    void pushToPhone()
    {
        pushToPhone(phone.sync.manager().ckRecordIDWithRecordName(only(laptop)->reminderID().value_or(QString())));
    }
    // Takes the ID directly for the case where the laptop no longer holds the reminder to read it
    // from.
    void pushToPhone(const platform::cloud::RecordID& recordID)
    {
        syncingSeen.clear();
        phone.sync.manager().remoteRecordIDWasUpdated(recordID);
        phone.settle();
    }

    // The clock and the server directory are declared before the devices, so they are ready when
    // the devices are built and outlive them.
    tests::ManualClockScope clockScope{1'766'000'000'000};
    QTemporaryDir server;
    StoreDevice laptop{server.path(), QStringLiteral("laptop")};
    StoreDevice phone{server.path(), QStringLiteral("phone")};
    int postedErrors = 0;
    QList<bool> syncingSeen;

private:
    platform::Registration _errors;
    platform::Registration _syncing;
};

TEST_F(KTCloudKitManagerPushTest, APushBringsTheRecordsChangeAndIsSyncingCoversIt)
{
    ASSERT_EQ(phone.titles(), QStringList{QStringLiteral("Milk")});
    clockScope.clock().advance(1000);
    auto edited = only(laptop);
    edited->setTitle(QStringLiteral("Oat milk"));
    laptop.reminders->updateReminder(edited, true, true);
    laptop.settle();

    pushToPhone();
    EXPECT_EQ(phone.titles(), QStringList{QStringLiteral("Oat milk")});
    // The fetched title must not count as an edit of the phone's own, which would still be waiting
    // to be sent.
    EXPECT_FALSE(only(phone)->hasLocalChanges());
    EXPECT_EQ(syncingSeen, (QList<bool>{true, false}));
    EXPECT_EQ(postedErrors, 0);
}

TEST_F(KTCloudKitManagerPushTest, APushForARecordTheDeviceLacksStoresIt)
{
    // The phone's copy went away without sync (a store cleared by hand).
    phone.reminders->deleteReminder(only(phone), false);
    phone.settle();
    ASSERT_TRUE(phone.titles().isEmpty());
    pushToPhone();
    EXPECT_EQ(phone.titles(), QStringList{QStringLiteral("Milk")});
    EXPECT_TRUE(only(phone)->didPersistToiCloud());
}

TEST_F(KTCloudKitManagerPushTest, APushForADeletedRecordDeletesTheCopy)
{
    // The ID is taken before the deletion, because afterwards the laptop has no reminder left to
    // read it from.
    const auto recordID = phone.sync.manager().ckRecordIDWithRecordName(only(laptop)->reminderID().value_or(QString()));
    laptop.reminders->deleteReminder(only(laptop), true);
    laptop.settle();
    ASSERT_FALSE(laptop.sync.serverRecord(recordID.recordName()));

    pushToPhone(recordID);
    EXPECT_TRUE(phone.titles().isEmpty());
    EXPECT_EQ(syncingSeen, (QList<bool>{true, false}));
    EXPECT_EQ(postedErrors, 0) << "a record gone is not an error";
    // Nor does it come back with the next pass.
    phone.pass();
    EXPECT_TRUE(phone.titles().isEmpty());
}

TEST_F(KTCloudKitManagerPushTest, APushThatCannotBeServedChangesNothing)
{
    // An empty syncing list means isSyncing did not change at all; errors counts the posted
    // notifications.
    struct Case {
        const char* name;
        bool switchOn;
        CloudErrorCode fault;
        std::optional<double> retryAfter;
        QList<bool> syncing;
        int errors;
    };
    const std::vector<Case> cases = {
        {"switch off", false, CloudErrorCode::InternalError, std::nullopt, {}, 0},
        {"retry later", true, CloudErrorCode::RequestRateLimited, 3.0, {true, false}, 0},
        {"fatal", true, CloudErrorCode::PermissionFailure, std::nullopt, {true, false}, 1},
    };
    clockScope.clock().advance(1000);
    // The edit is uploaded once, ahead of the loop, so in each case a newer title waits on the
    // server and Milk on the phone proves that the push brought nothing.
    auto edited = only(laptop);
    edited->setTitle(QStringLiteral("Oat milk"));
    laptop.reminders->updateReminder(edited, true, true);
    laptop.settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        phone.sync.setCloudKitOn(c.switchOn);
        FaultInjector::Rule rule;
        rule.request = FaultInjector::Request::FetchRecords;
        rule.code = c.fault;
        rule.retryAfterSeconds = c.retryAfter;
        phone.sync.faults().addRule(rule);
        postedErrors = 0;
        pushToPhone();
        EXPECT_EQ(phone.titles(), QStringList{QStringLiteral("Milk")});
        EXPECT_EQ(syncingSeen, c.syncing);
        EXPECT_EQ(postedErrors, c.errors);
        // No retry is waiting: time passing brings nothing either.
        phone.sync.advance(clockScope.clock(), std::chrono::seconds(10));
        phone.settle();
        EXPECT_EQ(phone.titles(), QStringList{QStringLiteral("Milk")});
        phone.sync.faults().removeAllRules();
    }
}

} // namespace
