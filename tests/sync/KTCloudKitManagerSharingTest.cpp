// Sharing one reminder between two accounts on one embedded cloud server:
// accepting a share link, the shared step of a pass, leaving a share.
#include "sync/KTCloudKitManager.h"

#include "sync/KTCloudKitRecord.h"

#include "model/KTDataModelNotifications.h"
#include "model/KTDatabase.h"
#include "model/KTReminderKeys.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"

#include "platform/cloud/Share.h"
#include "platform/core/NotificationCenter.h"
#include "platform/notifications/RecordingBackend.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ReminderBuilder.h"
#include "tests/sync/support/SyncFixture.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

namespace K = KTReminderKey;
using platform::cloud::CloudErrorCode;
using platform::cloud::FaultInjector;
using platform::cloud::ParticipantPermission;
using platform::cloud::RecordID;
using platform::cloud::RecordPtr;
using platform::cloud::RecordZoneID;
using platform::cloud::Share;
using tests::ReminderBuilder;

// One device of one account, with its own store and service.
struct AccountDevice {
    // The server directory is shared between devices while the local files are not, so two devices
    // of one account keep separate stores even though their device names are equal.
    // TARN_TEST_RESOURCES must name the directory that holds the data model.
    AccountDevice(const QString& serverDirectory, const QString& account)
        : sync(serverDirectory, account, account + QStringLiteral("-laptop"),
               files.filePath(QStringLiteral("PrivateDB")))
        , database(std::make_unique<KTDatabase>(files.filePath(QStringLiteral("Quenlow.sqlite")),
                                                qEnvironmentVariable("TARN_TEST_RESOURCES") +
                                                    QStringLiteral("/Quenlow.momd")))
        , center(std::make_shared<platform::notifications::UserNotificationCenter>(
              std::make_unique<platform::notifications::RecordingBackend>(), std::nullopt))
        , reminders(std::make_unique<KTReminderManager>(*database, sync.sharedManager(), center))
    {
        // The manager gets plain pointers to the service and the store, so this waits until both
        // exist, and this struct remains their owner.
        sync.manager().attachStore(reminders.get(), database.get());
    }
    ~AccountDevice()
    {
        // The service goes first and the main queue is drained next, while the store and the sync
        // device still exist for work that was already queued.
        reminders.reset();
        tests::drainMainQueue();
    }

    KTCloudKitManager& manager() { return sync.manager(); }
    void pass()
    {
        manager().syncChangesFromCloudKit();
        settle();
    }
    void settle()
    {
        // Work passes between the sync device, the store and the main queue, and finishing one
        // piece can start another elsewhere, so the three are run in turn. Eight is a fixed number
        // of rounds, not a test for idleness: a longer chain of steps would need more.
        for (int round = 0; round < 8; ++round) {
            sync.runUntilIdle();
            database->fetchRemindersForPredicate(std::nullopt, {}, false);
            tests::drainMainQueue();
        }
        // The notification queue is awaited after the rounds, and the last drain takes up what it
        // may have left on the main queue.
        reminders->waitForNotificationQueue();
        tests::drainMainQueue();
    }
    std::shared_ptr<KTReminderObject> add(const QString& title)
    {
        // Callers run a pass before they share the reminder, since startSharing needs its record
        // on the server.
        auto reminder = ReminderBuilder().titled(title).build();
        reminders->saveReminder(reminder, false);
        settle();
        return reminder;
    }
    std::shared_ptr<KTReminderObject> only()
    {
        const auto all = reminders->fetchAllReminders();
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? nullptr : all.front();
    }
    // Edits a stored reminder as a screen does: stored with sync, a second later.
    void edit(const std::shared_ptr<KTReminderObject>& reminder, const QString& title, tests::ManualClockScope& clock)
    {
        // The second gives the edit a later time than the version the other account holds, so that
        // it is the newer one in a merge.
        clock.clock().advance(1000);
        reminder->setTitle(title);
        reminders->updateReminder(reminder, true, true);
        settle();
    }
    // Asks the shared database directly, without the manager, so it shows which shares the account
    // has joined on the server whatever the local store says.
    std::vector<RecordZoneID> sharedZones()
    {
        std::vector<RecordZoneID> zones;
        sync.container().sharedCloudDatabase()->fetchAllRecordZones(
            [&zones](const std::vector<RecordZoneID>& listed, const std::optional<platform::cloud::CloudError>&) {
                zones = listed;
            });
        // The callback writes into a local variable, so it must have run before the function
        // returns.
        settle();
        return zones;
    }

