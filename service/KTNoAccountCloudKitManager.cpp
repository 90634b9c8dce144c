#include "service/KTNoAccountCloudKitManager.h"

#include "service/KTUserDefaults.h"

#include "platform/core/Dispatch.h"

namespace {

void failWithoutAccess(const KTCloudKitFailure& error)
{
    if (error) {
        error(std::nullopt);
    }
}

} // namespace

KTNoAccountCloudKitManager::KTNoAccountCloudKitManager(KTUserDefaults& defaults)
    : _defaults(defaults)
{
}

void KTNoAccountCloudKitManager::syncChangesFromCloudKit() {}

bool KTNoAccountCloudKitManager::isSyncing() const
{
    return false;
}

bool KTNoAccountCloudKitManager::hasiCloudAccess() const
{
    return false;
}

void KTNoAccountCloudKitManager::accountStatus(KTCloudKitAccountStatusCompletion completion)
{
    if (!completion) {
        return;
    }
    // Off the caller's thread, as an answer from the iCloud side arrives.
    platform::dispatch::detached(
        [completion = std::move(completion)] { completion(KTCloudKitAccountStatus::NoAccount, std::nullopt); });
}

void KTNoAccountCloudKitManager::resetSyncCache()
{
    _defaults.onSetPrivateDBToken(std::nullopt);
    _defaults.onSetPrivateZoneToken(std::nullopt);
    _defaults.onSetSharedDBToken(std::nullopt);
    _defaults.onSetSharedZoneToken(std::nullopt);
    _defaults.onSetLastSyncDate(std::nullopt);
    _defaults.onSetDidRunPrivateZoneMigration(false);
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
