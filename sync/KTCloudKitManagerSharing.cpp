// The sharing half of KTCloudKitManager: the shared step of a pass, and
// accepting and leaving the shares others offer the user.
#include "sync/KTCloudKitManager.h"

#include "sync/KTCloudKitErrorHandler.h"
#include "sync/KTCloudKitRecord.h"

#include "platform/cloud/AcceptSharesOperation.h"
#include "platform/cloud/FetchDatabaseChangesOperation.h"
#include "platform/cloud/FetchRecordZoneChangesOperation.h"
#include "platform/cloud/FetchShareMetadataOperation.h"
#include "platform/cloud/QueryOperation.h"
#include "platform/cloud/ServerChangeToken.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"

#include <atomic>

using platform::cloud::CloudError;
using platform::cloud::CloudErrorCode;
using platform::cloud::RecordID;
using platform::cloud::RecordPtr;
using platform::cloud::RecordZoneID;
using platform::cloud::ServerChangeToken;
using platform::cloud::ShareMetadata;

namespace {

const auto kSharedChangesLog = QStringLiteral("Shared changes %@ seconds");
const auto kNoShareForLink = QStringLiteral("The share link leads to no share");
const auto kNoShareLink = QStringLiteral("The reminder has no share link");
const auto kNoRootRecord = QStringLiteral("The shared reminder could not be read");
const auto kNoStore = QStringLiteral("No reminder store to keep the shared reminder in");
const auto kShareNotLeft = QStringLiteral("The server did not confirm leaving the share");
// The shared database's changes, the local copies' records, the shared zones' new records.
constexpr int kSharedStepTracks = 3;
// How often a shared fetch asks again for retry-after answers and expired tokens.
constexpr int kSharedFetchAttempts = 3;
constexpr double kMillisecondsPerSecond = 1000.0;

// The answers that mean a shared record is gone for this user: deleted, no
// longer shared, or its zone left. A passing failure is none of them.
bool meansRecordIsGone(const CloudError& error)
{
    // Anything else, such as a lost network or a retry-after answer, gives false, so
    // _checkSharedReminders keeps the local copy and asks again in a later pass.
    const auto code = error.code();
    return code == CloudErrorCode::UnknownItem || code == CloudErrorCode::ZoneNotFound ||
           code == CloudErrorCode::UserDeletedZone;
}

// Runs the block once all of count answers have come.
std::function<void()> afterAll(std::size_t count, std::function<void()> block)
{
    // The counter is shared by all copies of the returned function and is atomic because answers
    // may arrive on different threads. A count of 0 never runs the block, which is why
    // _checkSharedReminders and _querySharedZones report directly when they have nothing to ask.
    auto pending = std::make_shared<std::atomic<std::size_t>>(count);
    return [pending, block = std::move(block)] {
        // fetch_sub returns the value before the subtraction, so with a count of 3 the calls see
        // 3, 2 and 1, and the one that sees 1 runs the block. Each party must call exactly once: a
        // second call from one would stand in for another that is still pending.
        if (pending->fetch_sub(1) == 1 && block) {
            block();
        }
    };
}

} // namespace

// Accepting a share