    // Declared first because the sync device and the store both open files in this directory; it
    // is therefore also removed last.
    QTemporaryDir files;
    tests::sync::SyncDevice sync;
    std::unique_ptr<KTDatabase> database;
    std::shared_ptr<platform::notifications::UserNotificationCenter> center;
    std::unique_ptr<KTReminderManager> reminders;
};

// The owner's side of a share, as the sharing screen makes it: the record
// and a new share saved together, then the link written into the reminder.
struct OwnerShare {
    RecordID shareID{QString()};
    QString url;
};

// Without recordLink the owner's record never names the link (the owner's
// device went away before writing it).
OwnerShare startSharing(AccountDevice& owner, const std::shared_ptr<KTReminderObject>& reminder,
                        ParticipantPermission permission, bool recordLink = true)
{
    OwnerShare result;
    // The reminder must have been uploaded already. Without a server record there is nothing to
    // share, and the result comes back with an empty link.
    const RecordPtr root = owner.sync.serverRecord(reminder->reminderID().value_or(QString()));
    EXPECT_TRUE(root);
    if (!root) {
        return result;
    }
    auto share = std::make_shared<Share>(*root);
    share->setPublicPermission(permission);
    // The record and its share go in one call, and the share is then picked out of the saved
    // records by its type, because the link is read from the share the server returned.
    owner.manager().saveRecords(
        {root, share}, {}, true, false, false,
        [&result](const std::vector<RecordPtr>& saved, const std::vector<RecordID>&) {
            for (const auto& record : saved) {
                if (const auto savedShare = std::dynamic_pointer_cast<Share>(record)) {
                    result.shareID = savedShare->recordID();
                    result.url = savedShare->url().value_or(QString());
                }
            }
        },
        nullptr);
    owner.settle();
    // No failure callback is passed, so an empty link is how a failed save shows itself here.
    EXPECT_FALSE(result.url.isEmpty());
    if (!recordLink) {
        return result;
    }
    // The reminder is read from the store again after the save has settled, so the link is added
    // to what is stored now and not to the caller's older object.
    auto stored = owner.reminders->fetchReminderWithReminderID(reminder->reminderID());
    stored->setShareURL(result.url);
    // ReadWrite stores true and ReadOnly stores false, so the reminder's flag follows the
    // permission given to the share.
    stored->setShareParticipantsCanEdit(permission == ParticipantPermission::ReadWrite);
    owner.reminders->updateReminder(stored, false, true);
    owner.settle();
    return result;
}

// Only the share record is deleted. The reminder's own record stays, which is why the owner keeps
// the reminder afterwards.
void stopSharing(AccountDevice& owner, const OwnerShare& share)
{
    bool stopped = false;
    owner.manager().saveRecords(
        {}, {share.shareID}, false, false, false,
        [&stopped](const std::vector<RecordPtr>&, const std::vector<RecordID>&) { stopped = true; }, nullptr);
    owner.settle();
    EXPECT_TRUE(stopped);
}

// What an acceptance reported: the notices' reminders, and each failure's error (or none).
struct AcceptOutcome {
    std::vector<std::shared_ptr<KTReminderObject>> accepted;
    std::vector<std::optional<KTCloudKitError>> failures;
};

