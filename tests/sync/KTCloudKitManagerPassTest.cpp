/*
 * Runs whole sync passes between simulated devices that share one server directory, and checks
 * what each device and the server hold afterwards. A test changes reminders on one device, lets a
 * pass carry them to the server, then lets the other device's pass fetch them, so the order of the
 * pass() calls is the scenario itself. Injected faults and a manual clock produce delays,
 * time-outs, lost networks and expired tokens without real waiting. The names of the notifications
 * that end a pass are collected to show how it ended.
 */
#include "sync/KTCloudKitManager.h"

#include "sync/KTCloudKitRecord.h"

#include "model/KTDatabase.h"
#include "model/KTReminderKeys.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ReminderBuilder.h"
#include "tests/sync/support/StoreDevice.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

namespace {

namespace K = KTReminderKey;
using platform::cloud::CloudErrorCode;
using platform::cloud::FaultInjector;
using tests::ReminderBuilder;

using tests::sync::StoreDevice;

// Switches CloudKit on for the length of a test and records, in order, the name of each finish,
// time-out, unreachable or fatal notification. Devices are locals of the test body, so they are
// gone before the clock, the server directory and the list of notices they work with.
class KTCloudKitManagerPassTest : public ::testing::Test {
protected:
    KTCloudKitManagerPassTest()
    {
        KTSettingsObject::sharedSettings().setShouldUseCloudKit(true);
        for (const auto* name : {&KTiCloudSyncFinishedNotification, &KTiCloudSyncTimeoutErrorNotification,
                                 &KTiCloudSyncUnreachableErrorNotification, &KTiCloudSyncFatalErrorNotification}) {
            _observations.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                *name, [this](const platform::Notification& notification) { notices << notification.name(); }));
        }
    }
    // The settings object is shared by the whole process, so the switch is put back for the tests
    // that follow.
    ~KTCloudKitManagerPassTest() override { KTSettingsObject::sharedSettings().setShouldUseCloudKit(false); }

    tests::ManualClockScope clockScope{1'766'000'000'000};
    QTemporaryDir server;
    QStringList notices;

    // "One" on both devices and the server, "Only on the phone" on the phone
    // and the server.
    static void shareOneAndAddOneOnThePhone(StoreDevice& laptop, StoreDevice& phone)
    {
        // The laptop makes no second pass, so it never learns of the phone's own reminder. That
        // leaves the phone as the only device able to restore it once the zone is deleted.
        laptop.add(QStringLiteral("One"));
        laptop.pass();
        phone.pass();
        phone.add(QStringLiteral("Only on the phone"));
        phone.pass();
    }

private:
    // Declared last and so destroyed first: the registrations go before notices, which their
    // callbacks append to.
    std::vector<platform::Registration> _observations;
};

TEST_F(KTCloudKitManagerPassTest, AReminderAddedOnOneDeviceReachesTheOtherAndADeletionFollows)
{
    StoreDevice laptop(server.path(), QStringLiteral("laptop"));
    StoreDevice phone(server.path(), QStringLiteral("phone"));
    laptop.add(QStringLiteral("Buy milk"));
    laptop.pass();
    EXPECT_EQ(notices, QStringList{KTiCloudSyncFinishedNotification});
    EXPECT_FALSE(laptop.sync.manager().isSyncing());

    phone.pass();
    ASSERT_EQ(phone.titles(), QStringList{QStringLiteral("Buy milk")});
    const auto onPhone = phone.reminders->fetchAllReminders().front();
    // A fetched reminder must count as already on the server with nothing to send, or the phone
    // would take it for a change of its own.
    EXPECT_TRUE(onPhone->didPersistToiCloud());
    EXPECT_FALSE(onPhone->hasLocalChanges());

    // An edit on the phone that could not reach the server is pushed by its next pass.
    clockScope.clock().advance(1000);
    phone.sync.faults().setNetworkDown(true);
    onPhone->setTitle(QStringLiteral("Buy oat milk"));
    phone.reminders->updateReminder(onPhone, true, true);
    // Lets the attempt fail while the network is still down. Without this the upload could go out
    // once the network is back, and the pass would have nothing left to prove.
    phone.settle();
    phone.sync.faults().setNetworkDown(false);
    phone.pass();
    laptop.pass();
    EXPECT_EQ(laptop.titles(), QStringList{QStringLiteral("Buy oat milk")});

    // A deletion made without network leaves a tombstone that the next pass sends.
    laptop.sync.faults().setNetworkDown(true);
    laptop.reminders->deleteReminder(laptop.reminders->fetchAllReminders().front(), true);
    laptop.settle();
    laptop.sync.faults().setNetworkDown(false);
    laptop.pass();
    // The tombstone has to go once the server has taken the deletion, or it would be sent again.
    EXPECT_TRUE(laptop.reminders->fetchAllRemindersToDelete().empty());
    EXPECT_TRUE(laptop.titles().isEmpty());
    phone.pass();
    EXPECT_TRUE(phone.titles().isEmpty());
}

