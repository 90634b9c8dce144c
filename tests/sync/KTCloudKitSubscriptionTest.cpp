/*
 * Checks how a device keeps its server subscriptions in line with its state, and that a push leads
 * to a changed reminder in the store. The private database should hold one query subscription
 * while syncing is on, and the shared database one subscription while some reminder is shared. The
 * ID of each is also kept in the device's defaults, so the tests compare the server's list with
 * the stored value. Requests finish while the device's queue is run, so each step is followed by
 * runUntilIdle, settle or a pass before its result is read.
 */
#include "sync/KTCloudKitManager.h"
#include "sync/KTCloudKitSubscriptionManager.h"

#include "service/KTSettingsObject.h"

#include "platform/cloud/Query.h"
#include "tests/support/ManualClockScope.h"
#include "tests/support/ReminderBuilder.h"
#include "tests/sync/support/StoreDevice.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <thread>

namespace {

using platform::cloud::CloudError;
using platform::cloud::CloudNotification;
using platform::cloud::Database;
using platform::cloud::Subscription;
using tests::sync::StoreDevice;

// A pass registers its subscription with these three flags combined; one that lacks a flag would
// miss that kind of change.
constexpr std::int64_t kAllChanges =
    Subscription::FiresOnRecordCreation | Subscription::FiresOnRecordUpdate | Subscription::FiresOnRecordDeletion;

class KTCloudKitSubscriptionTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so laptop already exists when the setting is turned
    // on. In the destructor the setting is turned off while laptop is still alive.
    KTCloudKitSubscriptionTest() { KTSettingsObject::sharedSettings().setShouldUseCloudKit(true); }
    ~KTCloudKitSubscriptionTest() override { KTSettingsObject::sharedSettings().setShouldUseCloudKit(false); }

    std::vector<Subscription> onServer(Database& database) { return onServer(database, laptop); }
    // The device passed in must be the one that owns the database, because its queue is run to
    // complete the fetch.
    std::vector<Subscription> onServer(Database& database, StoreDevice& device)
    {
        std::vector<Subscription> found;
        database.fetchAllSubscriptions(
            [&](const std::vector<Subscription>& subscriptions, const std::optional<CloudError>& error) {
                EXPECT_FALSE(error);
                found = subscriptions;
            });
        // The callback writes to the local found by reference, so the request has to be completed
        // before this function returns.
        device.sync.runUntilIdle();
        return found;
    }
    std::vector<Subscription> privateSubscriptions()
    {
        return onServer(*laptop.sync.container().privateCloudDatabase());
    }
    std::vector<Subscription> sharedSubscriptions() { return onServer(*laptop.sync.container().sharedCloudDatabase()); }
    void saveDirectly(const Subscription& subscription)
    {
        // Goes straight to the database and past the manager, so the device's defaults hold no ID
        // for what is saved here.
        laptop.sync.container().privateCloudDatabase()->saveSubscription(
            subscription, [](const auto&, const std::optional<CloudError>& error) { EXPECT_FALSE(error); });
        laptop.sync.runUntilIdle();
    }

    tests::ManualClockScope clockScope{1'766'000'000'000};
    QTemporaryDir server;
    // Declared after server because it is built from that directory's path.
    StoreDevice laptop{server.path(), QStringLiteral("laptop")};
};

TEST_F(KTCloudKitSubscriptionTest, AFullPassRegistersOneQuerySubscriptionAndKeepsItAfterwards)
{
    laptop.pass();
    auto subscriptions = privateSubscriptions();
    ASSERT_EQ(subscriptions.size(), 1u);
    // Kept as a copy because subscriptions is assigned again after the second pass, while the
    // first ID is still needed for comparison.
    const Subscription query = subscriptions.front();
    EXPECT_EQ(query.kind, Subscription::Kind::Query);
    EXPECT_EQ(query.recordType, QStringLiteral("Reminder"));
    EXPECT_EQ(query.predicateFormat, platform::cloud::Query::truePredicate());
    EXPECT_EQ(query.options, kAllChanges);
    EXPECT_EQ(query.desiredKeys, (QStringList{QStringLiteral("reminderID"), QStringLiteral("modified_date")}));
    EXPECT_TRUE(query.shouldSendContentAvailable);
    EXPECT_EQ(laptop.sync.defaults().onGetiCloudNotificationID(), query.subscriptionID);

    // The next pass meets its own subscription as a duplicate and keeps it.
    laptop.pass();
    subscriptions = privateSubscriptions();
    ASSERT_EQ(subscriptions.size(), 1u);
    EXPECT_EQ(subscriptions.front().subscriptionID, query.subscriptionID);
    EXPECT_EQ(laptop.sync.defaults().onGetiCloudNotificationID(), query.subscriptionID);
    // No reminder is shared: the shared database has none.
    EXPECT_TRUE(sharedSubscriptions().empty());
}

TEST_F(KTCloudKitSubscriptionTest, SeveralSubscriptionsOnTheServerAreReplacedByOne)
{
    // The first of the three has the type, predicate and options that a pass would register
    // itself; the other two differ from it in their options.
    Subscription same =
        Subscription::query(QStringLiteral("Reminder"), platform::cloud::Query::truePredicate(), kAllChanges);
    saveDirectly(same);
    saveDirectly(Subscription::query(QStringLiteral("Reminder"), platform::cloud::Query::truePredicate(),
                                     Subscription::FiresOnRecordCreation));
    saveDirectly(Subscription::query(QStringLiteral("Reminder"), platform::cloud::Query::truePredicate(),
                                     Subscription::FiresOnRecordUpdate));
    ASSERT_EQ(privateSubscriptions().size(), 3u);
    QStringList old;
    for (const auto& subscription : privateSubscriptions()) {
        old << subscription.subscriptionID;
    }

    laptop.pass();
    const auto subscriptions = privateSubscriptions();
    ASSERT_EQ(subscriptions.size(), 1u);
    // Even the subscription that matched is gone: the one left has a new ID, so the whole set was
    // removed and registered afresh rather than thinned out.
    EXPECT_FALSE(old.contains(subscriptions.front().subscriptionID));
    EXPECT_EQ(subscriptions.front().options, kAllChanges);
    EXPECT_EQ(laptop.sync.defaults().onGetiCloudNotificationID(), subscriptions.front().subscriptionID);
}