class KTCloudKitManagerSharingTest : public ::testing::Test {
protected:
    KTCloudKitManagerSharingTest()
    {
        // The settings object is shared by the whole process, so the destructor has to switch it
        // off again for the tests that follow.
        KTSettingsObject::sharedSettings().setShouldUseCloudKit(true);
        // The notification centre is shared as well: this one observer hears acceptances on every
        // device of a test, and accept() ties them to a device by clearing the outcome first.
        _observation = platform::NotificationCenter::defaultCenter().addObserver(
            KTAcceptShareCompleteNotification, [this](const platform::Notification& notification) {
                if (const auto* reminder = notification.objectAs<std::shared_ptr<KTReminderObject>>()) {
                    _outcome.accepted.push_back(*reminder);
                }
            });
    }
    ~KTCloudKitManagerSharingTest() override { KTSettingsObject::sharedSettings().setShouldUseCloudKit(false); }

    // Clears the outcome, opens the link and settles, so the returned copy holds what this one
    // acceptance reported and nothing from an earlier one.
    AcceptOutcome accept(AccountDevice& device, const QString& url)
    {
        _outcome = {};
        device.manager().acceptShareWithURL(
            url, [this](const std::optional<KTCloudKitError>& error) { _outcome.failures.push_back(error); });
        device.settle();
        return _outcome;
    }

    // Alice's reminder, uploaded and shared with the permission; Bob has no
    // copy yet. Without recordLink her record never names the link.
    OwnerShare shareOneReminder(AccountDevice& alice, ParticipantPermission permission, bool recordLink = true)
    {
        // The device must hold no other reminder, since only() expects exactly one.
        alice.add(QStringLiteral("Buy milk"));
        alice.pass();
        return startSharing(alice, alice.only(), permission, recordLink);
    }

    tests::ManualClockScope clockScope{1'766'000'000'000};
    QTemporaryDir server;

private:
    // Declared before the registration, so the registration is destroyed first, while the outcome
    // its callback writes to still exists.
    AcceptOutcome _outcome;
    platform::Registration _observation;
};

// Follows one share through its whole life: accepted, edited from both sides, kept while the
// network is down, and removed once the server can confirm that sharing has ended.
TEST_F(KTCloudKitManagerSharingTest, TwoAccountsShareOneReminderUntilTheOwnerStops)
{
    AccountDevice alice(server.path(), QStringLiteral("alice"));
    AccountDevice bob(server.path(), QStringLiteral("bob"));
    const OwnerShare share = shareOneReminder(alice, ParticipantPermission::ReadWrite);
    bob.pass();

    // Bob opens the link: one copy, in Alice's zone, marked as on the server.
    const AcceptOutcome outcome = accept(bob, share.url);
    EXPECT_TRUE(outcome.failures.empty());
    ASSERT_EQ(outcome.accepted.size(), 1u);
    auto copy = bob.only();
    ASSERT_TRUE(copy && copy->sharedZoneID());
    const auto zone = RecordZoneID::unarchive(*copy->sharedZoneID());
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->ownerName(), QStringLiteral("alice"));
    // The zone has the same name as Bob's own private zone, so the owner's name is what tells the
    // two apart.
    EXPECT_EQ(zone->zoneName(), KTCloudKitManager::privateZoneName());
    EXPECT_EQ(copy->shareURL(), share.url);
    EXPECT_TRUE(copy->didPersistToiCloud());

    // Bob's passes neither upload it to his own zone nor lose its zone.
    bob.pass();
    // The second pass starts from what the first one stored, so a zone lost on rewriting the copy
    // would show here.
    bob.pass();
    // This lookup goes to Bob's own records, where a copy of a shared reminder must not appear.
    EXPECT_FALSE(bob.sync.serverRecord(copy->reminderID().value_or(QString())));
    copy = bob.only();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->sharedZoneID(), zone->archive());

    // Alice's edit reaches Bob, and with edit rights Bob's reaches Alice.
    alice.edit(alice.only(), QStringLiteral("Buy oat milk"), clockScope);
    bob.pass();
    copy = bob.only();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->title(), QStringLiteral("Buy oat milk"));
    // The edit is stored with sync and settled, so it goes up without a pass by Bob; Alice needs
    // one to fetch it.
    bob.edit(copy, QStringLiteral("Buy oat milk and bread"), clockScope);
    alice.pass();
    EXPECT_EQ(alice.only()->title(), QStringLiteral("Buy oat milk and bread"));

    // A network error during Bob's pass keeps his copy; once the server
    // answers it goes, since Alice stopped sharing.
    stopSharing(alice, share);
    bob.sync.faults().setNetworkDown(true);
    bob.pass();
    EXPECT_EQ(bob.reminders->fetchAllReminders().size(), 1u);
    bob.sync.faults().setNetworkDown(false);
    bob.pass();
    EXPECT_TRUE(bob.reminders->fetchAllReminders().empty());
    // The copy is gone on Bob's side only, as ending the share did not touch Alice's reminder.
    EXPECT_EQ(alice.reminders->fetchAllReminders().size(), 1u);
}

