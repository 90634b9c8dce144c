#include "sync/KTCloudKitManager.h"

#include "sync/KTCloudKitErrorHandler.h"
#include "sync/KTCloudKitRecord.h"

#include "model/KTReminderKeys.h"

#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/ModifyRecordZonesOperation.h"
#include "platform/cloud/ModifyRecordsOperation.h"
#include "platform/cloud/FetchRecordZonesOperation.h"
#include "platform/cloud/QueueScheduler.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/defaults/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <map>

using platform::cloud::CloudError;
using platform::cloud::CloudErrorCode;
using platform::cloud::Database;
using platform::cloud::RecordID;
using platform::cloud::RecordPtr;
using platform::cloud::RecordZoneID;

namespace {

const auto kSyncErrorNotification = QStringLiteral("com.velmora.KTiCloudSyncError");
const auto kPrivateZoneName = QStringLiteral("Reminders");
const auto kContainerIdentifier = QStringLiteral("iCloud.com.velmora.QuenlowCloudKit");
const auto kZoneFileName = QStringLiteral("PrivateDB");
const auto kCloudSettingsSuite = QStringLiteral("cloud");
const auto kCloudAccountKey = QStringLiteral("CloudAccount");
const auto kNoRecordForUpdate = QStringLiteral("No record for update found");
const auto kRecordAlreadyExists = QStringLiteral("Attempting to save a record that already exists");
const auto kNoServerLog = QStringLiteral("iCloud sync unavailable: %@");
// The most items one modify request carries before the server is asked.
constexpr std::size_t kBatchSize = 200;
// How often an update meets a newer save by another device and merges again.
constexpr int kUpdateConflictAttempts = 3;
constexpr double kMillisecondsPerSecond = 1000.0;

KTCloudKitError serviceError(const CloudError& error)
{
    return KTCloudKitError{error.codeValue(), error.description(), CloudError::domain()};
}

void fail(const KTCloudKitFailure& failure, const std::optional<CloudError>& error)
{
    if (!failure) {
        return;
    }
    failure(error ? std::optional<KTCloudKitError>(serviceError(*error)) : std::nullopt);
}

KTCloudKitAccountStatus accountStatusOf(platform::cloud::AccountStatus status)
{
    switch (status) {
    case platform::cloud::AccountStatus::Available:
        return KTCloudKitAccountStatus::Available;
    case platform::cloud::AccountStatus::Restricted:
        return KTCloudKitAccountStatus::Restricted;
    case platform::cloud::AccountStatus::NoAccount:
        return KTCloudKitAccountStatus::NoAccount;
    case platform::cloud::AccountStatus::CouldNotDetermine:
        break;
    }
    return KTCloudKitAccountStatus::CouldNotDetermine;
}

} // namespace

// One modify call's items, however many requests they take: the parts still
// out, and what all parts saved, deleted and failed, under one lock.
struct KTCloudKitManager::Batch {
    bool overwrite = false;
    bool shared = false;
    ModifySuccess success;
    ModifyFailure failure;
    std::mutex mutex;
    int pending = 0;
    std::vector<RecordPtr> saved;
    std::vector<RecordID> deleted;
    std::map<RecordID, CloudError> failed;
    std::optional<CloudError> wholeError;
};

const QString& KTCloudKitManager::syncErrorNotification()
{
    return kSyncErrorNotification;
}

const QString& KTCloudKitManager::privateZoneName()
{
    return kPrivateZoneName;
}

bool KTCloudKitManager::isAccountConfigured()
{
    platform::UserDefaults settings(kCloudSettingsSuite);
    return settings.containsKey(kCloudAccountKey);
}

std::shared_ptr<KTCloudKitManager> KTCloudKitManager::makeFromSettings()
{
    const auto settings = platform::cloud::CloudSettings::current();
    QString error;
    auto backend = settings.makeBackend(kContainerIdentifier, &error);
    if (!backend) {
        platform::Log::write(kNoServerLog, error);
        return nullptr;
    }
    auto scheduler = std::make_shared<platform::cloud::QueueScheduler>();
    Environment environment;
    environment.container = platform::cloud::Container::make(kContainerIdentifier, std::move(backend), scheduler);
    environment.scheduler = std::move(scheduler);
    environment.defaults = &KTUserDefaults::sharedInstance();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    environment.zoneFilePath = QDir(documents).filePath(kZoneFileName);
    return make(std::move(environment));
}

