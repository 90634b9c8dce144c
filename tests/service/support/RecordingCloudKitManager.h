#pragma once

#include "service/KTCloudKitManaging.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>

namespace tests {

// The iCloud side for service tests: records every call ("save <title>",
// "update <title>", "delete <title>", "bulk <titles>" or "bulk-delete <titles>")
// and answers with success or failure as told (the saved record is a bare
// "Reminder" record of the reminder's name), on a thread of its own like
// the real sync's queues. A requested pass is recorded as "sync" and starts
// nothing; the test sets isSyncing and posts the sync's notifications, from
// a thread of its own as the sync's queues do. There is no iCloud access;
// the account status it reports is the one set (no account unless set),
// answered on a thread of its own. A cache reset is recorded as "resetSyncCache".
class RecordingCloudKitManager final : public KTCloudKitManaging {
public:
    void setFails(bool fails);
    QStringList calls() const;
    // Waits until the given number of calls has been answered.
    bool waitForAnswers(int count) const;

    // The passes asked for.
    int syncRequests() const;
    // Announced on the calling thread, also when the value stays.
    void setSyncing(bool syncing);
    void setSyncingOnSyncQueue(bool syncing);
    static void postOnSyncQueue(const QString& name);

    void setAccountStatus(KTCloudKitAccountStatus status) { _accountStatus = status; }
    // The account-status questions asked.
    int accountStatusRequests() const { return _accountStatusRequests; }

    void syncChangesFromCloudKit() override;
    bool isSyncing() const override { return _syncing; }
    bool hasiCloudAccess() const override { return false; }
    void accountStatus(KTCloudKitAccountStatusCompletion completion) override;
    void resetSyncCache() override;
    void saveReminderToCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                KTCloudKitRecordSuccess success, KTCloudKitFailure error) override;
    void updateReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                  KTCloudKitSuccess success, KTCloudKitFailure error) override;
    void deleteReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                  KTCloudKitSuccess success, KTCloudKitFailure error) override;
    void bulkUpdateRemindersOnCloudKit(const std::vector<std::shared_ptr<KTReminderObject>>& reminders,
                                       bool shouldRetry, bool shouldDelete, bool shouldUpdatePersistenceStatus,
                                       KTCloudKitBulkCompletion completion, KTCloudKitFailure error) override;

private:
    void answer(const QString& call, KTCloudKitSuccess success, KTCloudKitFailure error);

    mutable std::mutex _mutex;
    QStringList _calls;
    bool _fails = false;
    int _answered = 0;
    std::atomic<bool> _syncing = false;
    std::atomic<KTCloudKitAccountStatus> _accountStatus = KTCloudKitAccountStatus::NoAccount;
    std::atomic<int> _accountStatusRequests = 0;
};

} // namespace tests