void KTCloudKitManager::acceptShareWithMetadata(const ShareMetadata& metadata, KTCloudKitFailure failure)
{
    // The connection is checked only when there is a failure block to tell. A caller that passes
    // none goes straight on to the request, whatever the connection.
    if (failure && !_isConnected()) {
        failure(std::nullopt);
        return;
    }
    // The URL is needed later as the share URL of the stored reminder, so metadata without one is
    // turned down before anything is accepted on the server.
    if (!metadata.share || !metadata.share->url() || metadata.share->url()->isEmpty()) {
        KTCloudKitErrorHandler::fail(failure, CloudError(CloudErrorCode::InvalidArguments, kNoShareForLink));
        return;
    }
    auto operation = std::make_shared<platform::cloud::AcceptSharesOperation>(std::vector<ShareMetadata>{metadata});
    operation->qualityOfService = platform::cloud::QualityOfService::UserInitiated;
    const QString shareURL = *metadata.share->url();
    // Control runs in two steps: accept the share, then read its root record from the shared
    // database, where it can be found only after the acceptance. The URL and the root record ID
    // are copied into the block because the metadata reference may not outlive this call. If the
    // manager is gone by the time an answer comes, neither failure nor the notification follows.
    operation->acceptSharesCompletionBlock = [weak = weak_from_this(), rootRecordID = metadata.rootRecordID, shareURL,
                                              failure](const std::optional<CloudError>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (error) {
            KTCloudKitErrorHandler::fail(failure, error);
            return;
        }
        self->_database(true).fetchRecordWithID(
            rootRecordID,
            [weak, shareURL, failure](const RecordPtr& record, const std::optional<CloudError>& fetchError) {
                auto self = weak.lock();
                if (!self) {
                    return;
                }
                // By now the share is accepted, and a failure here does not undo that; only the
                // local copy is missing. A root that is itself a share record cannot become a
                // reminder, so it counts as unreadable, and without a fetch error the failure
                // carries UnknownItem.
                if (fetchError || !record || record->isShare()) {
                    KTCloudKitErrorHandler::fail(
                        failure, fetchError.value_or(CloudError(CloudErrorCode::UnknownItem, kNoRootRecord)));
                    return;
                }
                if (!self->_environment.reminders) {
                    KTCloudKitErrorHandler::fail(failure, CloudError(CloudErrorCode::InternalError, kNoStore));
                    return;
                }
                auto reminder = KTCloudKitRecord::reminderFromRecord(*record);
                // The archived zone marks the reminder as a copy of someone else's record. The
                // shared step later unarchives it to address the record and to match it against
                // deleted zones, so it has to be set before the save.
                reminder->setSharedZoneID(record->recordID().zoneID().archive());
                reminder->setShareURL(shareURL);
                reminder->setDidPersistToiCloud(true);
                // It lives in the owner's zone: never uploaded to this account's
                // own, and refused by the store when a copy is already there.
                self->_environment.reminders->saveReminder(reminder, false);
                // Posted after the save, with the reminder just built as its object. This is the
                // only sign of success, since the method takes no success block.
                platform::NotificationCenter::defaultCenter().post(KTAcceptShareCompleteNotification, reminder);
            });
    };
    _environment.container->add(operation);
}

// Looks up the share behind the link and hands its metadata to acceptShareWithMetadata. Errors of
// the lookup go to the caller's own failure block, while the accepting step gets an empty one if
// the caller gave none.
void KTCloudKitManager::acceptShareWithURL(const QString& shareURL, KTCloudKitFailure failure)
{
    if (!_isConnected()) {
        KTCloudKitErrorHandler::fail(failure, std::nullopt);
        return;
    }
    fetchCKShareMetaDataWithURL(
        shareURL,
        [weak = weak_from_this(), failure](const QString&, const ShareMetadata& metadata) {
            if (auto self = weak.lock()) {
                // A failure is always given here, so a lost network fails too.
                self->acceptShareWithMetadata(
                    metadata, failure ? failure : KTCloudKitFailure([](const std::optional<KTCloudKitError>&) {}));
            }
        },
        failure);
}

// Share metadata