std::shared_ptr<KTCloudKitManager> KTCloudKitManager::make(Environment environment)
{
    return std::shared_ptr<KTCloudKitManager>(new KTCloudKitManager(std::move(environment)));
}

KTCloudKitManager::KTCloudKitManager(Environment environment)
    : _environment(std::move(environment))
{
}

KTCloudKitManager::~KTCloudKitManager() = default;

Database& KTCloudKitManager::_database(bool shared) const
{
    return shared ? *_environment.container->sharedCloudDatabase() : *_environment.container->privateCloudDatabase();
}

void KTCloudKitManager::syncChangesFromCloudKit()
{
    checkAccount([weak = weak_from_this()] {
        if (auto self = weak.lock(); self && self->hasiCloudAccess()) {
            self->fetchPrivateRecordZone(nullptr, nullptr);
        }
    });
}

bool KTCloudKitManager::isSyncing() const
{
    return _isSyncing;
}

bool KTCloudKitManager::hasiCloudAccess() const
{
    return _hasiCloudAccess;
}

void KTCloudKitManager::_setHasiCloudAccess(bool access)
{
    willChangeValueForKey(KTCloudKitHasiCloudAccessKey);
    _hasiCloudAccess = access;
    didChangeValueForKey(KTCloudKitHasiCloudAccessKey);
}

void KTCloudKitManager::_setIsSyncing(bool syncing)
{
    willChangeValueForKey(KTCloudKitIsSyncingKey);
    _isSyncing = syncing;
    didChangeValueForKey(KTCloudKitIsSyncingKey);
}

void KTCloudKitManager::accountStatus(KTCloudKitAccountStatusCompletion completion)
{
    _environment.container->accountStatus(
        [completion = std::move(completion)](platform::cloud::AccountStatus status,
                                             const std::optional<CloudError>& error) {
            if (completion) {
                completion(accountStatusOf(status),
                           error ? std::optional<KTCloudKitError>(serviceError(*error)) : std::nullopt);
            }
        });
}

void KTCloudKitManager::checkAccount(std::function<void()> completion)
{
    _environment.container->accountStatus(
        [weak = weak_from_this(), completion = std::move(completion)](platform::cloud::AccountStatus status,
                                                                      const std::optional<CloudError>&) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            self->_setHasiCloudAccess(status == platform::cloud::AccountStatus::Available);
            if (completion) {
                completion();
            }
        });
}

void KTCloudKitManager::resetSyncCache()
{
    auto& defaults = *_environment.defaults;
    defaults.onSetPrivateDBToken(std::nullopt);
    defaults.onSetPrivateZoneToken(std::nullopt);
    defaults.onSetSharedDBToken(std::nullopt);
    defaults.onSetSharedZoneToken(std::nullopt);
    defaults.onSetLastSyncDate(std::nullopt);
    defaults.onSetDidRunPrivateZoneMigration(false);
}

void KTCloudKitManager::_postSyncError(const CloudError& error) const
{
    platform::NotificationCenter::defaultCenter().post(kSyncErrorNotification, serviceError(error));
}

bool KTCloudKitManager::_retryAfter(const CloudError& error, std::function<void()> block) const
{
    const auto seconds = error.retryAfterSeconds().value_or(0.0);
    if (!(seconds > 0.0)) {
        return false;
    }
    const auto delay = std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(seconds * kMillisecondsPerSecond)));
    _environment.scheduler->schedule(std::move(block), delay);
    return true;
}

// Record identifiers

RecordID KTCloudKitManager::ckRecordIDWithRecordName(const QString& recordName) const
{
    std::lock_guard lock(_mutex);
    return _privateRecordZoneID ? RecordID(recordName, *_privateRecordZoneID) : RecordID(recordName);
}

std::optional<RecordZoneID> KTCloudKitManager::privateRecordZoneID() const
{
    std::lock_guard lock(_mutex);
    return _privateRecordZoneID;
}

