/*
 * Stands in for the iCloud sync when there is no access: nothing here talks to a server or keeps
 * state of its own. Queries return fixed negatives, and record operations ignore their records and
 * success callbacks and go straight to the failure callback, on the caller's thread before they
 * return. The account status is the exception, as its answer is dispatched. resetSyncCache() is
 * the one call with a lasting effect, and it works only through the defaults passed to the
 * constructor.
 */
#include "service/KTNoAccountCloudKitManager.h"

#include "service/KTUserDefaults.h"

#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudErrorCode.h"
#include "platform/core/Dispatch.h"

namespace {

const auto kNoAccountDescription = QStringLiteral("No iCloud account is set up for Tarn.");

// Shared by the four reminder operations. The callback may be empty, so it is tested before the
// call; nullopt tells the receiver that access is missing, not that a request went wrong.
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
    // With nobody to answer, no work is dispatched.
    if (!completion) {
        return;
    }
    // Off the caller's thread, as an answer from the iCloud side arrives.
    platform::dispatch::detached(
        [completion = std::move(completion)] { completion(KTCloudKitAccountStatus::NoAccount, std::nullopt); });
}

void KTNoAccountCloudKitManager::resetSyncCache()
{
    // Tokens, sync date and migration flag are cleared together, so no position of an earlier sync
    // stays behind beside a cleared one.
    _defaults.onSetPrivateDBToken(std::nullopt);
    _defaults.onSetPrivateZoneToken(std::nullopt);
    _defaults.onSetSharedDBToken(std::nullopt);
    _defaults.onSetSharedZoneToken(std::nullopt);
    _defaults.onSetLastSyncDate(std::nullopt);
    // A plain flag has no absent state, so false stands for a migration that has not run.
    _defaults.onSetDidRunPrivateZoneMigration(false);
}

void KTNoAccountCloudKitManager::saveReminderToCloudKit(const std::shared_ptr<KTReminderObject>&, bool,
                                                        KTCloudKitRecordSuccess, KTCloudKitFailure error)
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

void KTNoAccountCloudKitManager::saveRecordsToCloudkit(std::vector<platform::cloud::RecordPtr>,
                                                       std::vector<platform::cloud::RecordID>, bool, bool, bool,
                                                       KTCloudKitModifySuccess, KTCloudKitFailure error)
{
    // The error is built only when someone receives it. It carries code, text and domain, so a
    // caller can tell it from the empty failure of the reminder operations.
    if (error) {
        error(KTCloudKitError(static_cast<std::int64_t>(platform::cloud::CloudErrorCode::NotAuthenticated),
                              kNoAccountDescription, platform::cloud::CloudError::domain()));
    }
}