TEST_F(KTCloudKitManagerSharingTest, ACopyWhoseRecordIsGoneGoesButAPassingFailureKeepsIt)
{
    AccountDevice alice(server.path(), QStringLiteral("alice"));
    AccountDevice bob(server.path(), QStringLiteral("bob"));
    // Two shares in Alice's zone: when one stops, the zone stays Bob's to read.
    const OwnerShare kept = shareOneReminder(alice, ParticipantPermission::ReadOnly);
    auto second = alice.add(QStringLiteral("Call mum"));
    alice.pass();
    // Alice now has two reminders, so this one is passed in directly; shareOneReminder would fail
    // on its count of one.
    const OwnerShare stopped = startSharing(alice, second, ParticipantPermission::ReadOnly);
    accept(bob, kept.url);
    accept(bob, stopped.url);
    bob.pass();
    ASSERT_EQ(bob.reminders->fetchAllReminders().size(), 2u);
    stopSharing(alice, stopped);

    // Each error says that the server could not answer, not that the record is gone, so both
    // copies must survive it.
    const std::vector<std::pair<CloudErrorCode, std::size_t>> answers{
        {CloudErrorCode::NetworkFailure, 2u},
        {CloudErrorCode::ServiceUnavailable, 2u},
        {CloudErrorCode::RequestRateLimited, 2u},
    };
    for (const auto& [code, left] : answers) {
        SCOPED_TRACE(static_cast<int>(code));
        FaultInjector::Rule rule;
        rule.request = FaultInjector::Request::FetchRecords;
        // The fault is limited to the shared database, so Bob's private records can still be
        // fetched in the same pass.
        rule.scope = platform::cloud::DatabaseScope::Shared;
        rule.code = code;
        // Zero keeps the rule in force for the whole pass, so a second attempt within it cannot
        // get through.
        rule.times = 0;
        bob.sync.faults().addRule(rule);
        bob.pass();
        bob.sync.faults().removeAllRules();
        EXPECT_EQ(bob.reminders->fetchAllReminders().size(), left);
    }
    // With the rules gone the server can say that the record is no longer there. Only the copy of
    // the stopped share goes: two become one, and Buy milk remains.
    bob.pass();
    ASSERT_EQ(bob.reminders->fetchAllReminders().size(), 1u);
    EXPECT_EQ(bob.only()->title(), QStringLiteral("Buy milk"));
}

TEST_F(KTCloudKitManagerSharingTest, ACopyKeepsItsLinkWhenTheOwnersRecordNamesNoneAndStillGoesWithTheShare)
{
    AccountDevice alice(server.path(), QStringLiteral("alice"));
    AccountDevice bob(server.path(), QStringLiteral("bob"));
    const OwnerShare share = shareOneReminder(alice, ParticipantPermission::ReadOnly, false);
    accept(bob, share.url);

    // The owner's record, newer than Bob's copy, wins the merge but names no link.
    alice.edit(alice.only(), QStringLiteral("Buy oat milk"), clockScope);
    bob.pass();
    auto copy = bob.only();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->title(), QStringLiteral("Buy oat milk"));
    // The merge takes the newer title but must not let the missing link in the owner's record
    // clear the one Bob got when he accepted.
    EXPECT_EQ(copy->shareURL(), share.url);

    stopSharing(alice, share);
    bob.pass();
    EXPECT_TRUE(bob.reminders->fetchAllReminders().empty());
}