// On the test's clock the first fetch is due at 90 s, but its pass has timed out by 61 s. The
// second pass starts at 61 s with an answer due at 101 s. Advancing 30 s reaches 91 s, where the
// first answer arrives during the second pass; 15 s more reaches 106 s, where the second has
// finished. That pass runs for 45 s at most, too short to time out itself.
TEST_F(KTCloudKitManagerPassTest, ALateCallbackAfterTheTimeOutLeavesTheNextPassAlone)
{
    StoreDevice laptop(server.path(), QStringLiteral("laptop"));
    laptop.add(QStringLiteral("One"));
    // The first pass's change fetch answers only after its time-out.
    FaultInjector::Rule rule;
    rule.request = FaultInjector::Request::FetchDatabaseChanges;
    rule.fault = FaultInjector::Fault::Delay;
    rule.delay = std::chrono::milliseconds(90'000);
    laptop.sync.faults().addRule(rule);
    laptop.pass();
    laptop.sync.advance(clockScope.clock(), std::chrono::milliseconds(61'000));
    laptop.settle();
    EXPECT_EQ(notices, QStringList{KTiCloudSyncTimeoutErrorNotification});
    EXPECT_FALSE(laptop.sync.manager().isSyncing());

    // A second pass starts; the first one's late answer arrives while it runs.
    FaultInjector::Rule slow = rule;
    slow.delay = std::chrono::milliseconds(40'000);
    laptop.sync.faults().addRule(slow);
    // From here on the notices belong to the second pass alone.
    notices.clear();
    laptop.pass();
    EXPECT_TRUE(laptop.sync.manager().isSyncing());
    laptop.sync.advance(clockScope.clock(), std::chrono::milliseconds(30'000));
    laptop.settle();
    EXPECT_TRUE(laptop.sync.manager().isSyncing()) << "the late answer ended the running pass";
    EXPECT_TRUE(notices.isEmpty());

    laptop.sync.advance(clockScope.clock(), std::chrono::milliseconds(15'000));
    laptop.settle();
    EXPECT_EQ(notices, QStringList{KTiCloudSyncFinishedNotification});
    EXPECT_FALSE(laptop.sync.manager().isSyncing());
    // The reminder survives the time-out: the second pass sends what the first could not.
    EXPECT_TRUE(laptop.reminders->fetchAllRemindersNotSentToServer().empty());
}

// A pass logs each step's time once, in order, in seconds since it began:
// the change fetch answers after 2 s, the zone's records after 3 s more.
TEST_F(KTCloudKitManagerPassTest, APassLogsTheTimeOfEachStepOnceInOrder)
{
    StoreDevice laptop(server.path(), QStringLiteral("laptop"));
    laptop.add(QStringLiteral("Buy milk"));
    for (const auto& [request, delay] : {std::pair{FaultInjector::Request::FetchDatabaseChanges, 2'000},
                                         std::pair{FaultInjector::Request::FetchRecordZoneChanges, 3'000}}) {
        FaultInjector::Rule rule;
        rule.request = request;
        rule.fault = FaultInjector::Fault::Delay;
        rule.delay = std::chrono::milliseconds(delay);
        laptop.sync.faults().addRule(rule);
    }
    // Started after the reminder is added, so that only messages of the pass are looked at.
    const platform::Log::Capture log;
    laptop.pass();
    // The clock moves in two steps because the zone's records are requested only once the change
    // fetch has answered. The second delay therefore runs from 2 s, not from 0.
    laptop.sync.advance(clockScope.clock(), std::chrono::milliseconds(2'000));
    laptop.settle();
    laptop.sync.advance(clockScope.clock(), std::chrono::milliseconds(3'000));
    laptop.settle();
    ASSERT_EQ(notices, QStringList{KTiCloudSyncFinishedNotification});

    const QStringList steps{QStringLiteral("Fetch remote changes started after %f seconds"),
                            QStringLiteral("Finished fetching Zone changes after %f seconds"),
                            QStringLiteral("Finished fetch record changes after %f seconds"),
                            QStringLiteral("Fetch remote changes finished after %f seconds"),
                            QStringLiteral("Syncing took %f seconds")};
    const QRegularExpression seconds(QStringLiteral("[0-9]+\\.[0-9]+"));
    QStringList logged;
    for (const QString& message : log.messages()) {
        // Puts %f in place of the number, so "Syncing took 5.000000 seconds" matches its template
        // whatever the time. Other messages are dropped, but a step logged twice stays in the list
        // twice and fails the comparison. The replacement works on a copy, as the original text is
        // what gets compared.
        if (steps.contains(QString(message).replace(seconds, QStringLiteral("%f")))) {
            logged << message;
        }
    }
    // Times count from the start of the pass, not from the previous step: 0, then 2, then 2 + 3 =
    // 5.
    const QStringList expected{QStringLiteral("Fetch remote changes started after 0.000000 seconds"),
                               QStringLiteral("Finished fetching Zone changes after 2.000000 seconds"),
                               QStringLiteral("Finished fetch record changes after 5.000000 seconds"),
                               QStringLiteral("Fetch remote changes finished after 5.000000 seconds"),
                               QStringLiteral("Syncing took 5.000000 seconds")};
    EXPECT_EQ(logged, expected);
}

TEST_F(KTCloudKitManagerPassTest, RequestsDuringAPassAreCoalescedIntoOneMorePass)
{
    StoreDevice laptop(server.path(), QStringLiteral("laptop"));
    // The first call starts a pass. The other two arrive while it runs and are merged into a
    // single follow-up, which gives two finished notifications rather than three or one.
    laptop.sync.manager().syncChangesFromCloudKit();
    laptop.sync.manager().syncChangesFromCloudKit();
    laptop.sync.manager().syncChangesFromCloudKit();
    laptop.settle();
    EXPECT_EQ(notices.count(KTiCloudSyncFinishedNotification), 2);
    EXPECT_FALSE(laptop.sync.manager().isSyncing());
}

TEST_F(KTCloudKitManagerPassTest, APassReadingOnFromItsTokensLooksUpNoRecord)
{
    StoreDevice laptop(server.path(), QStringLiteral("laptop"));
    StoreDevice phone(server.path(), QStringLiteral("phone"));
    for (const auto* title : {"One", "Two", "Three"}) {
        laptop.add(QString::fromLatin1(title));
    }
    laptop.pass();
    phone.pass();
    phone.reminders->deleteReminder(phone.reminders->fetchAllReminders().front(), true);
    // The deletion has to be on the server before the laptop looks for changes.
    phone.settle();

    // The changes since the tokens name the deletion; every record need not be asked for.
    FaultInjector::Rule lookup;
    // This rule serves as a tripwire: a pass that fetched records by name would use it up.
    lookup.request = FaultInjector::Request::FetchRecords;
    laptop.sync.faults().addRule(lookup);
    laptop.pass();
    EXPECT_EQ(laptop.titles().size(), 2);
    // A second pass, with nothing new to read, must do without a lookup as well.
    laptop.pass();
    // Taking the rule succeeds only if it is still there, that is, if neither pass made such a
    // request.
    EXPECT_TRUE(laptop.sync.faults().take({FaultInjector::Request::FetchRecords, std::nullopt, {}, {}, false}))
        << "a pass looked up records";
}

TEST_F(KTCloudKitManagerPassTest, AZoneDeletedOnTheServerIsRecreatedWithEveryReminderAndNothingDeletedLocally)
{
    StoreDevice laptop(server.path(), QStringLiteral("laptop"));
    laptop.add(QStringLiteral("One"));
    laptop.add(QStringLiteral("Two"));
    laptop.pass();
    // Makes sure both reminders count as sent beforehand. After the zone is lost that mark no
    // longer holds, and the pass has to upload them all the same.
    ASSERT_TRUE(laptop.reminders->fetchAllRemindersNotSentToServer().empty());

    laptop.sync.deleteZoneOnServer(KTCloudKitManager::privateZoneName());
    notices.clear();
    laptop.pass();

    EXPECT_EQ(laptop.titles(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    EXPECT_TRUE(laptop.reminders->fetchAllRemindersNotSentToServer().empty());
    for (const auto& reminder : laptop.reminders->fetchAllReminders()) {
        // Asks the server itself, since the local marks alone could claim an upload that never
        // happened.
        EXPECT_TRUE(laptop.sync.serverRecord(reminder->reminderID().value_or(QString())))
            << reminder->title()->toStdString();
    }
    // A device with an empty store can get the titles only from the server, which confirms that
    // the new zone is complete.
    StoreDevice phone(server.path(), QStringLiteral("phone"));
    phone.pass();
    EXPECT_EQ(phone.titles(), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
}

TEST_F(KTCloudKitManagerPassTest, AZoneDeletedWhileTheTokensExpiredIsStillFoundGoneAndRecreated)
{
    StoreDevice laptop(server.path(), QStringLiteral("laptop"));
    laptop.add(QStringLiteral("One"));
    laptop.pass();
    // Read from the beginning, the server's changes report no deletion: the
    // zone is only missing from them.
    laptop.sync.deleteZoneOnServer(KTCloudKitManager::privateZoneName());
    // Expiring the tokens after the deletion forces the next pass to read from the beginning, so
    // it cannot rely on being told that the zone was deleted.
    laptop.sync.expireChangeTokensOnServer();
    laptop.pass();

    const auto reminders = laptop.reminders->fetchAllReminders();
    // Stops the test here if the reminder was deleted locally, as front() on an empty list is
    // undefined.
    ASSERT_EQ(reminders.size(), 1u);
    EXPECT_TRUE(laptop.sync.serverRecord(*reminders.front()->reminderID()));
    EXPECT_TRUE(laptop.reminders->fetchAllRemindersNotSentToServer().empty());
}

TEST_F(KTCloudKitManagerPassTest, AZoneTheOtherDeviceRecreatedFirstLosesNothingHere)
{
    StoreDevice laptop(server.path(), QStringLiteral("laptop"));
    StoreDevice phone(server.path(), QStringLiteral("phone"));
    shareOneAndAddOneOnThePhone(laptop, phone);

    // The laptop finds the zone gone first and fills it again with what it
    // holds; the phone then sees the zone only as there again, changed.
    laptop.sync.deleteZoneOnServer(KTCloudKitManager::privateZoneName());
    // The new zone now holds "One" only. The phone's pass must not read the absence of its own
    // reminder as a deletion, but upload it again; the laptop's last pass then fetches it.
    laptop.pass();
    phone.pass();
    laptop.pass();

    const QStringList both{QStringLiteral("One"), QStringLiteral("Only on the phone")};
    EXPECT_EQ(phone.titles(), both);
    EXPECT_EQ(laptop.titles(), both);
    for (const auto& reminder : phone.reminders->fetchAllReminders()) {
        EXPECT_TRUE(phone.sync.serverRecord(reminder->reminderID().value_or(QString())))
            << reminder->title()->toStdString();
    }
}

TEST_F(KTCloudKitManagerPassTest, AZoneRecreatedAfterAnExpiredTokenWasReadWithTheSwitchOffLosesNothing)
{
    StoreDevice laptop(server.path(), QStringLiteral("laptop"));
    StoreDevice phone(server.path(), QStringLiteral("phone"));
    shareOneAndAddOneOnThePhone(laptop, phone);

    // The phone reads its expired token's changes again without keeping a
    // new one; meanwhile the zone goes and the laptop fills it again.
    laptop.sync.expireChangeTokensOnServer();
    // With the switch off, the phone's pass must not use up the knowledge that its token expired.
    // Otherwise the next pass would meet the refilled zone unprepared and could take the missing
    // reminder for one deleted elsewhere.
    phone.sync.setCloudKitOn(false);
    phone.pass();
    laptop.sync.deleteZoneOnServer(KTCloudKitManager::privateZoneName());
    laptop.pass();
    phone.sync.setCloudKitOn(true);
    phone.pass();
    laptop.pass();

    const QStringList both{QStringLiteral("One"), QStringLiteral("Only on the phone")};
    EXPECT_EQ(phone.titles(), both);
    EXPECT_EQ(laptop.titles(), both);
}

// The counterpart of the tests with a recreated zone: here the zone is the same one, so a reminder
// missing from the full read really was deleted and has to go locally too. A change to how missing
// records are treated must satisfy both sides.
TEST_F(KTCloudKitManagerPassTest, AnExpiredTokenRefetchesAndFindsWhatWasDeletedElsewhere)
{
    StoreDevice laptop(server.path(), QStringLiteral("laptop"));
    StoreDevice phone(server.path(), QStringLiteral("phone"));
    laptop.add(QStringLiteral("Done"));
    laptop.add(QStringLiteral("Kept"));
    laptop.pass();
    phone.pass();
    ASSERT_EQ(phone.titles().size(), 2);

    // The phone deletes one, and the laptop's tokens expire before it looks.
    for (const auto& reminder : phone.reminders->fetchAllReminders()) {
        // Picked by title, so the test does not depend on the order in which reminders are
        // fetched.
        if (reminder->title() == QStringLiteral("Done")) {
            phone.reminders->deleteReminder(reminder, true);
        }
    }
    phone.settle();
    FaultInjector::Rule rule;
    // The fault hits the fetch of the zone's records, so the expiry shows up in the middle of a
    // pass.
    rule.request = FaultInjector::Request::FetchRecordZoneChanges;
    rule.fault = FaultInjector::Fault::TokenExpired;
    laptop.sync.faults().addRule(rule);
    laptop.pass();
    EXPECT_EQ(laptop.titles(), QStringList{QStringLiteral("Kept")});
}

TEST_F(KTCloudKitManagerPassTest, AnUploadsAnswerMarksOnlyWhatItSentAndKeepsAnEditMadeMeanwhile)
{
    StoreDevice laptop(server.path(), QStringLiteral("laptop"));
    // This pass is over before the reminder exists, so the upload in question comes from saving it
    // and not from a pass.
    laptop.pass();
    // Given a new reminder stored with sync, whose upload has not been answered yet.
    auto reminder = ReminderBuilder().titled(QStringLiteral("Draft")).build();
    laptop.reminders->saveReminder(reminder, true);
    // The result of the fetch is not used. Together with draining the main queue it moves the save
    // along; settle() is held back until the edit is stored, because it would let the answer in.
    laptop.database->fetchRemindersForPredicate(std::nullopt, {}, false);
    tests::drainMainQueue();
    // When another screen's copy is edited before the answer arrives.
    clockScope.clock().advance(1000);
    auto copy = laptop.reminders->fetchReminderWithReminderID(reminder->reminderID());
    ASSERT_TRUE(copy);
    copy->setTitle(QStringLiteral("Final"));
    laptop.reminders->updateReminder(copy, true, false);
    laptop.database->fetchRemindersForPredicate(std::nullopt, {}, false);
    laptop.settle();

    // Then the edit stands, and is not taken for uploaded.
    auto stored = laptop.reminders->fetchReminderWithReminderID(reminder->reminderID());
    // The answer concerns "Draft". It may neither put the old title back nor mark the newer one as
    // persisted.
    EXPECT_EQ(stored->title(), QStringLiteral("Final"));
    EXPECT_FALSE(stored->didPersistToiCloud());
    laptop.pass();
    // Shows why the mark matters: because the edit still counted as unsent, the next pass uploads
    // it.
    EXPECT_EQ(laptop.sync.serverRecord(*reminder->reminderID())->stringForKey(K::title), QStringLiteral("Final"));
}

} // namespace