void KTCloudKitManager::fetchCKShareMetaDataWithURL(const QString& shareURL, KTCloudKitShareMetadataBlock perShare,
                                                    KTCloudKitFailure failure)
{
    // Carries the result from the per-share block to the completion block. Both hold it through a
    // shared_ptr, so it lives as long as either block does, and the mutex covers the case that
    // they run on different threads.
    struct Answer {
        std::mutex mutex;
        std::optional<ShareMetadata> metadata;
        std::optional<CloudError> error;
    };
    auto answer = std::make_shared<Answer>();
    auto operation = std::make_shared<platform::cloud::FetchShareMetadataOperation>(std::vector<QString>{shareURL});
    operation->shouldFetchRootRecord = true;
    operation->qualityOfService = platform::cloud::QualityOfService::UserInitiated;
    operation->perShareMetadataBlock = [answer](const QString&, const std::optional<ShareMetadata>& metadata,
                                                const std::optional<CloudError>& error) {
        std::lock_guard lock(answer->mutex);
        answer->metadata = metadata;
        answer->error = error;
    };
    operation->fetchShareMetadataCompletionBlock = [weak = weak_from_this(), answer, shareURL, perShare,
                                                    failure](const std::optional<CloudError>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        std::optional<ShareMetadata> metadata;
        // The error of the whole operation wins; the error of the single share is used only when
        // the operation itself reports none.
        std::optional<CloudError> failed = error;
        {
            std::lock_guard lock(answer->mutex);
            metadata = answer->metadata;
            if (!failed) {
                failed = answer->error;
            }
        }
        // An answer without a share leaves nothing to accept or leave.
        if (!failed && !(metadata && metadata->share)) {
            failed = CloudError(CloudErrorCode::UnknownItem, kNoShareForLink);
        }
        if (failed) {
            self->_postSyncError(*failed);
            KTCloudKitErrorHandler::fail(failure, failed);
            return;
        }
        // At this point metadata is set and its share is not null. leaveCKShareForReminder relies
        // on that when it reads metadata.share->recordID() without a check.
        if (perShare) {
            perShare(shareURL, *metadata);
        }
    };
    _environment.container->add(operation);
}

// Leaving a share

void KTCloudKitManager::leaveCKShareForReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                                const std::optional<RecordID>& shareRecordID, KTCloudKitSuccess success,
                                                KTCloudKitFailure failure)
{
    // With a known share record ID the deletion starts at once. Otherwise the ID is found through
    // the reminder's share link, which costs one more request and can fail on its own; a null
    // reminder is treated like one without a link.
    if (shareRecordID) {
        _deleteShareRecord(*shareRecordID, std::move(success), std::move(failure));
        return;
    }
    const auto link = reminder ? reminder->shareURL() : std::nullopt;
    if (!link || link->isEmpty()) {
        KTCloudKitErrorHandler::fail(failure, CloudError(CloudErrorCode::InvalidArguments, kNoShareLink));
        return;
    }
    fetchCKShareMetaDataWithURL(
        *link,
        [weak = weak_from_this(), success, failure](const QString&, const ShareMetadata& metadata) {
            if (auto self = weak.lock()) {
                self->_deleteShareRecord(metadata.share->recordID(), success, failure);
            }
        },
        failure);
}

// Sends a deletion of one record with nothing to save, and judges the result by what the server
// lists as deleted.
void KTCloudKitManager::_deleteShareRecord(const RecordID& shareRecordID, KTCloudKitSuccess success,
                                           KTCloudKitFailure failure)
{
    // A participant deleting the share in the shared database leaves it.
    saveRecords(
        {}, {shareRecordID}, false, true, false,
        [success, failure](const std::vector<RecordPtr>&, const std::vector<RecordID>& deleted) {
            // One ID was sent, so one must come back. An answer without an error but with an empty
            // list is reported as a failure, so the caller does not drop its tombstone for a share
            // that may still be there.
            if (deleted.size() == 1) {
                if (success) {
                    success();
                }
                return;
            }
            KTCloudKitErrorHandler::fail(failure, CloudError(CloudErrorCode::InternalError, kShareNotLeft));
        },
        [failure](const CloudError& error) { KTCloudKitErrorHandler::fail(failure, error); });
}