// The link the copy keeps is no difference from the owner's record: reading
// the zone again leaves the copy alone (no rewrite, no notifications
// scheduled again), and a real change of the owner's still comes through.
TEST_F(KTCloudKitManagerSharingTest, ACopyKeepingItsLinkIsNotRewrittenWhenItsZoneIsReadAgain)
{
    AccountDevice alice(server.path(), QStringLiteral("alice"));
    AccountDevice bob(server.path(), QStringLiteral("bob"));
    const OwnerShare share = shareOneReminder(alice, ParticipantPermission::ReadOnly, false);
    accept(bob, share.url);
    // Counts updates on the shared notification centre, so a change stored by Alice's device is
    // counted as well as one by Bob's.
    int rewrites = 0;
    const auto observation = platform::NotificationCenter::defaultCenter().addObserver(
        KTReminderObjectUpdatedNotification, [&rewrites](const platform::Notification&) { ++rewrites; });

    bob.pass();
    bob.pass();
    EXPECT_EQ(rewrites, 0);

    alice.edit(alice.only(), QStringLiteral("Buy oat milk"), clockScope);
    // Alice's own edit may have been counted just now, so the count starts again before Bob's
    // passes.
    rewrites = 0;
    bob.pass();
    bob.pass();
    // Two passes and one rewrite: the first brings the new title, and the second must find nothing
    // to change.
    EXPECT_EQ(rewrites, 1);
    const auto copy = bob.only();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->title(), QStringLiteral("Buy oat milk"));
    EXPECT_EQ(copy->shareURL(), share.url);
}

// Builds copies that know only their zone, then removes them by two separate routes: first because
// the record is gone from a zone that stays, then because the zone itself is gone.
TEST_F(KTCloudKitManagerSharingTest, ACopyStoredWithoutALinkStillGoesWithItsRecordAndItsZone)
{
    AccountDevice alice(server.path(), QStringLiteral("alice"));
    AccountDevice bobsPhone(server.path(), QStringLiteral("bob"));
    AccountDevice bobsLaptop(server.path(), QStringLiteral("bob"));
    // Two shares in Alice's zone whose records name no link.
    const auto kept = alice.add(QStringLiteral("Buy milk"));
    const auto gone = alice.add(QStringLiteral("Call mum"));
    alice.pass();
    const OwnerShare first = startSharing(alice, kept, ParticipantPermission::ReadOnly, false);
    const OwnerShare stopped = startSharing(alice, gone, ParticipantPermission::ReadOnly, false);
    // Accepting on the phone joins Bob's account to the shares; the laptop learns of them only
    // through its own pass.
    accept(bobsPhone, first.url);
    accept(bobsPhone, stopped.url);

    // The laptop's pass inserts both while their shares cannot be read: no link, only the zone.
    FaultInjector::Rule sharesUnreadable;
    // Fetching records by ID fails while reading the changes of a zone is a different request that
    // still works, so the reminders arrive but their shares do not.
    sharesUnreadable.request = FaultInjector::Request::FetchRecords;
    sharesUnreadable.scope = platform::cloud::DatabaseScope::Shared;
    sharesUnreadable.code = CloudErrorCode::InternalError;
    sharesUnreadable.times = 0;
    bobsLaptop.sync.faults().addRule(sharesUnreadable);
    bobsLaptop.pass();
    bobsLaptop.sync.faults().removeAllRules();
    const auto copies = bobsLaptop.reminders->fetchAllReminders();
    ASSERT_EQ(copies.size(), 2u);
    for (const auto& copy : copies) {
        EXPECT_FALSE(copy->shareURL());
        // The zone is the only thing that ties the copy to its share now, so both removals below
        // have to work from it.
        EXPECT_TRUE(copy->sharedZoneID());
    }

    // One share stops while the zone stays: the record track finds its record gone.
    stopSharing(alice, stopped);
    bobsLaptop.pass();
    ASSERT_EQ(bobsLaptop.reminders->fetchAllReminders().size(), 1u);
    EXPECT_EQ(bobsLaptop.only()->title(), QStringLiteral("Buy milk"));

    // The last share stops and the zone leaves Bob's shared database; the
    // records cannot be asked for, so only the deleted zone removes the copy.
    stopSharing(alice, first);
    // The copied rule keeps the request, the shared scope and the unlimited use; only the error
    // changes, to one that does not count as proof that a record is gone.
    FaultInjector::Rule recordsUnreachable = sharesUnreadable;
    recordsUnreachable.code = CloudErrorCode::NetworkFailure;
    bobsLaptop.sync.faults().addRule(recordsUnreachable);
    bobsLaptop.pass();
    bobsLaptop.sync.faults().removeAllRules();
    EXPECT_TRUE(bobsLaptop.reminders->fetchAllReminders().empty());
}

