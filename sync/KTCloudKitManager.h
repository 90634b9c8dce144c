#pragma once

#include "sync/KTCloudKitErrorType.h"

#include "service/KTCloudKitManaging.h"
#include "service/KTUserDefaults.h"

#include "platform/cloud/Container.h"
#include "platform/cloud/Record.h"
#include "platform/cloud/RecordID.h"
#include "platform/cloud/RecordZoneID.h"
#include "platform/cloud/Scheduler.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The iCloud sync on the cloud layer: the record operations through which
// the reminder service mirrors each change, and the private zone they
// address. Callbacks arrive on the cloud layer's queue; retries wait on the
// scheduler given, so a test's manual scheduler orders them with the rest.
class KTCloudKitManager final : public KTCloudKitManaging, public std::enable_shared_from_this<KTCloudKitManager> {
public:
    struct Environment {
        std::shared_ptr<platform::cloud::Container> container;
        // Where retries wait for the server's delay.
        std::shared_ptr<platform::cloud::Scheduler> scheduler;
        // Not owned; they outlive the manager.
        KTUserDefaults* defaults = nullptr;
        // The file that keeps the private zone's identifier between launches.
        QString zoneFilePath;
    };

    using RecordSuccess = std::function<void(const platform::cloud::RecordPtr& record)>;
    using ModifySuccess = std::function<void(const std::vector<platform::cloud::RecordPtr>& savedRecords,
                                             const std::vector<platform::cloud::RecordID>& deletedRecordIDs)>;
    using ModifyFailure = std::function<void(const platform::cloud::CloudError& error)>;

    // Posted (object: the error as KTCloudKitError) for failures that are not retried.
    static const QString& syncErrorNotification();
    static const QString& privateZoneName();

    // Whether this profile names a cloud account in its settings; without
    // one the application keeps the no-account stand-in.
    static bool isAccountConfigured();
    // The manager of this profile's settings, or nothing (logged) when its
    // server cannot be opened.
    static std::shared_ptr<KTCloudKitManager> makeFromSettings();

    static std::shared_ptr<KTCloudKitManager> make(Environment environment);
    ~KTCloudKitManager() override;

    void syncChangesFromCloudKit() override;
    bool isSyncing() const override;
    bool hasiCloudAccess() const override;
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

    // Asks for the account and records whether it may be used; then runs
    // the completion (may be empty) on the cloud's queue.
    void checkAccount(std::function<void()> completion);
    // Learns the private zone (from its file, the server, or by creating it);
    // the completion runs once it is known, the failure with the error.
    void fetchPrivateRecordZone(std::function<void()> completion, ModifyFailure failure);

    // The identifier of a reminder's record: in the private zone once known, else the default zone.
    platform::cloud::RecordID ckRecordIDWithRecordName(const QString& recordName) const;
    std::optional<platform::cloud::RecordZoneID> privateRecordZoneID() const;
    // A new record of the reminder's values, in the zone ckRecordIDWithRecordName gives.
    platform::cloud::RecordPtr createRecordFromReminder(const KTReminderObject& reminder) const;

    // One record by identifier. Fails without an error when there is no access.
    void fetchRecord(const platform::cloud::RecordID& recordID, bool useSharedDatabase, bool shouldRetry,
                     RecordSuccess success, KTCloudKitFailure failure);
    // Saves the records, or deletes the identifiers, in as many requests as
    // the server takes. Success only when every item succeeded (an unknown
    // record counts as deleted); otherwise one partial failure naming the
    // failed items. A request the server finds too large is halved down to
    // single items, never further.
    void saveRecords(std::vector<platform::cloud::RecordPtr> records,
                     std::vector<platform::cloud::RecordID> recordIDsToDelete, bool overwrite, bool useSharedDatabase,
                     bool shouldRetry, ModifySuccess success, ModifyFailure failure);

private:
    struct Batch;

    explicit KTCloudKitManager(Environment environment);

    platform::cloud::Database& _database(bool shared) const;
    void _setHasiCloudAccess(bool access);
    void _setIsSyncing(bool syncing);
    void _postSyncError(const platform::cloud::CloudError& error) const;
    // Waits the error's retry-after on the scheduler and runs the block;
    // false when the error names no positive delay.
    bool _retryAfter(const platform::cloud::CloudError& error, std::function<void()> block) const;
    void _modify(const std::shared_ptr<Batch>& batch, std::vector<platform::cloud::RecordPtr> records,
                 std::vector<platform::cloud::RecordID> recordIDs, bool shouldRetry, bool splitting);
    void _batchPartDone(const std::shared_ptr<Batch>& batch);
    void _saveUpdatedRecord(const std::shared_ptr<KTReminderObject>& reminder,
                            const platform::cloud::RecordPtr& record, bool useSharedDatabase, int attemptsLeft,
                            KTCloudKitSuccess success, KTCloudKitFailure error);
    void _restorePrivateZone();
    void _savePrivateZone(const platform::cloud::RecordZoneID& zoneID);
    void _createPrivateZone(std::function<void()> completion, ModifyFailure failure);

    Environment _environment;
    std::atomic<bool> _isSyncing = false;
    std::atomic<bool> _hasiCloudAccess = false;
    mutable std::mutex _mutex;
    std::optional<platform::cloud::RecordZoneID> _privateRecordZoneID;
};