// Leaves the share behind each tombstone and removes the tombstone once that is settled. Each one
// counts as finished whether it was removed or kept: of three, where one has no link, one is left
// and one meets a network failure, two are removed and the completion still runs after the third
// answer.
void KTCloudKitManager::_leaveSharedTombstones(const std::vector<std::shared_ptr<KTReminderObject>>& tombstones,
                                               std::function<void()> completion)
{
    const auto finished = afterAll(tombstones.size(), std::move(completion));
    for (const auto& tombstone : tombstones) {
        const auto remove = [weak = weak_from_this(), tombstone] {
            if (auto self = weak.lock()) {
                self->_environment.reminders->deleteReminder(tombstone, false);
            }
        };
        if (!tombstone->shareURL()) {
            // Without a link there is no share to find; nothing can be left.
            remove();
            finished();
            continue;
        }
        leaveCKShareForReminder(
            tombstone, std::nullopt,
            [remove, finished] {
                remove();
                finished();
            },
            [remove, finished](const std::optional<KTCloudKitError>& error) {
                // A share already gone is left; any other failure keeps the
                // tombstone for the next pass.
                if (error && KTCloudKitErrorHandler::handleError(error) == KTCloudKitErrorType::UnknownItem) {
                    remove();
                }
                finished();
            });
    }
}

// The shared step

void KTCloudKitManager::handleSharedChanges(std::function<void()> completion, bool shouldRetry)
{
    // Without a store or a database there is nothing to compare or update. The completion still
    // runs, so a pass that waits for this step can go on.
    if (!_environment.reminders || !_environment.database) {
        if (completion) {
            completion();
        }
        return;
    }
    const KTDate start = KTDate::now();
    // Runs after the third report, whichever track sends it. Elapsed milliseconds become seconds
    // with three decimals, so 1500 ms is logged as 1.500.
    const auto report = afterAll(kSharedStepTracks, [start, completion = std::move(completion)] {
        const double seconds =
            static_cast<double>(KTDate::now().milliseconds() - start.milliseconds()) / kMillisecondsPerSecond;
        platform::Log::write(kSharedChangesLog, QString::number(seconds, 'f', 3));
        if (completion) {
            completion();
        }
    });
    // Success and failure both end in report, and just one of them runs, so this track counts
    // once. An error is handled here but does not stop the other two tracks.
    _fetchSharedDatabaseChanges(kSharedFetchAttempts, shouldRetry, report,
                                [weak = weak_from_this(), report](const std::optional<CloudError>& error) {
                                    if (auto self = weak.lock()) {
                                        self->_handleError(error);
                                    }
                                    report();
                                });
    // This one listing starts two tracks and so accounts for two of the three reports. The check
    // of the local copies does not use the zones, so it runs even when the listing failed.
    _database(true).fetchAllRecordZones([weak = weak_from_this(), report](const std::vector<RecordZoneID>& zones,
                                                                          const std::optional<CloudError>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        self->_checkSharedReminders(report);
        // A failed listing counts as no zones: nothing new is inserted this time.
        self->_querySharedZones(error ? std::vector<RecordZoneID>{} : zones, report);
    });
}