TEST_F(KTCloudKitManagerSharingTest, AcceptingTwiceStoresOneCopyAndAReadOnlyEditStaysLocal)
{
    AccountDevice alice(server.path(), QStringLiteral("alice"));
    AccountDevice bob(server.path(), QStringLiteral("bob"));
    const OwnerShare share = shareOneReminder(alice, ParticipantPermission::ReadOnly);

    EXPECT_EQ(accept(bob, share.url).accepted.size(), 1u);
    // The outcome is cleared for each acceptance, so the 1 below belongs to the second one alone.
    const AcceptOutcome again = accept(bob, share.url);
    EXPECT_TRUE(again.failures.empty());
    EXPECT_EQ(again.accepted.size(), 1u) << "a second acceptance is announced again";
    EXPECT_EQ(bob.reminders->fetchAllReminders().size(), 1u);

    auto copy = bob.only();
    bob.edit(copy, QStringLiteral("Mine now"), clockScope);
    bob.pass();
    alice.pass();
    // Both sides have made a pass since Bob's edit, so there was an opportunity for it to reach
    // Alice, and her title must still be the old one.
    EXPECT_EQ(alice.only()->title(), QStringLiteral("Buy milk"));
    EXPECT_EQ(bob.reminders->fetchAllReminders().size(), 1u);
}

TEST_F(KTCloudKitManagerSharingTest, EveryFailedAcceptanceCallsBackOnceAndStoresNothing)
{
    AccountDevice alice(server.path(), QStringLiteral("alice"));
    AccountDevice bob(server.path(), QStringLiteral("bob"));
    const OwnerShare share = shareOneReminder(alice, ParticipantPermission::ReadOnly);
    // Built once by a lambda called on the spot. It makes the fetch from the shared database fail,
    // the step that would read the reminder after the share is accepted.
    const auto rootLost = [] {
        FaultInjector::Rule rule;
        rule.request = FaultInjector::Request::FetchRecords;
        rule.scope = platform::cloud::DatabaseScope::Shared;
        rule.code = CloudErrorCode::InternalError;
        return rule;
    }();
    struct Case {
        const char* name;
        bool owner;
        bool offline;
        QString url;
        std::optional<FaultInjector::Rule> fault;
        // Whether the failure carries an error (offline carries none).
        bool withError;
    };
    const std::vector<Case> cases{
        {"offline", false, true, share.url, std::nullopt, false},
        {"the owner's own share", true, false, share.url, std::nullopt, true},
        {"an unknown link", false, false, share.url + QStringLiteral("x"), std::nullopt, true},
        {"not a share link", false, false, QStringLiteral("tarn://Buy%20milk"), std::nullopt, true},
        {"the root record cannot be read", false, false, share.url, rootLost, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        AccountDevice& device = test.owner ? alice : bob;
        // Alice starts with one reminder and Bob with none, so each device is compared with its
        // own earlier count and not with zero.
        const std::size_t before = device.reminders->fetchAllReminders().size();
        device.sync.faults().setNetworkDown(test.offline);
        if (test.fault) {
            device.sync.faults().addRule(*test.fault);
        }
        const AcceptOutcome outcome = accept(device, test.url);
        device.sync.faults().setNetworkDown(false);
        device.sync.faults().removeAllRules();
        // This has to be an ASSERT, because the next line reads the first element.
        ASSERT_EQ(outcome.failures.size(), 1u);
        EXPECT_EQ(outcome.failures.front().has_value(), test.withError);
        EXPECT_TRUE(outcome.accepted.empty());
        EXPECT_EQ(device.reminders->fetchAllReminders().size(), before);
    }
}

TEST_F(KTCloudKitManagerSharingTest, MetadataWithoutAShareFailsInsteadOfAccepting)
{
    AccountDevice bob(server.path(), QStringLiteral("bob"));
    // Connecting first rules out missing access as the cause. That failure would carry no error,
    // while this one must carry one.
    bob.sync.connect();
    std::vector<std::optional<KTCloudKitError>> failures;
    bob.manager().acceptShareWithMetadata(platform::cloud::ShareMetadata{},
                                          [&failures](const auto& error) { failures.push_back(error); });
    bob.settle();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures.front().has_value());
    EXPECT_TRUE(bob.reminders->fetchAllReminders().empty());
}

