#pragma once

#include "platform/core/NotificationCenter.h"
#include "service/KTCloudKitManaging.h"

#include <QString>

#include <atomic>
#include <thread>
#include <vector>

namespace tests {

// The sync manager as the screens see it, driven by the test: it
// counts the passes asked for and sets isSyncing, or posts the sync's
// notifications, from a thread of its own as the real sync's queues do.
class FakeSyncManager final : public KTCloudKitManaging {
public:
    void syncChangesFromCloudKit() override { ++syncRequests; }
    bool isSyncing() const override { return _syncing; }
    bool hasiCloudAccess() const override { return false; }

    // Announced on the calling thread, also when the value stays.
    void setSyncing(bool syncing)
    {
        willChangeValueForKey(KTCloudKitIsSyncingKey);
        _syncing = syncing;
        didChangeValueForKey(KTCloudKitIsSyncingKey);
    }
    void setSyncingOnSyncQueue(bool syncing)
    {
        std::thread([this, syncing] { setSyncing(syncing); }).join();
    }
    static void postOnSyncQueue(const QString& name)
    {
        std::thread([name] { platform::NotificationCenter::defaultCenter().post(name); }).join();
    }

    // The record operations fail without an error, as without an account.
    void saveReminderToCloudKit(const std::shared_ptr<KTReminderObject>&, bool, KTCloudKitSuccess,
                                KTCloudKitFailure error) override
    {
        fail(error);
    }
    void updateReminderOnCloudKit(const std::shared_ptr<KTReminderObject>&, bool, KTCloudKitSuccess,
                                  KTCloudKitFailure error) override
    {
        fail(error);
    }
    void deleteReminderOnCloudKit(const std::shared_ptr<KTReminderObject>&, bool, KTCloudKitSuccess,
                                  KTCloudKitFailure error) override
    {
        fail(error);
    }
    void bulkUpdateRemindersOnCloudKit(const std::vector<std::shared_ptr<KTReminderObject>>&, bool, bool, bool,
                                       KTCloudKitBulkCompletion, KTCloudKitFailure error) override
    {
        fail(error);
    }

    std::atomic<int> syncRequests = 0;

private:
    static void fail(const KTCloudKitFailure& error)
    {
        if (error) {
            error(std::nullopt);
        }
    }

    std::atomic<bool> _syncing = false;
};

} // namespace tests