// Reads which shared zones changed or went away since the stored token, removes the copies of
// deleted zones, then reads the changed ones. attemptsLeft counts requests, shared between expired
// tokens and retries: starting at 3, the calls run with 3, 2 and 1, and the last one reports its
// error instead of asking again.
void KTCloudKitManager::_fetchSharedDatabaseChanges(int attemptsLeft, bool shouldRetry, std::function<void()> success,
                                                    StepFailure failure)
{
    const auto stored = _environment.defaults->onGetSharedDBToken();
    // With no stored token, or one that cannot be unarchived, the request carries none and the
    // server lists the changes from the beginning.
    const auto token = stored ? ServerChangeToken::unarchive(*stored) : std::nullopt;
    auto operation = std::make_shared<platform::cloud::FetchDatabaseChangesOperation>(token);
    operation->qualityOfService = platform::cloud::QualityOfService::Background;
    // The blocks only collect zones; nothing is applied until the completion block has seen that
    // the request succeeded.
    auto changed = std::make_shared<std::vector<RecordZoneID>>();
    auto deleted = std::make_shared<std::vector<RecordZoneID>>();
    operation->recordZoneWithIDChangedBlock = [changed](const RecordZoneID& zone) { changed->push_back(zone); };
    operation->recordZoneWithIDWasDeletedBlock = [deleted](const RecordZoneID& zone) { deleted->push_back(zone); };
    operation->fetchDatabaseChangesCompletionBlock =
        [weak = weak_from_this(), attemptsLeft, shouldRetry, success, failure, changed,
         deleted](const std::optional<ServerChangeToken>& newToken, bool, const std::optional<CloudError>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            const auto type = KTCloudKitErrorHandler::handleError(error);
            // An expired token starts over from the beginning, whatever the retry flag.
            if (type == KTCloudKitErrorType::ChangeTokenExpired && attemptsLeft > 1) {
                // The old token must be cleared before the next call, which reads it from the
                // defaults again and would otherwise send the same expired one.
                self->_environment.defaults->onSetSharedDBToken(std::nullopt);
                self->_fetchSharedDatabaseChanges(attemptsLeft - 1, shouldRetry, success, failure);
                return;
            }
            // _retryAfter comes last in the condition because it arranges the next attempt: it
            // must not be reached when retries are off or used up. When it returns true, reporting
            // passes to that attempt, so this block returns without calling success or failure.
            // When it returns false, the error goes on to failure below.
            if (type == KTCloudKitErrorType::Retry && shouldRetry && attemptsLeft > 1 &&
                self->_retryAfter(*error, [weak, attemptsLeft, success, failure] {
                    if (auto again = weak.lock()) {
                        again->_fetchSharedDatabaseChanges(attemptsLeft - 1, true, success, failure);
                    }
                })) {
                return;
            }
            if (type != KTCloudKitErrorType::None) {
                failure(error);
                return;
            }
            if (!deleted->empty()) {
                // The copies are read only when some zone was deleted. A copy whose zone is absent
                // or cannot be unarchived matches nothing and stays.
                for (const auto& reminder : self->_environment.database->fetchRemindersInSharedZones()) {
                    const auto zone =
                        reminder->sharedZoneID() ? RecordZoneID::unarchive(*reminder->sharedZoneID()) : std::nullopt;
                    if (zone && std::find(deleted->begin(), deleted->end(), *zone) != deleted->end()) {
                        self->_environment.reminders->deleteReminder(reminder, false);
                    }
                }
            }
            // If the server gave no new token, an empty one is stored and the next pass starts
            // from the beginning.
            const auto archived = newToken ? std::optional<QByteArray>(newToken->archive()) : std::nullopt;
            // Stored only once the changes it covers are applied: a zone that
            // fails is read again next time.
            const auto finish = [weak, success, archived] {
                if (auto self = weak.lock()) {
                    self->_environment.defaults->onSetSharedDBToken(archived);
                    success();
                }
            };
            if (changed->empty()) {
                finish();
                return;
            }
            // The zone read gets three attempts of its own, whatever was used up above. finish is
            // its success block, so any failure there leaves the stored token as it is.
            self->_fetchSharedZoneChanges(*changed, kSharedFetchAttempts, finish, failure);
        };
    _database(true).add(operation);
}

