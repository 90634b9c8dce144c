/*
 * Drives a bare reachability monitor and a whole device by a manual clock, and checks what they
 * report as the network drops and returns. The fixture turns the shared cloud switch on and
 * gathers the names of two sync notices in one list. That list is how the second test knows
 * whether a pass ran. A change of the network fault shows up once the clock has moved by the
 * interval given to the monitor or the device, so the tests follow a change with such a move
 * before they look.
 */
#include "sync/KTStateManager.h"

#include "sync/KTCloudKitManager.h"

#include "service/KTSettingsObject.h"

#include "platform/core/NotificationCenter.h"
#include "tests/support/ManualClockScope.h"
#include "tests/support/ReminderBuilder.h"
#include "tests/sync/support/StoreDevice.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

using tests::sync::StoreDevice;

constexpr std::chrono::milliseconds kInterval{5000};

class KTStateManagerTest : public ::testing::Test {
protected:
    KTStateManagerTest()
    {
        KTSettingsObject::sharedSettings().setShouldUseCloudKit(true);
        for (const auto* name : {&KTiCloudSyncFinishedNotification, &KTiCloudSyncUnreachableErrorNotification}) {
            _observations.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                *name, [this](const platform::Notification& notification) { notices << notification.name(); }));
        }
    }
    // The settings object is shared by the whole process, so the switch goes back off before
    // another test meets it.
    ~KTStateManagerTest() override { KTSettingsObject::sharedSettings().setShouldUseCloudKit(false); }

    void waitOneInterval(StoreDevice& device)
    {
        device.sync.advance(clockScope.clock(), kInterval);
        device.settle();
    }

    tests::ManualClockScope clockScope{1'766'000'000'000};
    QTemporaryDir server;
    QStringList notices;

private:
    // Declared after the list its callbacks append to, so the registrations are destroyed before
    // that list.
    std::vector<platform::Registration> _observations;
};

TEST_F(KTStateManagerTest, TheStateFollowsTheMonitorAndAnnouncesEverySet)
{
    tests::sync::SyncDevice device(server.path(), QStringLiteral("alice"), QStringLiteral("laptop"),
                                   server.filePath(QStringLiteral("PrivateDB")));
    auto state = KTStateManager::make(
        platform::cloud::ReachabilityMonitor::make(device.container().shared_from_this(), kInterval));
    int announced = 0;
    const auto observation = state->addObserverForKey(
        KTStateManager::connectionStateKey(), [&](const QString&, platform::Observable::Change change) {
            // Counting the Did change alone makes one set add one, whatever other kinds of change
            // the observer is told about.
            announced += change == platform::Observable::Change::Did ? 1 : 0;
        });
    EXPECT_FALSE(state->isConnected()) << "not connected before the first report";
    device.runUntilIdle();
    EXPECT_TRUE(state->isConnected());
    EXPECT_EQ(state->connectionState(), KTConnectionState::WiFi);
    EXPECT_EQ(announced, 1);

    device.faults().setNetworkDown(true);
    device.advance(clockScope.clock(), kInterval);
    EXPECT_EQ(state->connectionState(), KTConnectionState::None);
    EXPECT_EQ(announced, 2);

    // A set that keeps the value is announced all the same.
    state->setConnectionState(KTConnectionState::None);
    EXPECT_EQ(announced, 3);
}

TEST_F(KTStateManagerTest, APassStartsWhenTheServerCanBeReachedAgain)
{
    StoreDevice laptop(server.path(), QStringLiteral("laptop"), {nullptr, kInterval});
    laptop.settle();
    // The first report at launch starts no pass of its own: the card screen asks for that one.
    EXPECT_TRUE(notices.isEmpty());
    laptop.pass();
    EXPECT_EQ(notices, QStringList{KTiCloudSyncFinishedNotification});

    laptop.sync.faults().setNetworkDown(true);
    waitOneInterval(laptop);
    auto reminder = tests::ReminderBuilder().titled(QStringLiteral("Post the letter")).build();
    laptop.reminders->saveReminder(reminder, true);
    laptop.settle();
    // Drops anything the save announced while the network was down, so the empty list below speaks
    // for the two looks alone.
    notices.clear();
    // Looks that find it still down start nothing.
    waitOneInterval(laptop);
    waitOneInterval(laptop);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_FALSE(laptop.sync.serverRecord(reminder->reminderID().value_or(QString())));

    laptop.sync.faults().setNetworkDown(false);
    waitOneInterval(laptop);
    // No pass is asked for here: a single notice means the look that found the server started one
    // pass, and the record on the server means that pass carried the waiting reminder.
    EXPECT_EQ(notices, QStringList{KTiCloudSyncFinishedNotification});
    EXPECT_TRUE(laptop.sync.serverRecord(reminder->reminderID().value_or(QString())));
    EXPECT_TRUE(laptop.reminders->fetchAllRemindersNotSentToServer().empty());
}

} // namespace
