#pragma once

#include "sync/KTCloudKitErrorType.h"
#include "sync/KTCloudKitSubscriptionManager.h"
#include "sync/KTStateManager.h"

#include "service/KTCloudKitManaging.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"
#include "service/KTUserDefaults.h"

#include "model/KTDatabase.h"

#include "platform/cloud/Container.h"
#include "platform/cloud/Query.h"
#include "platform/cloud/QueryOperation.h"
#include "platform/cloud/QueryCursor.h"
#include "platform/cloud/Record.h"
#include "platform/cloud/RecordID.h"
#include "platform/cloud/RecordZoneID.h"
#include "platform/cloud/Scheduler.h"
#include "platform/cloud/ShareMetadata.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <map>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The iCloud sync on the cloud layer: the record operations through which
// the reminder service mirrors each change, the private zone they address,
// and the full pass that brings the store and the server in step. Callbacks
// arrive on the cloud layer's queue; retries and the pass's time-out wait on
// the scheduler given, so a test's manual scheduler orders them with the rest.
//
// A pass: the account and identity checks, the zone, the remote changes
// since the stored tokens (merged by the newer modification date), the
// uploads of what never reached the server, the pushes of local changes, the
// tombstones, the check for records deleted elsewhere, de-duplication. Each
// pass has a generation and ends once, with one finished notice; a request
// made while one runs is run after it; what answers after the 60-second
// time-out belongs to a pass gone by and does nothing.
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
        // The user's iCloud switch; on when not given.
        std::function<bool()> isCloudKitOn;
        // Where the finished and time-out notices are posted (the main queue
        // in the application); at once when not given.
        std::function<void(std::function<void()>)> mainQueue;
        // The store and its service the pass reads and writes; set once with
        // attachStore() before the first pass. Not owned.
        KTReminderManager* reminders = nullptr;
        KTDatabase* database = nullptr;
        // The settings whose iCloud switch the manager follows: turned on,
        // the private push subscription is registered; off, removed. Not
        // owned; they outlive the manager. Nothing is followed without them.
        KTSettingsObject* settings = nullptr;
        // Whether the server can be reached: no pass while it is reported
        // unreachable, and one starts whenever it is reported reachable again,
        // once the store is attached. Without it only the fault injector's
        // network is looked at, and nothing starts a pass on its own.
        std::shared_ptr<KTStateManager> stateManager;
    };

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

    // Hands each push for this account's subscriptions to the handler, on
    // the cloud's queue; the first handler starts listening.
    void setNotificationHandler(std::function<void(const platform::cloud::CloudNotification& notification)> handler);

    // The service and store the pass works on; before the first pass.
    void attachStore(KTReminderManager* reminders, KTDatabase* database);

    void syncChangesFromCloudKit() override;
    bool isSyncing() const override;
    bool hasiCloudAccess() const override;
    void accountStatus(KTCloudKitAccountStatusCompletion completion) override;
    void resetSyncCache() override;
    // The service's record operations. Without access, or before a pass has
    // learnt the private zone, they fail without an error, so the change
    // waits for the next pass (a reminder shared with this account goes to
    // its owner's zone whatever this one's state).
    void saveReminderToCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                KTCloudKitRecordSuccess success, KTCloudKitFailure error) override;
    void updateReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                  KTCloudKitSuccess success, KTCloudKitFailure error) override;
    void deleteReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                  KTCloudKitSuccess success, KTCloudKitFailure error) override;
    void bulkUpdateRemindersOnCloudKit(const std::vector<std::shared_ptr<KTReminderObject>>& reminders,
                                       bool shouldRetry, bool shouldDelete, bool shouldUpdatePersistenceStatus,
                                       KTCloudKitBulkCompletion completion, KTCloudKitFailure error) override;

    platform::cloud::RecordID ckRecordIDWithRecordName(const QString& recordName) const override;
    void fetchRecordOnCloudkitWithRecordID(const platform::cloud::RecordID& recordID, bool useSharedDatabase,
                                           bool shouldRetry, KTCloudKitRecordSuccess success,
                                           KTCloudKitFailure failure) override;
    void saveRecordsToCloudkit(std::vector<platform::cloud::RecordPtr> records,
                               std::vector<platform::cloud::RecordID> recordIDsToDelete, bool overwriteValues,
                               bool useSharedDatabase, bool shouldRetry, KTCloudKitModifySuccess success,
                               KTCloudKitFailure error) override;
    void remoteRecordIDWasUpdated(const platform::cloud::RecordID& recordID) override;
    void handleRemoteShareNotification(const platform::cloud::CloudNotification& notification) override;

    // Asks for the account and records whether it may be used; then runs
    // the completion (may be empty) on the cloud's queue.
    void checkAccount(std::function<void()> completion);
    // Learns the private zone (from its file, the server, or by creating it);
    // the completion runs once it is known, the failure with the error.
    void fetchPrivateRecordZone(std::function<void()> completion, ModifyFailure failure);

    void fetchPrivateRecordZoneWithCompletion(KTCloudKitSuccess success, KTCloudKitFailure failure) override;
    std::optional<platform::cloud::RecordZoneID> privateRecordZoneID() const;
    // A new record of the reminder's values, in the zone ckRecordIDWithRecordName gives.
    platform::cloud::RecordPtr createRecordFromReminder(const KTReminderObject& reminder) const;

    // saveRecordsToCloudkit with the cloud's own error, for the pass. A
    // request the server finds too large is halved down to single items,
    // never further.
    void saveRecords(std::vector<platform::cloud::RecordPtr> records,
                     std::vector<platform::cloud::RecordID> recordIDsToDelete, bool overwrite, bool useSharedDatabase,
                     bool shouldRetry, ModifySuccess success, ModifyFailure failure);

    // Sharing (accepting, leaving, share metadata), for the one a reminder is shared with.
    void acceptShareWithMetadata(const platform::cloud::ShareMetadata& metadata, KTCloudKitFailure failure) override;
    void acceptShareWithURL(const QString& shareURL, KTCloudKitFailure failure) override;
    void leaveCKShareForReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                 const std::optional<platform::cloud::RecordID>& shareRecordID,
                                 KTCloudKitSuccess success, KTCloudKitFailure failure) override;
    void fetchCKShareMetaDataWithURL(const QString& shareURL, KTCloudKitShareMetadataBlock perShare,
                                     KTCloudKitFailure failure) override;
    // Brings the reminders others share with the user in step: the shared
    // database's changes, the records of the local copies, and the records of
    // every shared zone not stored yet. The completion (may be empty) runs
    // once, after all three; failures go to the pass's error handling.
    void handleSharedChanges(std::function<void()> completion, bool shouldRetry);

