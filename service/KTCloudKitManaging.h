#pragma once

#include "model/KTReminderObject.h"
#include "platform/cloud/Record.h"
#include "platform/cloud/RecordID.h"
#include "platform/cloud/ShareMetadata.h"
#include "platform/core/Observable.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Keys under which the sync manager announces changes of its flags
// (platform::Observable), on the thread that changes them.
inline const QString KTCloudKitIsSyncingKey = QStringLiteral("isSyncing");
inline const QString KTCloudKitHasiCloudAccessKey = QStringLiteral("hasiCloudAccess");

// Announcements of the sync manager, without object, on the default centre.
// A pass has ended; on the main thread.
inline const QString KTiCloudSyncFinishedNotification = QStringLiteral("com.velmora.KTiCloudSyncFinished");
// An error rated fatal; on a sync queue.
inline const QString KTiCloudSyncFatalErrorNotification = QStringLiteral("com.velmora.KTiCloudSyncFatalError");
// A pass still running 60 seconds after it began; on the main thread.
inline const QString KTiCloudSyncTimeoutErrorNotification = QStringLiteral("com.velmora.KTiCloudSyncTimeoutError");
// A pass asked for without network, or the network went away; on any thread.
inline const QString KTiCloudSyncUnreachableErrorNotification =
    QStringLiteral("com.velmora.KTiCloudSyncUnreachableError");
// A share was accepted; object: the reminder made from it (a
// std::shared_ptr<KTReminderObject>), handed to the store. On a sync queue.
inline const QString KTAcceptShareCompleteNotification =
    QStringLiteral("com.velmora.KTAcceptShareCompleteNotification");

// An error reported by the iCloud side: its code means what the domain
// (the cloud's own, or another layer's) says it means.
struct KTCloudKitError {
    KTCloudKitError(std::int64_t errorCode = 0, QString errorDescription = QString(), QString errorDomain = QString())
        : code(errorCode)
        , description(std::move(errorDescription))
        , domain(std::move(errorDomain))
    {
    }

    std::int64_t code = 0;
    QString description;
    QString domain;
};

using KTCloudKitSuccess = std::function<void()>;
// Receives the error, or nothing when iCloud could not be reached at all.
using KTCloudKitFailure = std::function<void(const std::optional<KTCloudKitError>& error)>;
using KTCloudKitBulkCompletion = std::function<void()>;
// Receives the record fetched.
using KTCloudKitRecordSuccess = std::function<void(const platform::cloud::RecordPtr& record)>;
// Receives what one save or deletion of records did.
using KTCloudKitModifySuccess = std::function<void(const std::vector<platform::cloud::RecordPtr>& savedRecords,
                                                   const std::vector<platform::cloud::RecordID>& deletedRecordIDs)>;
// Receives what a share link leads to.
using KTCloudKitShareMetadataBlock =
    std::function<void(const QString& shareURL, const platform::cloud::ShareMetadata& metadata)>;

// What the iCloud side says of the user's account.
enum class KTCloudKitAccountStatus {
    CouldNotDetermine = 0,
    Available = 1,
    Restricted = 2,
    NoAccount = 3,
};
// Receives the status, and the error when the question itself failed.
using KTCloudKitAccountStatusCompletion =
    std::function<void(KTCloudKitAccountStatus status, const std::optional<KTCloudKitError>& error)>;

// The iCloud sync as the reminder service and the screens use it: the
// service mirrors local changes through the record operations, the screens
// start passes and follow the two flags. Callbacks run on the sync's own
// queues, never guaranteed on the main thread; an empty callback is skipped.
class KTCloudKitManaging : public platform::Observable {
public:
    // The process-wide sync manager, made on first use: the one the shared
    // reminder service and the screens work with. Any thread.
    static std::shared_ptr<KTCloudKitManaging> sharedInstance();
    // Makes the manager the process-wide one; only before the first call of
    // sharedInstance(), which otherwise keeps the no-account stand-in.
    // Returns whether it was taken.
    static bool installSharedInstance(std::shared_ptr<KTCloudKitManaging> manager);

    ~KTCloudKitManaging() override = default;