// The laptop never opens the link; it has to find the shared zone in its pass and rebuild the zone
// and the link from what the server holds.
TEST_F(KTCloudKitManagerSharingTest, AShareAcceptedOnAnotherDeviceIsInsertedByThePassWithItsZoneAndLink)
{
    AccountDevice alice(server.path(), QStringLiteral("alice"));
    AccountDevice bobsPhone(server.path(), QStringLiteral("bob"));
    AccountDevice bobsLaptop(server.path(), QStringLiteral("bob"));
    const OwnerShare share = shareOneReminder(alice, ParticipantPermission::ReadOnly);
    ASSERT_EQ(accept(bobsPhone, share.url).accepted.size(), 1u);

    bobsLaptop.pass();
    const auto copy = bobsLaptop.only();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->title(), QStringLiteral("Buy milk"));
    EXPECT_EQ(copy->shareURL(), share.url);
    EXPECT_TRUE(copy->didPersistToiCloud());
    ASSERT_TRUE(copy->sharedZoneID());
    EXPECT_EQ(RecordZoneID::unarchive(*copy->sharedZoneID())->ownerName(), QStringLiteral("alice"));
    // Reading the same share again must find the copy already stored and not insert a second one.
    bobsLaptop.pass();
    EXPECT_EQ(bobsLaptop.reminders->fetchAllReminders().size(), 1u);
}

TEST_F(KTCloudKitManagerSharingTest, TheSharedTokenIsKeptBackUntilTheZoneChangesAreApplied)
{
    AccountDevice alice(server.path(), QStringLiteral("alice"));
    AccountDevice bob(server.path(), QStringLiteral("bob"));
    const OwnerShare share = shareOneReminder(alice, ParticipantPermission::ReadOnly);
    accept(bob, share.url);
    bob.pass();
    const auto tokenBefore = bob.sync.defaults().onGetSharedDBToken();
    // Without a token here, the comparison after the failed pass could succeed by comparing two
    // empty values.
    ASSERT_TRUE(tokenBefore);

    // Alice's edit is announced, but reading Bob's shared zone fails.
    alice.edit(alice.only(), QStringLiteral("Buy oat milk"), clockScope);
    FaultInjector::Rule broken;
    // Only the reading of the zone's contents fails; the step before it, which learns that the
    // zone has changed, still succeeds and has a newer token to offer.
    broken.request = FaultInjector::Request::FetchRecordZoneChanges;
    broken.scope = platform::cloud::DatabaseScope::Shared;
    broken.code = CloudErrorCode::InternalError;
    bob.sync.faults().addRule(broken);
    bob.pass();
    // Had the newer token been stored, the next pass would ask only for changes after the edit,
    // and Bob would not receive the new title.
    EXPECT_EQ(bob.sync.defaults().onGetSharedDBToken(), tokenBefore);

    // The next pass reads the zone again from the kept token, and the edit arrives.
    bob.pass();
    EXPECT_EQ(bob.only()->title(), QStringLiteral("Buy oat milk"));
    EXPECT_NE(bob.sync.defaults().onGetSharedDBToken(), tokenBefore);
}

