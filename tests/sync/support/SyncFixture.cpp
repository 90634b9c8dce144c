/*
 * Builds a sync manager over an embedded server and drives it by hand from the test. Container and
 * manager share one ManualScheduler, so requests, answers and retries run only when a helper turns
 * it. The helpers therefore queue their work first and then call runUntilIdle, after which the
 * outcome can be checked.
 */
#include "tests/sync/support/SyncFixture.h"

#include "platform/cloud/SqlBackend.h"

#include <gtest/gtest.h>

#include <QUuid>

namespace tests::sync {

using namespace platform::cloud;

namespace {

const auto kContainer = QStringLiteral("iCloud.test.Sync");
// Enough turns for any request and the ones its answer starts.
constexpr int kIdleRounds = 64;

} // namespace

// The random part of the suite name keeps two devices apart even when they are given the same
// device name.
SyncDevice::SyncDevice(const QString& serverDirectory, const QString& account, const QString& device,
                       const QString& zoneFilePath)
    : _defaults(QStringLiteral("sync-device-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , _scheduler(std::make_shared<ManualScheduler>())
    , _faults(std::make_shared<FaultInjector>())
{
    QString error;
    UserIdentity profile;
    profile.userRecordName = account;
    auto backend = EmbeddedBackend::open(serverDirectory,
                                         SqlBackend::Configuration{kContainer, {account, device, profile}}, &error);
    EXPECT_TRUE(backend) << error.toStdString();
    _backend = std::shared_ptr<Backend>(std::move(backend));
    _container = Container::make(kContainer, _backend, _scheduler, _faults);
    KTCloudKitManager::Environment environment;
    environment.container = _container;
    environment.scheduler = _scheduler;
    environment.defaults = &_defaults;
    environment.zoneFilePath = zoneFilePath;
    _manager = KTCloudKitManager::make(std::move(environment));
}

void SyncDevice::runUntilIdle()
{
    // The condition does the work: it stops at the first turn that ran nothing, and after 64 turns
    // even if blocks keep scheduling more.
    for (int round = 0; round < kIdleRounds && _scheduler->runUntilIdle() > 0; ++round) {
    }
}

void SyncDevice::advance(platform::ManualClock& clock, std::chrono::milliseconds span)
{
    _scheduler->advance(clock, span);
    runUntilIdle();
}

void SyncDevice::connect()
{
    bool connected = false;
    // The zone is asked for only from the account check's callback. Both callbacks write to a
    // local, so they have to run in the runUntilIdle below, before this returns.
    _manager->checkAccount([this, &connected] {
        _manager->fetchPrivateRecordZone([&connected] { connected = true; }, nullptr);
    });
    runUntilIdle();
    EXPECT_TRUE(connected);
    EXPECT_TRUE(_manager->hasiCloudAccess());
}

void SyncDevice::deleteZoneOnServer(const QString& zoneName)
{
    // On the container's queue, the one thread the backend is used from.
    _scheduler->schedule([this, zoneName] { EXPECT_FALSE(_backend->deleteZoneOnServer(RecordZoneID(zoneName))); });
    runUntilIdle();
}

void SyncDevice::expireChangeTokensOnServer()
{
    _scheduler->schedule([this] { EXPECT_FALSE(_backend->expireChangeTokens()); });
    runUntilIdle();
}

// The error is not looked at, so a failed fetch and a missing record may both give null; the check
// on answered only tells that the callback ran.
RecordPtr SyncDevice::serverRecord(const QString& recordName)
{
    RecordPtr found;
    bool answered = false;
    _container->privateCloudDatabase()->fetchRecordWithID(
        _manager->ckRecordIDWithRecordName(recordName), [&](const RecordPtr& record, const std::optional<CloudError>&) {
            found = record;
            answered = true;
        });
    runUntilIdle();
    EXPECT_TRUE(answered);
    return found;
}

// The clock and the directory are declared before the device, so both are ready when it is built,
// and the device is gone before the directory is removed.
SyncFixture::SyncFixture()
    : device(std::make_unique<SyncDevice>(directory.path(), QStringLiteral("alice"), QStringLiteral("laptop"),
                                          directory.filePath(QStringLiteral("PrivateDB"))))
{
}

} // namespace tests::sync