RecordPtr KTCloudKitManager::createRecordFromReminder(const KTReminderObject& reminder) const
{
    const auto fields = reminder.snapshot();
    auto record = std::make_shared<platform::cloud::Record>(KTCloudKitRecord::recordType(),
                                                            ckRecordIDWithRecordName(fields.reminderID.value_or(QString())));
    KTCloudKitRecord::combine(*record, fields);
    return record;
}

// The private zone

void KTCloudKitManager::fetchPrivateRecordZone(std::function<void()> completion, ModifyFailure failure)
{
    const auto finish = [completion] {
        if (completion) {
            completion();
        }
    };
    if (privateRecordZoneID()) {
        finish();
        return;
    }
    _restorePrivateZone();
    if (privateRecordZoneID()) {
        finish();
        return;
    }
    auto operation = std::make_shared<platform::cloud::FetchRecordZonesOperation>();
    operation->qualityOfService = platform::cloud::QualityOfService::Utility;
    operation->fetchRecordZonesCompletionBlock = [weak = weak_from_this(), finish, completion,
                                                  failure](const std::vector<RecordZoneID>& zones,
                                                           const std::optional<CloudError>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (KTCloudKitErrorHandler::handleError(error) != KTCloudKitErrorType::None) {
            if (failure) {
                failure(*error);
            }
            return;
        }
        const auto zone = std::find_if(zones.begin(), zones.end(),
                                       [](const RecordZoneID& zoneID) { return zoneID.zoneName() == kPrivateZoneName; });
        if (zone == zones.end()) {
            self->_createPrivateZone(completion, failure);
            return;
        }
        self->_savePrivateZone(*zone);
        finish();
    };
    _database(false).add(operation);
}

void KTCloudKitManager::_createPrivateZone(std::function<void()> completion, ModifyFailure failure)
{
    auto operation = std::make_shared<platform::cloud::ModifyRecordZonesOperation>(
        std::vector<RecordZoneID>{RecordZoneID(kPrivateZoneName)}, std::vector<RecordZoneID>{});
    operation->qualityOfService = platform::cloud::QualityOfService::Utility;
    operation->modifyRecordZonesCompletionBlock = [weak = weak_from_this(), completion, failure](
                                                      const std::vector<RecordZoneID>& saved,
                                                      const std::vector<RecordZoneID>&,
                                                      const std::optional<CloudError>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (KTCloudKitErrorHandler::handleError(error) == KTCloudKitErrorType::None && !saved.empty()) {
            self->_savePrivateZone(saved.front());
            if (completion) {
                completion();
            }
            return;
        }
        if (failure) {
            failure(error.value_or(CloudError(CloudErrorCode::InternalError, QStringLiteral("no zone was saved"))));
        }
    };
    _database(false).add(operation);
}

void KTCloudKitManager::_restorePrivateZone()
{
    QFile file(_environment.zoneFilePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    // An unreadable file counts as absent: the server is asked instead.
    const auto zoneID = RecordZoneID::unarchive(file.readAll());
    if (zoneID && zoneID->zoneName() == kPrivateZoneName) {
        std::lock_guard lock(_mutex);
        _privateRecordZoneID = zoneID;
    }
}

void KTCloudKitManager::_savePrivateZone(const RecordZoneID& zoneID)
{
    {
        std::lock_guard lock(_mutex);
        _privateRecordZoneID = zoneID;
    }
    QSaveFile file(_environment.zoneFilePath);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(zoneID.archive());
        file.commit();
    }
}

// General record operations

