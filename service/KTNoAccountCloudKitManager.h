#pragma once

#include "service/KTCloudKitManaging.h"
#include "service/KTUserDefaults.h"

// The iCloud side of a process without an iCloud account: every record
// operation fails at once without an error, no pass ever starts and both
// flags stay NO, as the sync behaves when it has no access. The account
// status answers "no account"; the sync cache lives in the defaults all the
// same, so resetting it clears them.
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
                                KTCloudKitSuccess success, KTCloudKitFailure error) override;
    void updateReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                  KTCloudKitSuccess success, KTCloudKitFailure error) override;
    void deleteReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                  KTCloudKitSuccess success, KTCloudKitFailure error) override;
    void bulkUpdateRemindersOnCloudKit(const std::vector<std::shared_ptr<KTReminderObject>>& reminders,
                                       bool shouldRetry, bool shouldDelete, bool shouldUpdatePersistenceStatus,
                                       KTCloudKitBulkCompletion completion, KTCloudKitFailure error) override;

private:
    KTUserDefaults& _defaults;
};
