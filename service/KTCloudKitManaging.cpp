/*
 * Keeps the process-wide sync manager and gives the record and share operations their behaviour
 * without an account. sharedInstance() and installSharedInstance() work on one mutex-guarded slot
 * that is filled once and not replaced, so whichever fills it first decides the manager for the
 * rest of the process. The base operations drop their success callback and run the failure on the
 * caller's thread before they return; a manager that reaches iCloud has to override them.
 */
#include "service/KTCloudKitManaging.h"

#include "service/KTNoAccountCloudKitManager.h"

#include <mutex>

namespace {

void failWithoutAccess(const KTCloudKitFailure& failure)
{
    // Calling an empty std::function throws, so a caller that passed no failure simply hears
    // nothing.
    if (failure) {
        failure(std::nullopt);
    }
}

struct SharedManager {
    std::mutex mutex;
    std::shared_ptr<KTCloudKitManaging> manager;
};

SharedManager& sharedManager()
{
    // Built on the first call, with initialisation the language makes thread-safe, so static
    // initialisers elsewhere can use it too.
    static SharedManager shared;
    return shared;
}

} // namespace

std::shared_ptr<KTCloudKitManaging> KTCloudKitManaging::sharedInstance()
{
    // The one place that chooses the sync manager of the process: the one
    // installed at launch, else the stand-in of a process without an account.
    auto& shared = sharedManager();
    // Held across check and creation, so two first callers cannot each build a manager. The
    // constructor runs under this lock and must not call sharedInstance(), as the mutex is not
    // recursive.
    std::lock_guard lock(shared.mutex);
    if (!shared.manager) {
        shared.manager = std::make_shared<KTNoAccountCloudKitManager>();
    }
    return shared.manager;
}

bool KTCloudKitManaging::installSharedInstance(std::shared_ptr<KTCloudKitManaging> manager)
{
    auto& shared = sharedManager();
    std::lock_guard lock(shared.mutex);
    // Null is refused as well, so true means that the slot now holds a manager.
    if (shared.manager || !manager) {
        return false;
    }
    shared.manager = std::move(manager);
    return true;
}

void KTCloudKitManaging::fetchPrivateRecordZoneWithCompletion(KTCloudKitSuccess, KTCloudKitFailure failure)
{
    failWithoutAccess(failure);
}

platform::cloud::RecordID KTCloudKitManaging::ckRecordIDWithRecordName(const QString& recordName) const
{
    return platform::cloud::RecordID(recordName);
}

void KTCloudKitManaging::fetchRecordOnCloudkitWithRecordID(const platform::cloud::RecordID&, bool, bool,
                                                           KTCloudKitRecordSuccess, KTCloudKitFailure failure)
{
    failWithoutAccess(failure);
}

void KTCloudKitManaging::saveRecordsToCloudkit(std::vector<platform::cloud::RecordPtr>,
                                               std::vector<platform::cloud::RecordID>, bool, bool, bool,
                                               KTCloudKitModifySuccess, KTCloudKitFailure failure)
{
    failWithoutAccess(failure);
}

void KTCloudKitManaging::acceptShareWithMetadata(const platform::cloud::ShareMetadata&, KTCloudKitFailure failure)
{
    failWithoutAccess(failure);
}

void KTCloudKitManaging::acceptShareWithURL(const QString&, KTCloudKitFailure failure)
{
    failWithoutAccess(failure);
}

void KTCloudKitManaging::leaveCKShareForReminder(const std::shared_ptr<KTReminderObject>&,
                                                 const std::optional<platform::cloud::RecordID>&, KTCloudKitSuccess,
                                                 KTCloudKitFailure failure)
{
    failWithoutAccess(failure);
}

void KTCloudKitManaging::fetchCKShareMetaDataWithURL(const QString&, KTCloudKitShareMetadataBlock,
                                                     KTCloudKitFailure failure)
{
    failWithoutAccess(failure);
}
