#pragma once

#include "service/KTCloudKitManaging.h"
#include "service/KTUserDefaults.h"

// The iCloud side of a process without an iCloud account: no pass ever
// starts and both flags stay NO, as the sync behaves when it has no access.
// Every record operation fails at once: those that report missing access as
// a failure without an error do so, the modify request (which has no such
// answer) fails with "not authenticated". Pushes change nothing, as none
// arrive without subscriptions; record identifiers name the default zone. The account status answers "no account"; the
// sync cache lives in the defaults all the same, so resetting it clears them.
class KTNoAccountCloudKitManager final : public KTCloudKitManaging {
public:
    // The defaults whose sync state resetSyncCache() clears; not owned, they outlive the manager.
    explicit KTNoAccountCloudKitManager(KTUserDefaults& defaults = KTUserDefaults::sharedInstance());

    void syncChangesFromCloudKit() override;
    bool isSyncing() const override;
    bool hasiCloudAccess() const override;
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
    void saveRecordsToCloudkit(std::vector<platform::cloud::RecordPtr> records,
                               std::vector<platform::cloud::RecordID> recordIDsToDelete, bool overwriteValues,
                               bool useSharedDatabase, bool shouldRetry, KTCloudKitModifySuccess success,
                               KTCloudKitFailure error) override;

private:
    KTUserDefaults& _defaults;
};