void KTCloudKitManager::fetchRecord(const RecordID& recordID, bool useSharedDatabase, bool shouldRetry,
                                    RecordSuccess success, KTCloudKitFailure failure)
{
    if (!hasiCloudAccess()) {
        fail(failure, std::nullopt);
        return;
    }
    _database(useSharedDatabase)
        .fetchRecordWithID(recordID, [weak = weak_from_this(), recordID, useSharedDatabase, shouldRetry, success,
                                      failure](const RecordPtr& record, const std::optional<CloudError>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            switch (KTCloudKitErrorHandler::handleError(error)) {
            case KTCloudKitErrorType::None:
                if (success) {
                    success(record);
                }
                return;
            case KTCloudKitErrorType::Retry:
                if (!(shouldRetry && self->_retryAfter(*error, [weak, recordID, useSharedDatabase, success, failure] {
                          if (auto again = weak.lock()) {
                              again->fetchRecord(recordID, useSharedDatabase, false, success, failure);
                          }
                      }))) {
                    fail(failure, error);
                }
                return;
            default:
                self->_postSyncError(*error);
                fail(failure, error);
                return;
            }
        });
}

void KTCloudKitManager::saveRecords(std::vector<RecordPtr> records, std::vector<RecordID> recordIDsToDelete,
                                    bool overwrite, bool useSharedDatabase, bool shouldRetry, ModifySuccess success,
                                    ModifyFailure failure)
{
    auto batch = std::make_shared<Batch>();
    batch->overwrite = overwrite;
    batch->shared = useSharedDatabase;
    batch->success = std::move(success);
    batch->failure = std::move(failure);
    batch->pending = 1;
    _modify(batch, std::move(records), std::move(recordIDsToDelete), shouldRetry, false);
}

void KTCloudKitManager::_modify(const std::shared_ptr<Batch>& batch, std::vector<RecordPtr> records,
                                std::vector<RecordID> recordIDs, bool shouldRetry, bool splitting)
{
    auto operation = std::make_shared<platform::cloud::ModifyRecordsOperation>(records, recordIDs);
    operation->savePolicy =
        batch->overwrite ? platform::cloud::SavePolicy::AllKeys : platform::cloud::SavePolicy::IfServerRecordUnchanged;
    // Each item stands alone, so a failure names the items that failed.
    operation->atomic = false;
    operation->qualityOfService = platform::cloud::QualityOfService::UserInitiated;
    operation->modifyRecordsCompletionBlock = [weak = weak_from_this(), batch, records, recordIDs, shouldRetry,
                                               splitting](const std::vector<RecordPtr>& saved,
                                                          const std::vector<RecordID>& deleted,
                                                          const std::optional<CloudError>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        const auto type = KTCloudKitErrorHandler::handleError(error);
        const std::size_t count = records.size() + recordIDs.size();
        if (type == KTCloudKitErrorType::Retry && error->code() == CloudErrorCode::LimitExceeded && count > 1) {
            // First into the server's usual batches; a batch still too large is halved.
            const std::size_t size = splitting || count <= kBatchSize ? (count + 1) / 2 : kBatchSize;
            std::vector<std::pair<std::vector<RecordPtr>, std::vector<RecordID>>> parts;
            for (std::size_t start = 0; start < records.size(); start += size) {
                const auto end = records.begin() + static_cast<std::ptrdiff_t>(std::min(records.size(), start + size));
                parts.push_back({std::vector<RecordPtr>(records.begin() + static_cast<std::ptrdiff_t>(start), end), {}});
            }
            for (std::size_t start = 0; start < recordIDs.size(); start += size) {
                const auto end =
                    recordIDs.begin() + static_cast<std::ptrdiff_t>(std::min(recordIDs.size(), start + size));
                parts.push_back({{}, std::vector<RecordID>(recordIDs.begin() + static_cast<std::ptrdiff_t>(start), end)});
            }
            {
                std::lock_guard lock(batch->mutex);
                batch->pending += static_cast<int>(parts.size()) - 1;
            }
            for (auto& part : parts) {
                self->_modify(batch, std::move(part.first), std::move(part.second), false, true);
            }
            return;
        }
        if (type == KTCloudKitErrorType::Retry && error->code() != CloudErrorCode::LimitExceeded && shouldRetry &&
            self->_retryAfter(*error, [weak, batch, records, recordIDs, splitting] {
                if (auto again = weak.lock()) {
                    again->_modify(batch, records, recordIDs, false, splitting);
                }
            })) {
            return;
        }
        {
            std::lock_guard lock(batch->mutex);
            batch->saved.insert(batch->saved.end(), saved.begin(), saved.end());
            batch->deleted.insert(batch->deleted.end(), deleted.begin(), deleted.end());
            if (type == KTCloudKitErrorType::PartialFailure) {
                for (const auto& [recordID, itemError] : error->partialErrorsByItemID()) {
                    // A record the server no longer has is as deleted as can be.
                    const bool gone = itemError.code() == CloudErrorCode::UnknownItem &&
                                      std::find(recordIDs.begin(), recordIDs.end(), recordID) != recordIDs.end();
                    if (gone) {
                        batch->deleted.push_back(recordID);
                    } else {
                        batch->failed.insert_or_assign(recordID, itemError);
                    }
                }
            } else if (type != KTCloudKitErrorType::None) {
                for (const auto& record : records) {
                    batch->failed.insert_or_assign(record->recordID(), *error);
                }
                for (const auto& recordID : recordIDs) {
                    batch->failed.insert_or_assign(recordID, *error);
                }
                batch->wholeError = error;
            }
        }
        self->_batchPartDone(batch);
    };
    _database(batch->shared).add(operation);
}

