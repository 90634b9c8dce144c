#pragma once

#include "tests/sync/support/SyncFixture.h"

#include "model/KTDatabase.h"
#include "service/KTReminderManager.h"

#include "platform/notifications/UserNotificationCenter.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace tests::sync {

// One device of the account "alice" with its own store, service and files
// on the shared server.
struct StoreDevice {
    StoreDevice(const QString& serverDirectory, const QString& name, SyncDeviceOptions options = {});
    ~StoreDevice();

    // Runs a pass to its end: the cloud's work and the store's answers alike.
    void pass();
    // Runs the cloud's work and the store's answers until both are still.
    void settle();
    // A new reminder stored without sync.
    std::shared_ptr<KTReminderObject> add(const QString& title);
    // The titles of every stored reminder, sorted.
    QStringList titles();

    QTemporaryDir files;
    SyncDevice sync;
    std::unique_ptr<KTDatabase> database;
    std::shared_ptr<platform::notifications::UserNotificationCenter> center;
    std::unique_ptr<KTReminderManager> reminders;
};

} // namespace tests::sync