TEST_F(KTCloudKitSubscriptionTest, TheSharedSubscriptionFollowsWhetherAnyReminderIsShared)
{
    auto reminder = tests::ReminderBuilder().titled(QStringLiteral("Shopping")).build();
    reminder->setShareURL(QStringLiteral("tarn-share://example/1"));
    laptop.reminders->saveReminder(reminder, false);
    // Lets the save reach the store before the pass looks for shared reminders.
    laptop.settle();
    laptop.pass();
    auto shared = sharedSubscriptions();
    ASSERT_EQ(shared.size(), 1u);
    // The shared subscription has a fixed ID known in advance, unlike the private one, whose ID
    // the tests have to read back from the server.
    EXPECT_EQ(shared.front().subscriptionID, KTCloudKitSubscriptionManager::sharedSubscriptionID());
    EXPECT_EQ(shared.front().kind, Subscription::Kind::Database);
    EXPECT_EQ(laptop.sync.defaults().onGetiCloudSharesNotificationID(),
              KTCloudKitSubscriptionManager::sharedSubscriptionID());

    // Sharing stopped: no reminder has a share link any more.
    clockScope.clock().advance(1000);
    auto unshared = laptop.reminders->fetchAllReminders().front();
    unshared->setShareURL(std::nullopt);
    laptop.reminders->updateReminder(unshared, true, true);
    laptop.settle();
    laptop.pass();
    ASSERT_TRUE(laptop.reminders->fetchAllSharedReminders().empty());
    EXPECT_TRUE(sharedSubscriptions().empty());
    EXPECT_FALSE(laptop.sync.defaults().onGetiCloudSharesNotificationID());
}

TEST_F(KTCloudKitSubscriptionTest, TheSwitchRegistersAndRemovesThePrivateSubscription)
{
    auto& settings = KTSettingsObject::sharedSettings();
    // This device is given the settings object and laptop is not. The test runs no pass on it, so
    // what it registers and removes follows from the switch alone.
    StoreDevice desk{server.path(), QStringLiteral("desk"), {&settings, std::nullopt}};
    // Asks the server anew on each call, so the same name gives the current list after every
    // change of the switch.
    const auto subscriptions = [&] { return onServer(*desk.sync.container().privateCloudDatabase(), desk); };
    settings.setShouldUseCloudKit(false);
    desk.sync.runUntilIdle();
    EXPECT_TRUE(subscriptions().empty()) << "off with nothing stored asks nothing";

    settings.setShouldUseCloudKit(true);
    desk.sync.runUntilIdle();
    ASSERT_EQ(subscriptions().size(), 1u);
    EXPECT_EQ(desk.sync.defaults().onGetiCloudNotificationID(), subscriptions().front().subscriptionID);

    settings.setShouldUseCloudKit(false);
    desk.sync.runUntilIdle();
    EXPECT_TRUE(subscriptions().empty());
    EXPECT_FALSE(desk.sync.defaults().onGetiCloudNotificationID());

    // An identifier the server no longer knows is forgotten too, not asked about for ever.
    settings.setShouldUseCloudKit(true);
    desk.sync.runUntilIdle();
    const auto stored = desk.sync.defaults().onGetiCloudNotificationID();
    ASSERT_TRUE(stored);
    // Deleting directly on the server leaves the ID in the defaults, so the device still believes
    // in a subscription that no longer exists.
    desk.sync.container().privateCloudDatabase()->deleteSubscriptionWithID(*stored, [](const auto&, const auto&) {});
    desk.sync.runUntilIdle();
    settings.setShouldUseCloudKit(false);
    desk.sync.runUntilIdle();
    // The removal now targets an unknown ID, and the stored value must go even so.
    EXPECT_FALSE(desk.sync.defaults().onGetiCloudNotificationID());
}

TEST_F(KTCloudKitSubscriptionTest, AnotherDevicesChangeArrivesAsAPushAndReachesTheStore)
{
    StoreDevice phone{server.path(), QStringLiteral("phone")};
    // Registers the phone's subscription before the laptop saves anything; without it there would
    // be nothing to trigger a push.
    phone.pass();
    std::atomic<int> pushes = 0;
    phone.sync.container().setNotificationHandler([&](const CloudNotification& notification) {
        ++pushes;
        // Other notifications are counted but not passed on, since without a record ID there is no
        // record to update.
        if (notification.type == CloudNotification::Type::Query && notification.recordID) {
            phone.sync.manager().remoteRecordIDWasUpdated(*notification.recordID);
        }
    });
    phone.sync.runUntilIdle();

    laptop.add(QStringLiteral("Call the plumber"));
    laptop.pass();
    // Waits in real time, since the manual clock does not move the delivery: up to 200 rounds of
    // 10 ms, about 2 seconds, ending as soon as one push is counted.
    for (int attempt = 0; attempt < 200 && pushes == 0; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        phone.sync.runUntilIdle();
    }
    ASSERT_GT(pushes, 0);
    // The phone runs no further pass, so the reminder has to come in through
    // remoteRecordIDWasUpdated, and settling lets that work reach the store.
    phone.settle();
    EXPECT_EQ(phone.titles(), QStringList{QStringLiteral("Call the plumber")});
}

} // namespace