void KTCloudKitManager::_batchPartDone(const std::shared_ptr<Batch>& batch)
{
    std::optional<CloudError> error;
    {
        std::lock_guard lock(batch->mutex);
        if (--batch->pending > 0) {
            return;
        }
        if (!batch->failed.empty()) {
            // One part that failed whole with nothing else in the call keeps its own error.
            const bool single = batch->saved.empty() && batch->deleted.empty() && batch->wholeError &&
                                batch->wholeError->code() != CloudErrorCode::LimitExceeded;
            error = single ? *batch->wholeError : CloudError::partialFailure(batch->failed);
        }
    }
    if (error) {
        _postSyncError(*error);
        if (batch->failure) {
            batch->failure(*error);
        }
        return;
    }
    if (batch->success) {
        batch->success(batch->saved, batch->deleted);
    }
}

// Record operations for the reminder service

void KTCloudKitManager::saveReminderToCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                               KTCloudKitSuccess success, KTCloudKitFailure error)
{
    if (!reminder || !hasiCloudAccess()) {
        fail(error, std::nullopt);
        return;
    }
    const auto record = createRecordFromReminder(*reminder);
    _database(false).saveRecord(record, [weak = weak_from_this(), reminder, shouldRetry, success, error](
                                            const RecordPtr&, const std::optional<CloudError>& saveError) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        switch (KTCloudKitErrorHandler::handleError(saveError)) {
        case KTCloudKitErrorType::None:
            if (success) {
                success();
            }
            return;
        case KTCloudKitErrorType::ServerRecordChanged:
            platform::Log::write(kRecordAlreadyExists);
            fail(error, saveError);
            return;
        case KTCloudKitErrorType::Retry:
            if (shouldRetry && self->_retryAfter(*saveError, [weak, reminder, success, error] {
                    if (auto again = weak.lock()) {
                        again->saveReminderToCloudKit(reminder, false, success, error);
                    }
                })) {
                return;
            }
            [[fallthrough]];
        default:
            self->_postSyncError(*saveError);
            fail(error, saveError);
            return;
        }
    });
}

void KTCloudKitManager::updateReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                                 KTCloudKitSuccess success, KTCloudKitFailure error)
{
    if (!reminder) {
        fail(error, std::nullopt);
        return;
    }
    const auto fields = reminder->snapshot();
    const QString name = fields.reminderID.value_or(QString());
    std::optional<RecordZoneID> sharedZone;
    if (fields.sharedZoneID) {
        sharedZone = RecordZoneID::unarchive(*fields.sharedZoneID);
    }
    const bool shared = sharedZone.has_value();
    const RecordID recordID = shared ? RecordID(name, *sharedZone) : ckRecordIDWithRecordName(name);
    fetchRecord(
        recordID, shared, shouldRetry,
        [weak = weak_from_this(), reminder, shared, shouldRetry, success, error](const RecordPtr& record) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (!record) {
                platform::Log::write(kNoRecordForUpdate);
                return;
            }
            self->_saveUpdatedRecord(reminder, record, shared, shouldRetry ? kUpdateConflictAttempts : 1, success,
                                     error);
        },
        error);
}

