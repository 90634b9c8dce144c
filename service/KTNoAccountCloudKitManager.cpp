#include "service/KTNoAccountCloudKitManager.h"

namespace {

void failWithoutAccess(const KTCloudKitFailure& error)
{
    if (error) {
        error(std::nullopt);
    }
}

} // namespace

void KTNoAccountCloudKitManager::syncChangesFromCloudKit() {}

bool KTNoAccountCloudKitManager::isSyncing() const
{
    return false;
}

bool KTNoAccountCloudKitManager::hasiCloudAccess() const
{
    return false;
}

void KTNoAccountCloudKitManager::saveReminderToCloudKit(const std::shared_ptr<KTReminderObject>&, bool,
                                                        KTCloudKitSuccess, KTCloudKitFailure error)
{
    failWithoutAccess(error);
}

void KTNoAccountCloudKitManager::updateReminderOnCloudKit(const std::shared_ptr<KTReminderObject>&, bool,
                                                          KTCloudKitSuccess, KTCloudKitFailure error)
{
    failWithoutAccess(error);
}

void KTNoAccountCloudKitManager::deleteReminderOnCloudKit(const std::shared_ptr<KTReminderObject>&, bool,
                                                          KTCloudKitSuccess, KTCloudKitFailure error)
{
    failWithoutAccess(error);
}

void KTNoAccountCloudKitManager::bulkUpdateRemindersOnCloudKit(const std::vector<std::shared_ptr<KTReminderObject>>&,
                                                               bool, bool, bool, KTCloudKitBulkCompletion,
                                                               KTCloudKitFailure error)
{
    failWithoutAccess(error);
}
