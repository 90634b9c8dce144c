#pragma once

#include "sync/KTCloudKitManager.h"

#include "service/KTUserDefaults.h"

#include "platform/cloud/Container.h"
#include "platform/cloud/EmbeddedBackend.h"
#include "platform/cloud/FaultInjector.h"
#include "platform/cloud/ManualScheduler.h"
#include "tests/support/ManualClockScope.h"

#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace tests::sync {

// One device of one account on an embedded cloud server in a temporary
// directory: its container and the sync manager's retries on one manual
// scheduler, a fault injector, and the manual clock the delays run on.
class SyncDevice {
public:
    SyncDevice(const QString& serverDirectory, const QString& account, const QString& device,
               const QString& zoneFilePath);

    KTCloudKitManager& manager() { return *_manager; }
    const std::shared_ptr<KTCloudKitManager>& sharedManager() const { return _manager; }
    platform::cloud::FaultInjector& faults() { return *_faults; }
    platform::cloud::ManualScheduler& scheduler() { return *_scheduler; }
    platform::cloud::Container& container() { return *_container; }
    KTUserDefaults& defaults() { return _defaults; }

    // Runs everything due, and what that schedules, until nothing is left that is due.
    void runUntilIdle();
    // Moves the clock on, running what falls due.
    void advance(platform::ManualClock& clock, std::chrono::milliseconds span);
    // Checks the account and learns the private zone, as a pass begins.
    void connect();

    // What the server itself may do: drop one of the account's zones with its records.
    void deleteZoneOnServer(const QString& zoneName);
    // ... or let every change token of the account expire.
    void expireChangeTokensOnServer();
    // The record as the server holds it, or null.
    platform::cloud::RecordPtr serverRecord(const QString& recordName);

private:
    // This device's own suite, so that two devices keep their own tokens.
    KTUserDefaults _defaults;
    std::shared_ptr<platform::cloud::Backend> _backend;
    std::shared_ptr<platform::cloud::ManualScheduler> _scheduler;
    std::shared_ptr<platform::cloud::FaultInjector> _faults;
    std::shared_ptr<platform::cloud::Container> _container;
    std::shared_ptr<KTCloudKitManager> _manager;
};

// A test with a manual clock, a server directory and one device on it.
class SyncFixture {
public:
    SyncFixture();

    ManualClockScope clockScope{1'766'000'000'000};
    QTemporaryDir directory;
    std::unique_ptr<SyncDevice> device;
};

} // namespace tests::sync