void KTCloudKitManager::_fetchSharedZoneChanges(const std::vector<RecordZoneID>& zones, int attemptsLeft,
                                                std::function<void()> success, StepFailure failure)
{
    // Each changed zone is read from its beginning: its records are few.
    auto operation = std::make_shared<platform::cloud::FetchRecordZoneChangesOperation>(zones);
    operation->qualityOfService = platform::cloud::QualityOfService::Background;
    // Taken once when the request is built, so all deletions of one read are treated alike. A
    // retry builds a new request and asks again.
    const bool applyDeletions = _isCloudKitOn();
    operation->recordChangedBlock = [weak = weak_from_this()](const RecordPtr& record) {
        if (auto self = weak.lock()) {
            self->_handleSharedRecord(record);
        }
    };
    operation->recordWithIDWasDeletedBlock = [weak = weak_from_this(), applyDeletions](const RecordID& recordID,
                                                                                       const QString&) {
        auto self = weak.lock();
        if (!self || !applyDeletions) {
            return;
        }
        // The store is searched by record name alone, which is unique only within a zone. A
        // reminder in the user's own zone could carry the same name, hence the zone comparison
        // below.
        const auto local = self->_environment.reminders->fetchReminderWithReminderID(recordID.recordName());
        const auto zone =
            local && local->sharedZoneID() ? RecordZoneID::unarchive(*local->sharedZoneID()) : std::nullopt;
        // Only the copy of that zone: a reminder of the user's own never goes for it.
        if (zone && *zone == recordID.zoneID()) {
            self->_environment.reminders->deleteReminder(local, false);
        }
    };
    operation->fetchRecordZoneChangesCompletionBlock = [weak = weak_from_this(), zones, attemptsLeft, success,
                                                        failure](const std::optional<CloudError>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        std::optional<CloudError> zoneError = error;
        // A partial failure only says that some zones failed; the reason is in the errors by zone.
        // The first of them stands for all and decides between retry and failure.
        if (error && error->code() == CloudErrorCode::PartialFailure && !error->partialErrorsByZoneID().empty()) {
            zoneError = error->partialErrorsByZoneID().begin()->second;
        }
        const auto type = KTCloudKitErrorHandler::handleError(zoneError);
        if (type == KTCloudKitErrorType::Retry && attemptsLeft > 1 &&
            self->_retryAfter(*zoneError, [weak, zones, attemptsLeft, success, failure] {
                if (auto again = weak.lock()) {
                    again->_fetchSharedZoneChanges(zones, attemptsLeft - 1, success, failure);
                }
            })) {
            return;
        }
        if (type != KTCloudKitErrorType::None) {
            failure(zoneError);
            return;
        }
        success();
    };
    _database(true).add(operation);
}

// Sorts one changed record: share records are skipped because they are not reminders, a record
// already stored under its name is merged, and any other is inserted as a new copy.
void KTCloudKitManager::_handleSharedRecord(const RecordPtr& record)
{
    if (!record || record->isShare()) {
        return;
    }
    if (auto local = _environment.reminders->fetchReminderWithReminderID(record->recordID().recordName())) {
        _mergeLocalReminderObject(local, record);
        return;
    }
    _insertSharedRecord(record);
}

// Builds a local copy from a shared record that is not in the store yet. Both the zone changes and
// the zone query come here, and the copy is saved at once or, if the record refers to a share,
// after the share has been read for its URL.
void KTCloudKitManager::_insertSharedRecord(const RecordPtr& record)
{
    auto reminder = KTCloudKitRecord::reminderFromRecord(*record);
    reminder->setDidPersistToiCloud(true);
    // The zone is what addresses it from now on; without it the copy would
    // count as the user's own and be deleted and inserted again every pass.
    reminder->setSharedZoneID(record->recordID().zoneID().archive());
    const auto store = [weak = weak_from_this(), reminder] {
        if (auto self = weak.lock()) {
            self->_environment.reminders->saveReminder(reminder, false);
        }
    };
    // A record without a share reference has no URL to look up, so it is saved as it is.
    if (!record->share()) {
        store();
        return;
    }
    _database(true).fetchRecordWithID(*record->share(), [reminder, store](const RecordPtr& shareRecord,
                                                                          const std::optional<CloudError>&) {
        // Without its share the record's own link (if the owner wrote one) stands.
        if (const auto share = std::dynamic_pointer_cast<platform::cloud::Share>(shareRecord); share && share->url()) {
            reminder->setShareURL(*share->url());
        }
        store();
    });
}