void KTCloudKitManager::_saveUpdatedRecord(const std::shared_ptr<KTReminderObject>& reminder, const RecordPtr& record,
                                           bool useSharedDatabase, int attemptsLeft, KTCloudKitSuccess success,
                                           KTCloudKitFailure error)
{
    const auto fields = reminder->snapshot();
    KTCloudKitRecord::combine(*record, fields);
    // Saved against the version just read: another device's save in between
    // is met as a conflict and merged, never overwritten.
    saveRecords(
        {record}, {}, false, useSharedDatabase, attemptsLeft > 1,
        [success](const std::vector<RecordPtr>&, const std::vector<RecordID>&) {
            if (success) {
                success();
            }
        },
        [weak = weak_from_this(), reminder, useSharedDatabase, attemptsLeft, success, error](const CloudError& failure) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            RecordPtr server;
            if (failure.code() == CloudErrorCode::PartialFailure && failure.partialErrorsByItemID().size() == 1) {
                const auto& itemError = failure.partialErrorsByItemID().begin()->second;
                if (itemError.code() == CloudErrorCode::ServerRecordChanged) {
                    server = itemError.serverRecord();
                }
            } else if (failure.code() == CloudErrorCode::ServerRecordChanged) {
                server = failure.serverRecord();
            }
            const auto local = reminder->snapshot().modified_date;
            const auto remote = server ? server->dateForKey(KTReminderKey::modified_date) : std::nullopt;
            const bool localIsLater = local && (!remote || local->milliseconds() > remote->milliseconds());
            if (server && localIsLater && attemptsLeft > 1) {
                self->_saveUpdatedRecord(reminder, server->copy(), useSharedDatabase, attemptsLeft - 1, success,
                                         error);
                return;
            }
            fail(error, failure);
        });
}

void KTCloudKitManager::deleteReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                                 KTCloudKitSuccess success, KTCloudKitFailure error)
{
    if (!reminder || !hasiCloudAccess()) {
        fail(error, std::nullopt);
        return;
    }
    const auto fields = reminder->snapshot();
    const RecordID recordID = ckRecordIDWithRecordName(fields.reminderID.value_or(QString()));
    _database(false).deleteRecordWithID(
        recordID, [weak = weak_from_this(), reminder, shouldRetry, success,
                   error](const std::optional<RecordID>&, const std::optional<CloudError>& deleteError) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            switch (KTCloudKitErrorHandler::handleError(deleteError)) {
            case KTCloudKitErrorType::None:
            case KTCloudKitErrorType::UnknownItem:
                // A record already gone is what a deletion wants; a tombstone
                // kept for it would never leave.
                if (success) {
                    success();
                }
                return;
            case KTCloudKitErrorType::Retry:
                if (!(shouldRetry && self->_retryAfter(*deleteError, [weak, reminder, success, error] {
                          if (auto again = weak.lock()) {
                              again->deleteReminderOnCloudKit(reminder, false, success, error);
                          }
                      }))) {
                    fail(error, deleteError);
                }
                return;
            default:
                self->_postSyncError(*deleteError);
                fail(error, deleteError);
                return;
            }
        });
}

void KTCloudKitManager::bulkUpdateRemindersOnCloudKit(const std::vector<std::shared_ptr<KTReminderObject>>& reminders,
                                                      bool shouldRetry, bool shouldDelete, bool,
                                                      KTCloudKitBulkCompletion completion, KTCloudKitFailure error)
{
    std::vector<RecordPtr> records;
    std::vector<RecordID> recordIDs;
    for (const auto& reminder : reminders) {
        if (shouldDelete) {
            recordIDs.push_back(ckRecordIDWithRecordName(reminder->reminderID().value_or(QString())));
        } else {
            records.push_back(createRecordFromReminder(*reminder));
        }
    }
    saveRecords(
        std::move(records), std::move(recordIDs), true, false, shouldRetry,
        [completion](const std::vector<RecordPtr>&, const std::vector<RecordID>&) {
            if (completion) {
                completion();
            }
        },
        [error](const CloudError& failure) { fail(error, failure); });
}