private:
    struct Batch;
    using StepFailure = std::function<void(const std::optional<platform::cloud::CloudError>& error)>;

    explicit KTCloudKitManager(Environment environment);

    void _addObservers();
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
    void _saveUpdatedRecord(const std::shared_ptr<KTReminderObject>& reminder, const platform::cloud::RecordPtr& record,
                            bool useSharedDatabase, int attemptsLeft, KTCloudKitSuccess success,
                            KTCloudKitFailure error);
    void _createSubscriptionForReminders();
    void _removeSubscriptionForReminders();
    void _createSharedSubscriptionForReminders();
    void _removeSharedSubscriptionForReminders();
    void _restorePrivateZone();
    void _savePrivateZone(const platform::cloud::RecordZoneID& zoneID);
    void _createPrivateZone(std::function<void()> completion, ModifyFailure failure);

    using QueryRecordBlock = std::function<void(const platform::cloud::RecordPtr& record)>;
    // Runs the query in the zone and follows its cursors: every record of
    // every page to the record block, then the completion or the error block
    // once. A retry answer starts the query again from its first page, a few
    // times at most.
    void _queryOperation(const std::shared_ptr<platform::cloud::QueryOperation>& operation, bool useSharedDatabase,
                         const platform::cloud::RecordZoneID& zoneID, QueryRecordBlock recordBlock,
                         std::function<void()> completion, StepFailure errorBlock);
    void _runQuery(const std::shared_ptr<platform::cloud::QueryOperation>& operation,
                   const platform::cloud::Query& query, bool useSharedDatabase,
                   const platform::cloud::RecordZoneID& zoneID, QueryRecordBlock recordBlock,
                   std::function<void()> completion, StepFailure errorBlock, int attemptsLeft);
    // The pass's step between the zone and the remote changes: the migration,
    // with the switch on, then next; its failure ends the pass.
    std::function<void()> _migrationStep(std::uint64_t generation, StepFailure failure, std::function<void()> next);
    // Copies the default zone's reminder records into the private zone, once:
    // migrationCompleted when copies were saved, completion when there was
    // nothing to do, failure otherwise.
    void _migrateCloudKitDataToPrivateZone(std::function<void()> completion, std::function<void()> migrationCompleted,
                                           StepFailure failure);
    // Logs the fixed text with its "%f" filled by the seconds since the pass began.
    void _logStepTime(const QString& pattern) const;
    bool _reachesPrivateZone() const;
    // Answers "no access" on the scheduler, as a request would.
    void _failLater(KTCloudKitFailure failure) const;
    bool _isConnected() const;
    bool _isCloudKitOn() const;
    void _onMain(std::function<void()> block) const;
    void _post(const QString& name) const;
    void _checkForUpdatedUbiquityIdentity();
    void _startPass();
    bool _isCurrent(std::uint64_t generation) const;
    void _handleError(const std::optional<platform::cloud::CloudError>& error);
    void _endPass(std::uint64_t generation, const std::optional<platform::cloud::CloudError>& error);
    void _timeoutPeriodReached(std::uint64_t generation);
    void _fetchRemoteChanges(std::uint64_t generation, int attemptsLeft, std::function<void()> success,
                             StepFailure failure);
    // Reads the zone's changes since the stored token, or from the
    // beginning when fromStart (the stored token then stays as it is
    // until the read succeeds).
    void _fetchZoneChanges(std::uint64_t generation, int attemptsLeft, bool fromStart, std::function<void()> success,
                           StepFailure failure);
    void _recreatePrivateZone(std::uint64_t generation, std::function<void()> success, StepFailure failure);
    void _handleRemoteRecord(const platform::cloud::RecordPtr& record);
    void _mergeLocalReminderObject(const std::shared_ptr<KTReminderObject>& reminder,
                                   const platform::cloud::RecordPtr& record);
    void _beginPush();
    void _endPush();
    void _pushLocalAdditions(std::uint64_t generation, std::function<void()> completion, StepFailure failure);
    void _markPersisted(const std::vector<platform::cloud::RecordPtr>& saved,
                        const std::map<QString, std::optional<KTDate>>& readDates);
    void _pushLocalChanges(std::uint64_t generation, std::function<void()> completion, StepFailure failure);
    void _handleMissingRecord(const std::shared_ptr<KTReminderObject>& reminder);
    void _deleteTombstones(const std::vector<std::shared_ptr<KTReminderObject>>& tombstones,
                           std::function<void()> completion = nullptr);
    void _handleLocalDeletions(std::uint64_t generation, std::function<void()> completion);
    void _checkForDeletedItems(std::uint64_t generation,
                               std::shared_ptr<const std::vector<std::shared_ptr<KTReminderObject>>> candidates,
                               std::size_t offset, std::function<void()> completion);

    // The sharing half.
    struct SharedStep;
    void _fetchSharedDatabaseChanges(int attemptsLeft, bool shouldRetry, std::function<void()> success,
                                     StepFailure failure);
    void _fetchSharedZoneChanges(const std::vector<platform::cloud::RecordZoneID>& zones, int attemptsLeft,
                                 std::function<void()> success, StepFailure failure);
    void _handleSharedRecord(const platform::cloud::RecordPtr& record);
    // Stores a record of a shared zone not stored yet, with its zone and its share's link.
    void _insertSharedRecord(const platform::cloud::RecordPtr& record);
    void _checkSharedReminders(std::function<void()> report);
    void _querySharedZones(const std::vector<platform::cloud::RecordZoneID>& zones, std::function<void()> report);
    void _querySharedZone(const platform::cloud::RecordZoneID& zone, std::optional<platform::cloud::QueryCursor> cursor,
                          std::function<void()> done);
    void _deleteShareRecord(const platform::cloud::RecordID& shareRecordID, KTCloudKitSuccess success,
                            KTCloudKitFailure failure);
    void _leaveSharedTombstones(const std::vector<std::shared_ptr<KTReminderObject>>& tombstones,
                                std::function<void()> completion);

    Environment _environment;
    std::shared_ptr<KTCloudKitSubscriptionManager> _subscriptions;
    platform::Registration _settingsObservation;
    platform::Registration _connectionObservation;
    // The last reported connection: -1 before the first report, 0 none, 1 connected.
    std::atomic<int> _lastConnection = -1;
    std::atomic<bool> _isSyncing = false;
    std::atomic<bool> _hasiCloudAccess = false;
    mutable std::mutex _mutex;
    std::optional<platform::cloud::RecordZoneID> _privateRecordZoneID;
    std::uint64_t _generation = 0;
    bool _passRunning = false;
    bool _passRequested = false;
    bool _didReceiveCriticalError = false;
    bool _zoneRecreated = false;
    // The zone's changes were read on from a stored token the server still
    // took, so they named every deletion since: nothing needs looking up.
    bool _deletionsReported = false;
    // The pass copied records out of the default zone: it runs once more.
    bool _didMigrate = false;
    // A copy the server had no record of was marked for upload during this pass.
    bool _uploadAgain = false;
    int _pushesInFlight = 0;
    std::optional<KTDate> _syncStart;
};