    // Starts a full pass and returns at once; nothing without an account or
    // while a pass runs. The outcome shows only in isSyncing and the notifications above.
    virtual void syncChangesFromCloudKit() = 0;
    // While a pass or a pushed-record update runs. Every set is announced
    // under KTCloudKitIsSyncingKey, also when the value stays.
    virtual bool isSyncing() const = 0;
    // Whether the last account check found an iCloud account; announced
    // under KTCloudKitHasiCloudAccessKey.
    virtual bool hasiCloudAccess() const = 0;
    // Asks for the account's status as it stands now, for screens that must
    // know before a pass has looked. The completion runs once, later, on a
    // sync queue, never before this returns.
    virtual void accountStatus(KTCloudKitAccountStatusCompletion completion) = 0;
    // Forgets how far the sync got: the four change tokens and the last sync
    // date are removed and the zone migration counts as not run, so the next
    // pass fetches every change from the start. The identity token, the
    // one-time reset flag and the subscription identifiers stay. Any thread.
    virtual void resetSyncCache() = 0;

    // Uploads a new reminder.
    virtual void saveReminderToCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                        KTCloudKitSuccess success, KTCloudKitFailure error) = 0;
    // Writes the reminder's values into its record.
    virtual void updateReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                          KTCloudKitSuccess success, KTCloudKitFailure error) = 0;
    // Deletes the reminder's record (or leaves the share of one shared with the user).
    virtual void deleteReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                          KTCloudKitSuccess success, KTCloudKitFailure error) = 0;
    // Saves (or, with shouldDelete, deletes) the records of many reminders in one batch.
    virtual void bulkUpdateRemindersOnCloudKit(const std::vector<std::shared_ptr<KTReminderObject>>& reminders,
                                               bool shouldRetry, bool shouldDelete, bool shouldUpdatePersistenceStatus,
                                               KTCloudKitBulkCompletion completion, KTCloudKitFailure error) = 0;

    // Record-level work, for screens that handle records themselves. Without
    // an account each fails without an error, which the base does.

    // Learns the private zone of the reminders' records, the step a pass
    // begins with; success once it is known. Identifiers made before it
    // name the default zone.
    virtual void fetchPrivateRecordZoneWithCompletion(KTCloudKitSuccess success, KTCloudKitFailure failure);
    // The identifier of a reminder's record: in the private zone once known,
    // else the default zone.
    virtual platform::cloud::RecordID ckRecordIDWithRecordName(const QString& recordName) const;
    // One record, from the shared or the private database.
    virtual void fetchRecordOnCloudkitWithRecordID(const platform::cloud::RecordID& recordID, bool useSharedDatabase,
                                                   bool shouldRetry, KTCloudKitRecordSuccess success,
                                                   KTCloudKitFailure failure);
    // Saves the records (all their keys with overwriteValues, else only over
    // an unchanged server version) and deletes the identifiers, in one
    // shared or private database; success only when every item succeeded.
    virtual void saveRecordsToCloudkit(std::vector<platform::cloud::RecordPtr> records,
                                       std::vector<platform::cloud::RecordID> recordIDsToDelete, bool overwriteValues,
                                       bool useSharedDatabase, bool shouldRetry, KTCloudKitModifySuccess success,
                                       KTCloudKitFailure failure);

    // Sharing, as the one a reminder is shared with sees it. Without an
    // account each fails without an error, which the base does.
    //
    // Joins the share and stores its reminder once, in the owner's zone and
    // never uploaded to the user's own. Success is
    // KTAcceptShareCompleteNotification; every other outcome runs the failure
    // (without an error when the network is down).
    virtual void acceptShareWithMetadata(const platform::cloud::ShareMetadata& metadata, KTCloudKitFailure failure);
    // The link's metadata, then the acceptance; the failure runs once on any
    // outcome but success, the link's own error included.
    virtual void acceptShareWithURL(const QString& shareURL, KTCloudKitFailure failure);
    // Leaves the share of a reminder shared with the user: the share of that
    // identifier, or, without one, the share the reminder's link names.
    // Exactly one callback runs. The local reminder is the caller's.
    virtual void leaveCKShareForReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                         const std::optional<platform::cloud::RecordID>& shareRecordID,
                                         KTCloudKitSuccess success, KTCloudKitFailure failure);
    // What a share link leads to: the block hears the metadata, a share in
    // it; otherwise the failure hears the error, the link's own included.
    virtual void fetchCKShareMetaDataWithURL(const QString& shareURL, KTCloudKitShareMetadataBlock perShare,
                                             KTCloudKitFailure failure);
};
