#pragma once

#include "service/KTCloudKitManaging.h"

#include "platform/core/SerialQueue.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

namespace tests {

// One record operation as the service asked for it, with its choices.
// shouldDelete and shouldUpdatePersistenceStatus are false for the single
// operations, which have no such choice.
struct RecordedCloudOperation {
    QString call;
    bool shouldRetry = false;
    bool shouldDelete = false;
    bool shouldUpdatePersistenceStatus = false;

    bool operator==(const RecordedCloudOperation&) const = default;
};

void PrintTo(const RecordedCloudOperation& operation, std::ostream* out);

// The iCloud side for service tests: records every call ("save <title>",
// "update <title>", "delete <title>", "bulk <titles>" or "bulk-delete <titles>")
// with the retry, delete and persistence choices it came with, and answers
// with success or failure as told, later, on a queue of its own, in the
// order asked, as the real sync's queues do, never within the call. A
// requested pass is recorded as "sync" and starts nothing; the test sets
// isSyncing and posts the sync's notifications, from a thread of its own as
// the sync's queues do. There is no iCloud access; the account status it
// reports is the one set (no account unless set), answered on a thread of
// its own. A cache reset is recorded as "resetSyncCache". Destroying it runs
// the answers still queued first.
class RecordingCloudKitManager final : public KTCloudKitManaging {
public:
    void setFails(bool fails);
    QStringList calls() const;
    // The record operations, in the order asked.
    std::vector<RecordedCloudOperation> operations() const;
    // Runs the main event loop until the given number of record operations has been answered.
    bool waitForAnswers(int count) const;
    // Runs the main event loop until every record operation asked for so far has been answered.
    bool waitUntilAnswered() const;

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
                                KTCloudKitSuccess success, KTCloudKitFailure error) override;
    void updateReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                  KTCloudKitSuccess success, KTCloudKitFailure error) override;
    void deleteReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                  KTCloudKitSuccess success, KTCloudKitFailure error) override;
    void bulkUpdateRemindersOnCloudKit(const std::vector<std::shared_ptr<KTReminderObject>>& reminders,
                                       bool shouldRetry, bool shouldDelete, bool shouldUpdatePersistenceStatus,
                                       KTCloudKitBulkCompletion completion, KTCloudKitFailure error) override;

private:
    void answer(RecordedCloudOperation operation, KTCloudKitSuccess success, KTCloudKitFailure error);
    bool waitForAnswered(const std::function<bool(int asked, int answered)>& condition) const;

    mutable std::mutex _mutex;
    QStringList _calls;
    std::vector<RecordedCloudOperation> _operations;
    bool _fails = false;
    int _answered = 0;
    std::atomic<bool> _syncing = false;
    std::atomic<KTCloudKitAccountStatus> _accountStatus = KTCloudKitAccountStatus::NoAccount;
    std::atomic<int> _accountStatusRequests = 0;
    // Last, so that it runs its queued answers while the rest still stands.
    platform::dispatch::SerialQueue _answerQueue;
};

} // namespace tests