TEST_F(KTCloudKitManagerSharingTest, DeletingASharedCopyLeavesTheShareAndATombstoneWaitsForTheNetwork)
{
    AccountDevice alice(server.path(), QStringLiteral("alice"));
    AccountDevice bob(server.path(), QStringLiteral("bob"));
    const OwnerShare share = shareOneReminder(alice, ParticipantPermission::ReadWrite);
    accept(bob, share.url);
    // Makes sure that the share is really joined, or the empty list at the end would prove
    // nothing.
    ASSERT_EQ(bob.sharedZones().size(), 1u);

    // Deleted without network: a tombstone, and the share is still joined.
    bob.sync.faults().setNetworkDown(true);
    bob.reminders->deleteReminder(bob.only(), true);
    bob.settle();
    // The network returns before the checks, because listing the shared zones has to ask the
    // server.
    bob.sync.faults().setNetworkDown(false);
    // The tombstone keeps the deletion on record until a pass can carry it out on the server.
    ASSERT_EQ(bob.reminders->fetchAllRemindersToDelete().size(), 1u);
    ASSERT_EQ(bob.sharedZones().size(), 1u);

    // The next pass leaves the share; the reminder stays Alice's and does not come back.
    bob.pass();
    EXPECT_TRUE(bob.reminders->fetchAllReminders().empty());
    EXPECT_TRUE(bob.sharedZones().empty());
    // Leaving a share ends only Bob's part in it, even though he had edit rights; Alice's record
    // must still be there.
    EXPECT_TRUE(alice.sync.serverRecord(alice.only()->reminderID().value_or(QString())));
    bob.pass();
    EXPECT_TRUE(bob.reminders->fetchAllReminders().empty());
}

// Joins, leaves and cleans up once for each case, with the share named either by its ID or only by
// the link in the reminder.
TEST_F(KTCloudKitManagerSharingTest, LeavingByTheShareOrByItsLinkCallsBackOnce)
{
    AccountDevice alice(server.path(), QStringLiteral("alice"));
    AccountDevice bob(server.path(), QStringLiteral("bob"));
    const OwnerShare share = shareOneReminder(alice, ParticipantPermission::ReadOnly);
    // When byShareID is false no ID is passed, and the share has to be found through the
    // reminder's link; linkKnown says whether that link is the real one.
    struct Case {
        const char* name;
        bool byShareID;
        bool linkKnown;
        int successes;
        int failures;
    };
    const std::vector<Case> cases{
        {"by the share's identifier", true, true, 1, 0},
        {"by the reminder's link", false, true, 1, 0},
        {"by a link that leads nowhere", false, false, 0, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The case before it left the share and removed the copy, so it has to be accepted again
        // before it can be left again.
        accept(bob, share.url);
        ASSERT_EQ(bob.sharedZones().size(), 1u);
        auto copy = bob.only();
        ASSERT_TRUE(copy);
        if (!test.linkKnown) {
            // The link is changed only in this object and not stored, which is enough because the
            // object itself is handed to the call.
            copy->setShareURL(share.url + QStringLiteral("x"));
        }
        int successes = 0;
        int failures = 0;
        // The share as Bob's shared database names it, in Alice's zone.
        const RecordID shareID(share.shareID.recordName(), *RecordZoneID::unarchive(*copy->sharedZoneID()));
        bob.manager().leaveCKShareForReminder(
            copy, test.byShareID ? std::optional<RecordID>(shareID) : std::nullopt, [&successes] { ++successes; },
            [&failures](const auto&) { ++failures; });
        bob.settle();
        EXPECT_EQ(successes, test.successes);
        EXPECT_EQ(failures, test.failures);
        // The shared zone must be gone exactly when success was reported; after the failed attempt
        // Bob is still joined.
        EXPECT_EQ(bob.sharedZones().empty(), test.successes == 1);
        // The caller removes the copy; the next case joins afresh.
        bob.reminders->deleteReminder(copy, false);
        bob.settle();
    }
}

} // namespace