// Asks the server for each local copy by its record ID and deletes those it says are gone. The
// fetched record itself is not used; only the error matters here.
void KTCloudKitManager::_checkSharedReminders(std::function<void()> report)
{
    std::vector<std::pair<std::shared_ptr<KTReminderObject>, RecordID>> copies;
    for (const auto& reminder : _environment.database->fetchRemindersInSharedZones()) {
        const auto zone = reminder->sharedZoneID() ? RecordZoneID::unarchive(*reminder->sharedZoneID()) : std::nullopt;
        // Both parts are needed to address the record. A copy lacking either cannot be asked
        // about, so it is left alone and not counted among the answers to wait for.
        if (zone && reminder->reminderID()) {
            copies.emplace_back(reminder, RecordID(*reminder->reminderID(), *zone));
        }
    }
    if (copies.empty()) {
        report();
        return;
    }
    const auto answered = afterAll(copies.size(), std::move(report));
    for (const auto& [reminder, recordID] : copies) {
        _database(true).fetchRecordWithID(recordID, [weak = weak_from_this(), reminder, answered](
                                                        const RecordPtr&, const std::optional<CloudError>& error) {
            auto self = weak.lock();
            if (self && error && meansRecordIsGone(*error)) {
                // The owner deleted it or stopped sharing, or the user left.
                if (auto stored = self->_environment.reminders->fetchReminderWithReminderID(reminder->reminderID())) {
                    self->_environment.reminders->deleteReminder(stored, false);
                }
            }
            // Called for every answer, found, gone or failed, since a skipped call would keep the
            // shared step from ever completing.
            answered();
        });
    }
}

// Looks through every shared zone for reminders that have no local copy yet.
void KTCloudKitManager::_querySharedZones(const std::vector<RecordZoneID>& zones, std::function<void()> report)
{
    if (zones.empty()) {
        report();
        return;
    }
    // One report once every zone has answered, so the step ends with all of them.
    const auto done = afterAll(zones.size(), std::move(report));
    for (const auto& zone : zones) {
        _querySharedZone(zone, std::nullopt, done);
    }
}

// Reads one page of a zone's reminders and calls itself with the cursor until no page is left. The
// first call has no cursor and builds a query for the record type; later ones continue from where
// the server stopped.
void KTCloudKitManager::_querySharedZone(const RecordZoneID& zone, std::optional<platform::cloud::QueryCursor> cursor,
                                         std::function<void()> done)
{
    auto operation =
        cursor
            ? std::make_shared<platform::cloud::QueryOperation>(*cursor)
            : std::make_shared<platform::cloud::QueryOperation>(platform::cloud::Query{KTCloudKitRecord::recordType()});
    operation->zoneID = zone;
    operation->qualityOfService = platform::cloud::QualityOfService::Background;
    operation->recordFetchedBlock = [weak = weak_from_this()](const RecordPtr& record) {
        auto self = weak.lock();
        // What is stored already changes through the database's changes.
        if (self && record && !record->isShare() &&
            !self->_environment.reminders->fetchReminderWithReminderID(record->recordID().recordName())) {
            self->_insertSharedRecord(record);
        }
    };
    operation->queryCompletionBlock = [weak = weak_from_this(), zone,
                                       done](const std::optional<platform::cloud::QueryCursor>& next,
                                             const std::optional<CloudError>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (error) {
            self->_handleError(error);
        } else if (next) {
            // done travels on with the cursor and is not called here, so a zone of three pages
            // makes three requests but counts once in _querySharedZones. An error ends the zone
            // early and still counts; records inserted from earlier pages stay.
            self->_querySharedZone(zone, next, done);
            return;
        }
        done();
    };
    _database(true).add(operation);
}
