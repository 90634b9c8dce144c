// A container made from the profile's settings runs its work on a queue of
// its own and calls back there, never on the caller's thread.
#include "platform/cloud/Container.h"
#include "platform/cloud/FetchRecordZonesOperation.h"
#include "platform/defaults/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tests::cloud {
namespace {

using namespace platform::cloud;

// Bounds the wait below, so a callback that never comes fails the test instead of hanging it.
constexpr auto kTimeout = std::chrono::seconds(10);

TEST(ContainerTest, AContainerFromTheSettingsCallsBackOnItsOwnQueue)
{
    QTemporaryDir directory;
    // The settings are written before the container is asked for, since it is made from them.
    platform::UserDefaults settings(QStringLiteral("cloud"));
    settings.setString(directory.path(), QStringLiteral("CloudDirectory"));
    settings.setString(QStringLiteral("alice"), QStringLiteral("CloudAccount"));

    auto container = Container::containerWithIdentifier(QStringLiteral("iCloud.settings.Test"));
    // Asking again with the same identifier must give the same object, not a second container.
    EXPECT_EQ(container, Container::containerWithIdentifier(QStringLiteral("iCloud.settings.Test")));

    // The callbacks run on another thread, so they write the three results under this mutex and
    // the test reads them under it too.
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<AccountStatus> status;
    std::optional<std::thread::id> statusThread;
    std::optional<std::thread::id> zonesThread;
    container->accountStatus([&](AccountStatus value, const std::optional<CloudError>&) {
        std::lock_guard lock(mutex);
        status = value;
        statusThread = std::this_thread::get_id();
        answered.notify_all();
    });
    auto zones = std::make_shared<FetchRecordZonesOperation>();
    zones->fetchRecordZonesCompletionBlock = [&](const std::vector<RecordZoneID>& zoneIDs, const auto&) {
        std::lock_guard lock(mutex);
        zonesThread = std::this_thread::get_id();
        EXPECT_EQ(zoneIDs, std::vector{RecordZoneID::defaultZone()});
        answered.notify_all();
    };
    container->privateCloudDatabase()->add(zones);

    std::unique_lock lock(mutex);
    // Waits for both callbacks, in whichever order they come. The predicate is tested before
    // sleeping, so answers that arrived before this line are not missed.
    ASSERT_TRUE(answered.wait_for(lock, kTimeout, [&] { return statusThread && zonesThread; }));
    EXPECT_EQ(status, AccountStatus::Available);
    EXPECT_NE(*statusThread, std::this_thread::get_id());
    // Equal ids show that the container's own callback and the database operation share one queue.
    EXPECT_EQ(*statusThread, *zonesThread);
    EXPECT_TRUE(container->ubiquityIdentityToken());
}

} // namespace
} // namespace tests::cloud
