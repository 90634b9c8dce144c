/*
 * Keeps the local reminders and the cloud's records in step, through full passes and through
 * single calls and pushes. A pass is a chain of callbacks in which each step starts the next:
 * account, private zone, migration, remote changes, local additions and changes, shared changes,
 * deletions, then a look for records gone from the server. _mergeLocalReminderObject decides
 * between two versions of one reminder, and saveRecords carries the batched writes. The pass flags
 * sit behind _mutex, and a generation number tells a late callback that its pass is over. Change
 * tokens in the defaults say where the next read begins, so they are stored only after the changes
 * before them are applied. attachStore has to come before a pass with the switch on, because the
 * push steps work on the store.
 */
#include "sync/KTCloudKitManager.h"

#include "sync/KTCloudKitErrorHandler.h"
#include "sync/KTCloudKitRecord.h"

#include "model/KTReminderKeys.h"
#include "service/KTSettingsObject.h"

#include "platform/cloud/CloudSettings.h"
#include "platform/cloud/ModifyRecordZonesOperation.h"
#include "platform/cloud/ModifyRecordsOperation.h"
#include "platform/cloud/FetchDatabaseChangesOperation.h"
#include "platform/cloud/FetchRecordZoneChangesOperation.h"
#include "platform/cloud/FetchRecordZonesOperation.h"
#include "platform/cloud/FetchRecordsOperation.h"
#include "platform/cloud/QueryOperation.h"
#include "platform/cloud/ServerChangeToken.h"
#include "platform/cloud/QueueScheduler.h"
#include "platform/core/Dispatch.h"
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
#include <set>

using platform::cloud::CloudError;
using platform::cloud::CloudErrorCode;
using platform::cloud::Database;
using platform::cloud::RecordID;
using platform::cloud::RecordPtr;
using platform::cloud::RecordZoneID;
using platform::cloud::QueryOperation;
using platform::cloud::ServerChangeToken;

namespace {

// Name of the notice _postSyncError posts, with the error in its service form as the payload. The
// pass's own notices have other names and are posted without one.
const auto kSyncErrorNotification = QStringLiteral("com.velmora.KTiCloudSyncError");
// The zone is recognised by this name in three places: in the server's list, in the zone file and
// on an incoming record that has no local reminder. A changed name makes a stored zone file count
// as absent and leads to a new zone being created.
const auto kPrivateZoneName = QStringLiteral("Reminders");
// Used for the backend and for the container built on it, which have to name the same container.
const auto kContainerIdentifier = QStringLiteral("iCloud.com.velmora.QuenlowCloudKit");
// File in the documents folder that holds the archived zone identifier, so a later launch need not
// ask the server for the zone.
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
// Converts both ways: _retryAfter multiplies seconds by it, _logStepTime divides milliseconds by
// it.
constexpr double kMillisecondsPerSecond = 1000.0;
// A pass that neither ends nor fails by then ends by the time-out notice.
constexpr std::chrono::milliseconds kPassTimeout{60'000};
// How often a step asks again within one pass, for retry-after answers and expired tokens alike.
constexpr int kMaxAttempts = 3;
const auto kDefaultZoneLog = QStringLiteral("Stopped from adding a default zone Reminder");
// The "%f" in this and the following patterns is replaced as text by _logStepTime, so a pattern
// without it would log no time.
const auto kSyncingTookLog = QStringLiteral("Syncing took %f seconds");
const auto kFetchStartedLog = QStringLiteral("Fetch remote changes started after %f seconds");
const auto kFetchFinishedLog = QStringLiteral("Fetch remote changes finished after %f seconds");
const auto kZoneChangesLog = QStringLiteral("Finished fetching Zone changes after %f seconds");
const auto kRecordChangesLog = QStringLiteral("Finished fetch record changes after %f seconds");
// As printf writes "%f".
constexpr int kLoggedSecondsDecimals = 6;

// The switch has no default, so a compiler can warn when the platform's enum grows.
// CouldNotDetermine leaves the switch and shares the last return with a value outside the enum.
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
    // Selects the save policy for each part: true replaces whatever the server holds, false lets
    // the server refuse a record that changed since it was read.
    bool overwrite = false;
    bool shared = false;
    // One of success and failure is called, once, by the part that brings pending to zero.
    ModifySuccess success;
    ModifyFailure failure;
    // Guards the counter and the result lists below, since the parts answer independently. It is
    // released before a callback of the batch runs.
    std::mutex mutex;
    // Requests whose answer is still due. It starts at 1, a split into n parts adds n - 1, and
    // each finished part takes 1 away. For example, 450 records refused as too many become parts
    // of 200, 200 and 50, and the count goes 1, 3, 2, 1, 0.
    int pending = 0;
    std::vector<RecordPtr> saved;
    std::vector<RecordID> deleted;
    // Keyed by record identifier, so a second result for the same item replaces the first. It
    // becomes the content of the partial failure that the caller gets.
    std::map<RecordID, CloudError> failed;
    // Error of a part that failed as a whole, the latest if several did. It is handed on as it is
    // only when no other part saved or deleted anything.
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

// Looks only at whether the key is present, not at its value, and asks no server. Whether the
// account can be used is what checkAccount finds out.
bool KTCloudKitManager::isAccountConfigured()
{
    platform::UserDefaults settings(kCloudSettingsSuite);
    return settings.containsKey(kCloudAccountKey);
}

// Builds the manager from the settings and the shared instances. Returns null, after a log line,
// when the settings yield no backend, so the caller has to be ready to run without sync.
std::shared_ptr<KTCloudKitManager> KTCloudKitManager::makeFromSettings()
{
    const auto settings = platform::cloud::CloudSettings::current();
    QString error;
    auto backend = settings.makeBackend(kContainerIdentifier, &error);
    if (!backend) {
        platform::Log::write(kNoServerLog, error);
        return nullptr;
    }
    // One scheduler serves both the container and the manager, so the manager's delayed retries
    // and late failures run on the same queue as the cloud's answers.
    auto scheduler = std::make_shared<platform::cloud::QueueScheduler>();
    Environment environment;
    environment.container = platform::cloud::Container::make(kContainerIdentifier, std::move(backend), scheduler);
    environment.stateManager =
        KTStateManager::make(platform::cloud::ReachabilityMonitor::make(environment.container));
    environment.scheduler = std::move(scheduler);
    environment.defaults = &KTUserDefaults::sharedInstance();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The folder may not exist yet. Without it the zone file could not be opened for writing,
    // which _savePrivateZone passes over silently, and every launch would ask the server again.
    QDir().mkpath(documents);
    environment.zoneFilePath = QDir(documents).filePath(kZoneFileName);
    environment.isCloudKitOn = [] { return KTSettingsObject::sharedSettings().onGetCloudKitStatus(); };
    environment.settings = &KTSettingsObject::sharedSettings();
    environment.mainQueue = [](std::function<void()> block) { platform::dispatch::mainAsync(std::move(block)); };
    return make(std::move(environment));
}

// Construction takes two steps because weak_from_this gives an empty pointer until a shared_ptr
// owns the object. An observer registered in the constructor would find no manager to call.
std::shared_ptr<KTCloudKitManager> KTCloudKitManager::make(Environment environment)
{
    auto manager = std::shared_ptr<KTCloudKitManager>(new KTCloudKitManager(std::move(environment)));
    manager->_addObservers();
    return manager;
}

KTCloudKitManager::KTCloudKitManager(Environment environment)
    : _environment(std::move(environment))
    , _subscriptions(KTCloudKitSubscriptionManager::make(_environment.container))
{
}

void KTCloudKitManager::_addObservers()
{
    // Without a settings object the switch is not observed, and the subscription for reminders
    // then changes only through a pass.
    if (!_environment.settings) {
        return;
    }
    _settingsObservation = _environment.settings->addObserverForKey(
        KTSettingsKey::shouldUseCloudKit, [weak = weak_from_this()](const QString&, platform::Observable::Change change) {
            // The observer holds the manager weakly, so the registration does not keep it alive.
            // Only the report after the change is acted on, so the switch read below already has
            // its new value.
            auto self = weak.lock();
            if (!self || change != platform::Observable::Change::Did) {
                return;
            }
            if (self->_environment.settings->onGetCloudKitStatus()) {
                self->_createSubscriptionForReminders();
            } else {
                self->_removeSubscriptionForReminders();
            }
        });
}

KTCloudKitManager::~KTCloudKitManager() = default;

// Chooses the database for a request. A record's zone and this choice must agree: a zone owned by
// another user is reached through the shared database, the user's own zones through the private
// one.
Database& KTCloudKitManager::_database(bool shared) const
{
    return shared ? *_environment.container->sharedCloudDatabase() : *_environment.container->privateCloudDatabase();
}

bool KTCloudKitManager::isSyncing() const
{
    return _isSyncing;
}

void KTCloudKitManager::setNotificationHandler(
    std::function<void(const platform::cloud::CloudNotification& notification)> handler)
{
    _environment.container->setNotificationHandler(std::move(handler));
}

void KTCloudKitManager::attachStore(KTReminderManager* reminders, KTDatabase* database)
{
    // Both pointers are kept raw, so the store has to outlive the manager or be replaced by
    // another call. They are set before the connection observer below is registered, since its
    // first act may be to start a pass.
    _environment.reminders = reminders;
    _environment.database = database;
    // A pass has a store to work on only from here on. It starts when the
    // server is reached again; the first report at launch starts none, as
    // the card screen asks for the launch pass at the same moment.
    if (_environment.stateManager) {
        _connectionObservation = _environment.stateManager->addObserverForKey(
            KTStateManager::connectionStateKey(),
            [weak = weak_from_this()](const QString&, platform::Observable::Change change) {
                auto self = weak.lock();
                if (!self || change != platform::Observable::Change::Did) {
                    return;
                }
                const bool connected = self->_environment.stateManager->isConnected();
                // The exchange stores 1 for connected or 0 for not and returns the report before
                // it. Only 0 followed by 1 starts a pass; 1 followed by 1 does not, so repeated
                // reports of a working connection cost nothing.
                const int before = self->_lastConnection.exchange(connected ? 1 : 0);
                if (connected && before == 0) {
                    self->syncChangesFromCloudKit();
                }
            });
    }
}

bool KTCloudKitManager::hasiCloudAccess() const
{
    return _hasiCloudAccess;
}

// Observers are told before and after the assignment, and also when the value stays the same, as
// checkAccount sets it on every answer.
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

// Passes the platform's answer on in the service's own types. Unlike checkAccount it leaves
// hasiCloudAccess as it was, so asking here does not open or close the way for record calls.
void KTCloudKitManager::accountStatus(KTCloudKitAccountStatusCompletion completion)
{
    _environment.container->accountStatus(
        [completion = std::move(completion)](platform::cloud::AccountStatus status,
                                             const std::optional<CloudError>& error) {
            if (completion) {
                completion(accountStatusOf(status), error ? std::optional<KTCloudKitError>(
                                                                KTCloudKitErrorHandler::serviceError(*error))
                                                          : std::nullopt);
            }
        });
}

// Sets the flag the record calls look at. The error is not examined: any status other than
// Available, an undetermined one included, counts as no access. The completion runs after the flag
// is set, so it can rely on the new value, and it runs whether or not there is access.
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

// Makes the next pass start over: without tokens the changes are read from the beginning, and
// without the migration flag the default zone is queried again. The known private zone, in memory
// and in its file, is kept, as are the reminders themselves.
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
    platform::NotificationCenter::defaultCenter().post(kSyncErrorNotification,
                                                       KTCloudKitErrorHandler::serviceError(error));
}

// Schedules the block when the server named a delay, and returns whether it did. On false nothing
// will call back, so the caller has to treat the error as final itself. The number of attempts is
// also the caller's to limit.
bool KTCloudKitManager::_retryAfter(const CloudError& error, std::function<void()> block) const
{
    const auto seconds = error.retryAfterSeconds().value_or(0.0);
    // The negated comparison also turns away a value that is not a number, for which "seconds <=
    // 0.0" would be false and the conversion below undefined.
    if (!(seconds > 0.0)) {
        return false;
    }
    // Rounded up so that the request does not go out before the server allows it: 2.5 seconds
    // become 2500 ms, and 0.0015 seconds become 2 ms rather than 1.
    const auto delay = std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(seconds * kMillisecondsPerSecond)));
    _environment.scheduler->schedule(std::move(block), delay);
    return true;
}

// Record identifiers

RecordID KTCloudKitManager::ckRecordIDWithRecordName(const QString& recordName) const
{
    // The identifier depends on whether the private zone is known at this moment. Callers that
    // write therefore run after fetchPrivateRecordZone has succeeded or check _reachesPrivateZone
    // first.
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
    // One snapshot supplies both the name and the values, so an edit on another thread cannot mix
    // two states in one record. The record is built fresh and carries no server version, so a save
    // without overwriting is refused where the server already has that name.
    const auto fields = reminder.snapshot();
    auto record = std::make_shared<platform::cloud::Record>(KTCloudKitRecord::recordType(),
                                                            ckRecordIDWithRecordName(fields.reminderID.value_or(QString())));
    KTCloudKitRecord::combine(*record, fields);
    return record;
}

// The private zone

void KTCloudKitManager::fetchPrivateRecordZone(std::function<void()> completion, ModifyFailure failure)
{
    // Looks for the zone in memory, then in the file, then on the server, and creates it last. In
    // the first two cases the completion runs before this method returns, so a caller must not
    // hold _mutex or count on a later answer.
    const auto finish = [completion] {
        if (completion) {
            completion();
        }
    };
    if (privateRecordZoneID()) {
        finish();
        return;
    }
    // Fills _privateRecordZoneID when the file holds a usable zone, and the second check sees the
    // result. A failed restore is no error; it only means asking the server.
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
        // Every error ends the search here, one with a retry delay as well. In a pass the failure
        // ends that pass, and the next one looks again.
        if (KTCloudKitErrorHandler::handleError(error) != KTCloudKitErrorType::None) {
            if (failure) {
                failure(*error);
            }
            return;
        }
        const auto zone = std::find_if(zones.begin(), zones.end(),
                                       [](const RecordZoneID& zoneID) { return zoneID.zoneName() == kPrivateZoneName; });
        // The request itself worked but the list has no zone of our name, as with an account that
        // has not synced yet. The callbacks are handed on, so that creation answers the same
        // caller.
        if (zone == zones.end()) {
            self->_createPrivateZone(completion, failure);
            return;
        }
        // Saved before the completion runs, because the steps that follow build record identifiers
        // from the stored zone.
        self->_savePrivateZone(*zone);
        finish();
    };
    _database(false).add(operation);
}

// Reached from the zone search when the server has no such zone. The identifier the server returns
// is the one that is kept, not the one sent.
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
        // Success needs both no error and a zone in the answer. An answer with neither an error
        // nor a zone is reported below as an internal error, so the caller hears of it instead of
        // waiting.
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
    // The name is checked as well, so a file that holds some other zone is ignored and the server
    // is asked.
    if (zoneID && zoneID->zoneName() == kPrivateZoneName) {
        std::lock_guard lock(_mutex);
        _privateRecordZoneID = zoneID;
    }
}

// Memory is updated first, under the lock, and the file is written after it is released, so other
// threads do not wait for the disk. QSaveFile replaces the old file only on commit, so an
// interrupted write leaves the previous one whole. A failed write is not reported: the zone is
// known for this run, and the next launch asks again.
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

// Zone migration and query paging

void KTCloudKitManager::_queryOperation(const std::shared_ptr<QueryOperation>& operation, bool useSharedDatabase,
                                        const RecordZoneID& zoneID, QueryRecordBlock recordBlock,
                                        std::function<void()> completion, StepFailure errorBlock)
{
    // The query is copied out of the first operation because the operations for later pages are
    // made from a cursor. A restart from the first page needs the query itself.
    const platform::cloud::Query query = operation->query.value_or(platform::cloud::Query{});
    _runQuery(operation, query, useSharedDatabase, zoneID, std::move(recordBlock), std::move(completion),
              std::move(errorBlock), kMaxAttempts);
}

// Runs one page and sets itself up again for the next, with the same blocks. The completion comes
// once after the last page, or the error block once instead. attemptsLeft counts down per restart:
// from 3 the query begins at most twice again, and at 1 a retry answer is passed on as a failure.
void KTCloudKitManager::_runQuery(const std::shared_ptr<QueryOperation>& operation,
                                  const platform::cloud::Query& query, bool useSharedDatabase,
                                  const RecordZoneID& zoneID, QueryRecordBlock recordBlock,
                                  std::function<void()> completion, StepFailure errorBlock, int attemptsLeft)
{
    operation->zoneID = zoneID;
    operation->recordFetchedBlock = recordBlock;
    operation->queryCompletionBlock = [weak = weak_from_this(), query, useSharedDatabase, zoneID, recordBlock,
                                       completion, errorBlock,
                                       attemptsLeft](const std::optional<platform::cloud::QueryCursor>& cursor,
                                                     const std::optional<CloudError>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        switch (KTCloudKitErrorHandler::handleError(error)) {
        case KTCloudKitErrorType::None:
            // A cursor means more pages follow. Going on to the next page does not use up an
            // attempt, so a long result is not cut short by its length.
            if (cursor) {
                self->_runQuery(std::make_shared<QueryOperation>(*cursor), query, useSharedDatabase, zoneID,
                                recordBlock, completion, errorBlock, attemptsLeft);
            } else if (completion) {
                completion();
            }
            return;
        case KTCloudKitErrorType::Retry:
            // From the first page again: the records come twice, which the
            // callers' record blocks allow for.
            if (attemptsLeft > 1 &&
                self->_retryAfter(*error, [weak, query, useSharedDatabase, zoneID, recordBlock, completion,
                                           errorBlock, attemptsLeft] {
                    if (auto again = weak.lock()) {
                        again->_runQuery(std::make_shared<QueryOperation>(query), query, useSharedDatabase, zoneID,
                                         recordBlock, completion, errorBlock, attemptsLeft - 1);
                    }
                })) {
                return;
            }
            // Reached when no attempt is left or the server named no delay. The answer is then
            // handled like any other error, so the caller is not left without one.
            [[fallthrough]];
        default:
            if (errorBlock) {
                errorBlock(error);
            }
            return;
        }
    };
    _database(useSharedDatabase).add(operation);
}

// Copies the records of the default zone into the private one. There are three ways out:
// completion lets the pass go on as usual, migrationCompleted says that everything was copied now,
// and failure ends the pass. All three are called unchecked and must be set. The originals are not
// deleted, so a copy that failed can be made in a later pass.
void KTCloudKitManager::_migrateCloudKitDataToPrivateZone(std::function<void()> completion,
                                                          std::function<void()> migrationCompleted,
                                                          StepFailure failure)
{
    if (!hasiCloudAccess() || !_isConnected()) {
        // Given without an error, so the pass ends without posting an error notice.
        failure(std::nullopt);
        return;
    }
    if (_environment.defaults->onGetDidRunPrivateZoneMigration()) {
        completion();
        return;
    }
    // Keyed by record name, in the order the query gave them: a query begun
    // again, or a migration run again, copies each record once.
    auto names = std::make_shared<std::vector<QString>>();
    // Holds the latest copy for each name, beside the list that keeps the order. Both are shared,
    // as the record block fills them and the completion reads them after the query has returned.
    auto copies = std::make_shared<std::map<QString, RecordPtr>>();
    const platform::cloud::Query query{KTCloudKitRecord::recordType(), platform::cloud::Query::truePredicate()};
    _queryOperation(
        std::make_shared<QueryOperation>(query), false, RecordZoneID::defaultZone(),
        [weak = weak_from_this(), names, copies](const RecordPtr& record) {
            auto self = weak.lock();
            if (!self || !record || record->isShare()) {
                return;
            }
            const QString name = record->recordID().recordName();
            // A record's zone is part of its identifier, so moving means a new record with the
            // same name in the private zone and each value copied over. The zone has to be known
            // by now, which the pass ensures by fetching it before this step.
            auto copy = std::make_shared<platform::cloud::Record>(KTCloudKitRecord::recordType(),
                                                                  self->ckRecordIDWithRecordName(name));
            for (const auto& [key, value] : record->values()) {
                copy->setObject(key, value);
            }
            // second is true only for a name not seen before. If a query yields A and B and then
            // starts over, A and B come again: their copies are replaced, and the list still names
            // each once.
            if (copies->insert_or_assign(name, copy).second) {
                names->push_back(name);
            }
        },
        [weak = weak_from_this(), names, copies, completion, migrationCompleted, failure] {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (names->empty()) {
                // Nothing to move: the next pass looks again.
                completion();
                return;
            }
            // The lookup with at cannot miss, because a name enters the list only after its copy
            // has entered the map.
            std::vector<RecordPtr> records;
            for (const auto& name : *names) {
                records.push_back(copies->at(name));
            }
            auto* defaults = self->_environment.defaults;
            // Not over a copy already in the zone: that one may be newer.
            self->saveRecords(
                std::move(records), {}, false, false, false,
                [defaults, migrationCompleted](const std::vector<RecordPtr>&, const std::vector<RecordID>&) {
                    // The flag is stored before the callback goes on with the pass, so a pass that
                    // fails later does not repeat the copying.
                    defaults->onSetDidRunPrivateZoneMigration(true);
                    migrationCompleted();
                },
                [defaults, completion, failure](const CloudError& error) {
                    // Copies that exist already count as copied; any other
                    // failed item leaves the migration to the next pass.
                    const auto& items = error.partialErrorsByItemID();
                    const bool partial = error.code() == CloudErrorCode::PartialFailure;
                    const bool onlyExisting =
                        partial && std::all_of(items.begin(), items.end(), [](const auto& item) {
                            return item.second.code() == CloudErrorCode::ServerRecordChanged;
                        });
                    if (onlyExisting) {
                        defaults->onSetDidRunPrivateZoneMigration(true);
                    }
                    // A partial failure does not hold up the pass: what was copied is in the zone
                    // and is read by the next step. Unless only existing copies were refused, the
                    // flag stays unset and the next pass runs the migration again. Any other error
                    // ends the pass.
                    if (partial) {
                        completion();
                    } else {
                        failure(error);
                    }
                });
        },
        failure);
}

// Push subscriptions

void KTCloudKitManager::_createSubscriptionForReminders()
{
    // Asked every full pass without looking at the stored identifier: a
    // subscription the server already holds comes back as the one to keep.
    _subscriptions->createSubscriptionForRemindersWithSuccess(
        [defaults = _environment.defaults](const std::optional<QString>& subscriptionID) {
            // Kept so that _removeSubscriptionForReminders can name the subscription to the server
            // later.
            defaults->onSetiCloudNotificationID(subscriptionID);
        });
}

void KTCloudKitManager::_removeSubscriptionForReminders()
{
    // The stored identifier is cleared only from the removal's callback. Until then it remains
    // available for another try.
    auto* defaults = _environment.defaults;
    _subscriptions->removeSubscriptionWithID(defaults->onGetiCloudNotificationID(),
                                             [defaults] { defaults->onSetiCloudNotificationID(std::nullopt); });
}

void KTCloudKitManager::_createSharedSubscriptionForReminders()
{
    // Only someone who shares or takes part in a share hears of the shared database.
    if (!_environment.reminders || _environment.reminders->fetchAllSharedReminders().empty()) {
        // This also takes back a subscription from a time when there were shared reminders.
        _removeSharedSubscriptionForReminders();
        return;
    }
    _subscriptions->createSubscriptionForSharesWithSuccess(
        [defaults = _environment.defaults](const std::optional<QString>& subscriptionID) {
            defaults->onSetiCloudSharesNotificationID(subscriptionID);
        });
}

void KTCloudKitManager::_removeSharedSubscriptionForReminders()
{
    auto* defaults = _environment.defaults;
    _subscriptions->removeShareSubscriptionWithID(defaults->onGetiCloudSharesNotificationID(), [defaults] {
        defaults->onSetiCloudSharesNotificationID(std::nullopt);
    });
}

// General record operations

void KTCloudKitManager::fetchRecordOnCloudkitWithRecordID(const RecordID& recordID, bool useSharedDatabase,
                                                          bool shouldRetry, KTCloudKitRecordSuccess success,
                                                          KTCloudKitFailure failure)
{
    // Without access no request is made, and the failure gets no error. It comes later, on the
    // scheduler, so a caller sees the same order as with a real answer.
    if (!hasiCloudAccess()) {
        _failLater(failure);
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
            // One further attempt is made, since the repeated call passes false for shouldRetry.
            // If none can be scheduled, the failure is called without a sync error notice, unlike
            // the other errors below.
            case KTCloudKitErrorType::Retry:
                if (!(shouldRetry && self->_retryAfter(*error, [weak, recordID, useSharedDatabase, success, failure] {
                          if (auto again = weak.lock()) {
                              again->fetchRecordOnCloudkitWithRecordID(recordID, useSharedDatabase, false, success,
                                                                       failure);
                          }
                      }))) {
                    KTCloudKitErrorHandler::fail(failure, error);
                }
                return;
            default:
                self->_postSyncError(*error);
                KTCloudKitErrorHandler::fail(failure, error);
                return;
            }
        });
}

// The service's form of the zone search. Without access the failure is called at once, before this
// method returns, and not through _failLater.
void KTCloudKitManager::fetchPrivateRecordZoneWithCompletion(KTCloudKitSuccess success, KTCloudKitFailure failure)
{
    if (!hasiCloudAccess()) {
        KTCloudKitErrorHandler::fail(failure, std::nullopt);
        return;
    }
    fetchPrivateRecordZone(std::move(success),
                           [failure](const CloudError& error) { KTCloudKitErrorHandler::fail(failure, error); });
}

// Only the failure is adapted here, from the cloud's error to the service's. Splitting, retries
// and the single final answer come from saveRecords.
void KTCloudKitManager::saveRecordsToCloudkit(std::vector<RecordPtr> records, std::vector<RecordID> recordIDsToDelete,
                                              bool overwriteValues, bool useSharedDatabase, bool shouldRetry,
                                              KTCloudKitModifySuccess success, KTCloudKitFailure failure)
{
    saveRecords(std::move(records), std::move(recordIDsToDelete), overwriteValues, useSharedDatabase, shouldRetry,
                std::move(success),
                [failure](const CloudError& error) { KTCloudKitErrorHandler::fail(failure, error); });
}

// Wraps one call in a Batch and sends it as a single request first; only a refusal for size leads
// to more. Whatever number of requests it takes, the caller gets one answer after the last of
// them. With overwrite false a record that changed on the server is reported as failed, with the
// server's version in the item's error where the cloud supplies it.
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

// Sends one part and sorts its answer into three cases: too large, so split; asked to wait, so
// sent again; otherwise settled and counted. Only the settled case lowers pending, so the first
// two must not call _batchPartDone.
void KTCloudKitManager::_modify(const std::shared_ptr<Batch>& batch, std::vector<RecordPtr> records,
                                std::vector<RecordID> recordIDs, bool shouldRetry, bool splitting)
{
    auto operation = std::make_shared<platform::cloud::ModifyRecordsOperation>(records, recordIDs);
    operation->savePolicy =
        batch->overwrite ? platform::cloud::SavePolicy::AllKeys : platform::cloud::SavePolicy::IfServerRecordUnchanged;
    // Each item stands alone, so a failure names the items that failed.
    operation->atomic = false;
    operation->qualityOfService = platform::cloud::QualityOfService::UserInitiated;
    // The records and identifiers are captured again because the answer may call for sending them
    // once more, whole or in parts.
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
        // A single item cannot be divided, so with a count of 1 a size refusal is settled as a
        // failure below.
        if (type == KTCloudKitErrorType::Retry && error->code() == CloudErrorCode::LimitExceeded && count > 1) {
            // First into the server's usual batches; a batch still too large is halved.
            const std::size_t size = splitting || count <= kBatchSize ? (count + 1) / 2 : kBatchSize;
            // For 450 records the first refusal gives parts of 200, 200 and 50. A part of 200
            // refused again is split by (200 + 1) / 2 = 100. Records and deletions go into
            // separate parts: 150 records with 100 deletions make a part of 150 and one of 100.
            // With more than one item each part is smaller than the whole, so the splitting comes
            // to an end.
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
                // Raised before any part is sent. Otherwise a part that answers quickly could
                // bring the count to zero and report the batch as done while others are still to
                // go out.
                batch->pending += static_cast<int>(parts.size()) - 1;
            }
            for (auto& part : parts) {
                // splitting is true from here on, so a further refusal halves the part.
                // shouldRetry is false, so a part that is told to wait counts as failed, and its
                // items are named in the error.
                self->_modify(batch, std::move(part.first), std::move(part.second), false, true);
            }
            return;
        }
        // The whole request goes out once more with shouldRetry false. pending is left alone,
        // since the repeated request answers in place of this one.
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
                    // This holds only for items sent for deletion. A missing record among those to
                    // be saved remains a failure.
                    if (gone) {
                        batch->deleted.push_back(recordID);
                    } else {
                        batch->failed.insert_or_assign(recordID, itemError);
                    }
                }
            } else if (type != KTCloudKitErrorType::None) {
                // An error for the whole request names no items, so each item of this part is
                // entered with that error. If other parts succeeded, the caller can still tell
                // exactly which items did not.
                for (const auto& record : records) {
                    batch->failed.insert_or_assign(record->recordID(), *error);
                }
                for (const auto& recordID : recordIDs) {
                    batch->failed.insert_or_assign(recordID, *error);
                }
                batch->wholeError = error;
            }
        }
        // Called after the lock is released, because _batchPartDone takes the same lock.
        self->_batchPartDone(batch);
    };
    _database(batch->shared).add(operation);
}

// Counts one settled part and, on the last, gives the caller the answer. Any failed item makes the
// whole call a failure, even beside many saved ones; the caller finds the rest by leaving out the
// items the error names.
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
            // A lone request that failed for want of a network keeps that error, so the caller can
            // react to its code. If one part of three failed while others saved, the error is a
            // partial failure listing that part's items. A size refusal is also turned into a
            // partial failure, so it names the item that was too large.
            error = single ? *batch->wholeError : CloudError::partialFailure(batch->failed);
        }
    }
    // The callbacks run without the lock. With pending at zero no part is left that could still
    // write to the lists.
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

// The full pass

void KTCloudKitManager::_logStepTime(const QString& pattern) const
{
    // Times are measured from the start of the latest pass; before the first pass the log shows
    // zero. The start is copied under the lock, and the log is written outside it. 1500 ms give
    // 1.5, written as 1.500000.
    std::optional<KTDate> start;
    {
        std::lock_guard lock(_mutex);
        start = _syncStart;
    }
    const double seconds =
        start ? static_cast<double>(KTDate::now().milliseconds() - start->milliseconds()) / kMillisecondsPerSecond
              : 0.0;
    platform::Log::write(QString(pattern).replace(QStringLiteral("%f"),
                                                  QString::number(seconds, 'f', kLoggedSecondsDecimals)));
}

// Answers from what is already known and sends no request. False stops a pass before it starts and
// keeps the migration from querying.
bool KTCloudKitManager::_isConnected() const
{
    // The fault injector's network is looked at directly too: it is the
    // embedded server's own answer, known before the monitor's next look.
    // Before the monitor's first report the request itself finds out.
    const auto& faults = _environment.container->faultInjector();
    const bool reported = _lastConnection != 0;
    return reported && !(faults && faults->isNetworkDown());
}

bool KTCloudKitManager::_isCloudKitOn() const
{
    // Without a function to ask, the switch counts as on.
    return _environment.isCloudKitOn ? _environment.isCloudKitOn() : true;
}

// Without a main queue the block runs at once on the calling thread. Callers therefore must not
// hold _mutex, since a block may start a pass, which locks it.
void KTCloudKitManager::_onMain(std::function<void()> block) const
{
    if (_environment.mainQueue) {
        _environment.mainQueue(std::move(block));
    } else {
        block();
    }
}

void KTCloudKitManager::_post(const QString& name) const
{
    platform::NotificationCenter::defaultCenter().post(name);
}

// Entry for a full pass. The one-time clearing of the cache comes first, so that this pass already
// reads from the beginning. The account is asked each time, and the identity is compared before
// _startPass, so a pass does not use tokens that belong to another account.
void KTCloudKitManager::syncChangesFromCloudKit()
{
    auto& defaults = *_environment.defaults;
    if (!defaults.onGetDidClearCacheForTwoOh()) {
        resetSyncCache();
        defaults.onSetDidClearCacheForTwoOh(true);
    }
    checkAccount([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->_checkForUpdatedUbiquityIdentity();
            self->_startPass();
        }
    });
}

// Compares the account with the one seen last. With none stored, the current one is taken and
// nothing is cleared; with the same one, nothing happens. After a change the new identity is
// stored even with the switch off, but only with it on are the reminders and the cache touched.
void KTCloudKitManager::_checkForUpdatedUbiquityIdentity()
{
    auto& defaults = *_environment.defaults;
    const auto current = _environment.container->ubiquityIdentityToken();
    const auto stored = defaults.onGetUseriCloudIdentityToken();
    if (!stored) {
        defaults.onSetUseriCloudIdentityToken(current);
        return;
    }
    if (current && *current == *stored) {
        return;
    }
    defaults.onSetUseriCloudIdentityToken(current);
    if (!_isCloudKitOn()) {
        return;
    }
    // Another account's reminders must not mix with this one's; a sign-out keeps them.
    if (current && _environment.reminders) {
        _environment.reminders->clearCoreData();
    }
    // The tokens describe another account's zones. Kept, they would hide everything this account's
    // zones already hold.
    resetSyncCache();
}

// Starts a pass unless one is running. It does not ask the account again but relies on the flag
// from checkAccount; without access it returns without any notice.
void KTCloudKitManager::_startPass()
{
    if (!hasiCloudAccess()) {
        return;
    }
    if (!_isConnected()) {
        // Nothing runs here, but observers of the syncing state still see a start and an end
        // around the notice.
        _setIsSyncing(true);
        _post(KTiCloudSyncUnreachableErrorNotification);
        _setIsSyncing(false);
        return;
    }
    std::uint64_t generation = 0;
    {
        // The checks and the marking of the pass as running are one step.
        std::lock_guard lock(_mutex);
        // A request during a running pass is remembered and not lost. It is one flag, so five
        // requests in the meantime lead to a single further pass, which _endPass starts.
        if (_passRunning) {
            _passRequested = true;
            return;
        }
        _passRunning = true;
        // From here on, callbacks holding an earlier number are turned away by _isCurrent. The
        // flags below belong to one pass and are cleared together with the change of number.
        generation = ++_generation;
        _didReceiveCriticalError = false;
        _zoneRecreated = false;
        _deletionsReported = false;
        _didMigrate = false;
        _uploadAgain = false;
        _syncStart = KTDate::now();
    }
    // Outside the lock, because it calls observers, and these may call back into methods that lock
    // _mutex.
    _setIsSyncing(true);
    // The timer is not cancelled when the pass ends earlier. It carries its generation and does
    // nothing if that pass is no longer the running one.
    _environment.scheduler->schedule(
        [weak = weak_from_this(), generation] {
            if (auto self = weak.lock()) {
                self->_timeoutPeriodReached(generation);
            }
        },
        kPassTimeout);
    // The single way out on an error for the steps of this pass. It binds the generation, so a
    // failure that arrives late cannot end a later pass.
    const auto failure = [weak = weak_from_this(), generation](const std::optional<CloudError>& error) {
        if (auto self = weak.lock()) {
            self->_endPass(generation, error);
        }
    };
    // The zone comes first because every private record identifier needs it. Remote changes are
    // read before anything is pushed, so most differences are settled by the merge before the
    // uploads. Each link checks the generation before going on, because the pass may have timed
    // out while its request was under way.
    fetchPrivateRecordZone(
        _migrationStep(generation, failure, [weak = weak_from_this(), generation, failure] {
            auto self = weak.lock();
            if (!self || !self->_isCurrent(generation)) {
                return;
            }
            self->_fetchRemoteChanges(generation, kMaxAttempts, [weak, generation, failure] {
                auto self = weak.lock();
                if (!self || !self->_isCurrent(generation)) {
                    return;
                }
                // With the switch off the pass ends after reading: nothing local is uploaded or
                // deleted on the server, and the subscriptions stay as they are.
                if (!self->_isCloudKitOn()) {
                    self->_logStepTime(kSyncingTookLog);
                    self->_endPass(generation, std::nullopt);
                    return;
                }
                self->_pushLocalAdditions(generation, [weak, generation, failure] {
                    auto self = weak.lock();
                    if (!self || !self->_isCurrent(generation)) {
                        return;
                    }
                    self->_pushLocalChanges(generation, [weak, generation, failure] {
                        auto self = weak.lock();
                        if (!self || !self->_isCurrent(generation)) {
                            return;
                        }
                        self->handleSharedChanges([weak, generation, failure] {
                            auto self = weak.lock();
                            if (!self || !self->_isCurrent(generation)) {
                                return;
                            }
                            self->_handleLocalDeletions(generation, [weak, generation, failure] {
                                auto self = weak.lock();
                                if (!self || !self->_isCurrent(generation)) {
                                    return;
                                }
                                // Null and 0 make the first call build its own list; later calls
                                // continue in it.
                                self->_checkForDeletedItems(generation, nullptr, 0, [weak, generation, failure] {
                                    auto self = weak.lock();
                                    if (!self || !self->_isCurrent(generation)) {
                                        return;
                                    }
                                    const auto finish = [weak, generation] {
                                        if (auto self = weak.lock()) {
                                            if (self->_environment.reminders) {
                                                self->_environment.reminders->deDupeDatabase();
                                            }
                                            self->_createSubscriptionForReminders();
                                            self->_createSharedSubscriptionForReminders();
                                            self->_logStepTime(kSyncingTookLog);
                                            self->_endPass(generation, std::nullopt);
                                        }
                                    };
                                    // Set by _handleMissingRecord in the steps before. The
                                    // exchange also clears it, so the upload is repeated at most
                                    // once in this pass.
                                    bool uploadAgain = false;
                                    {
                                        std::lock_guard lock(self->_mutex);
                                        uploadAgain = std::exchange(self->_uploadAgain, false);
                                    }
                                    // An edit the server no longer had a record for goes up
                                    // in this pass, so a device that looks next finds it.
                                    if (uploadAgain) {
                                        self->_pushLocalAdditions(generation, finish, failure);
                                    } else {
                                        finish();
                                    }
                                });
                            });
                        }, false);
                    }, failure);
                }, failure);
            }, failure);
        }),
        [failure](const CloudError& error) { failure(error); });
}

// Returns the step as a function, for use as the completion of the zone search. next is called
// both when there was nothing to migrate and after a migration; only the latter sets the mark.
// With the switch off the migration is skipped, as it writes to the server.
std::function<void()> KTCloudKitManager::_migrationStep(std::uint64_t generation, StepFailure failure,
                                                        std::function<void()> next)
{
    // Before the remote changes, so that this pass already brings the copies.
    return [weak = weak_from_this(), generation, failure, next] {
        auto self = weak.lock();
        if (!self || !self->_isCurrent(generation)) {
            return;
        }
        if (!self->_isCloudKitOn()) {
            next();
            return;
        }
        self->_migrateCloudKitDataToPrivateZone(
            next,
            [weak, next] {
                if (auto self = weak.lock()) {
                    std::lock_guard lock(self->_mutex);
                    // Set before next runs, so that _endPass finds it and follows up with a second
                    // pass. The lock ends with this block, as the following steps lock _mutex
                    // themselves.
                    self->_didMigrate = true;
                }
                next();
            },
            failure);
    };
}

// Both parts are needed. After a normal end the number is unchanged until the next pass starts, so
// only _passRunning tells that it is over; once another pass runs, only the number tells them
// apart.
bool KTCloudKitManager::_isCurrent(std::uint64_t generation) const
{
    std::lock_guard lock(_mutex);
    return _passRunning && _generation == generation;
}

// Turns the error that ended a pass into notices. Fatal posts two, a missing network one, and
// other decisions none. Each of them still marks the pass as critical, which keeps _endPass from
// storing a new date for the last sync. No error at all leaves everything untouched.
void KTCloudKitManager::_handleError(const std::optional<CloudError>& error)
{
    const auto type = KTCloudKitErrorHandler::handleError(error);
    if (type == KTCloudKitErrorType::None) {
        return;
    }
    if (type == KTCloudKitErrorType::Fatal) {
        _post(KTiCloudSyncFatalErrorNotification);
        _postSyncError(*error);
    } else if (type == KTCloudKitErrorType::NetworkUnavailable) {
        _post(KTiCloudSyncUnreachableErrorNotification);
    }
    std::lock_guard lock(_mutex);
    _didReceiveCriticalError = true;
}

// Ends the pass on success and on failure alike. The finished notice is posted after a failed pass
// too, following the error notices, so a listener cannot take it as proof of success.
void KTCloudKitManager::_endPass(std::uint64_t generation, const std::optional<CloudError>& error)
{
    {
        std::lock_guard lock(_mutex);
        // Each pass ends once; a callback of an earlier pass, or one after the
        // time-out, finds another generation and does nothing.
        if (!_passRunning || _generation != generation) {
            return;
        }
    }
    _handleError(error);
    bool again = false;
    bool critical = false;
    bool migrated = false;
    {
        // The lock was released while the notices went out, and the time-out may have ended the
        // pass meanwhile. It is checked again so that the pass is not ended twice.
        std::lock_guard lock(_mutex);
        if (!_passRunning || _generation != generation) {
            return;
        }
        // Cleared before the block below is queued, as _startPass would otherwise only note the
        // request. The exchanges take the flags and reset them in the same locked step.
        _passRunning = false;
        again = std::exchange(_passRequested, false);
        critical = std::exchange(_didReceiveCriticalError, false);
        migrated = std::exchange(_didMigrate, false);
    }
    if (!critical) {
        _environment.defaults->onSetLastSyncDate(KTDate::now());
    }
    _onMain([weak = weak_from_this(), again, migrated] {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // A pass that moved records out of the default zone is followed by
        // another, whose end is the one announced.
        if (!migrated) {
            self->_post(KTiCloudSyncFinishedNotification);
        }
        // Set to false before a following pass starts. In the other order it would switch off the
        // state that pass has just switched on.
        self->_setIsSyncing(false);
        if (again || migrated) {
            // The account was checked for the pass that just ended, so the follow-up starts
            // directly.
            self->_startPass();
        }
    });
}

// Ends a pass that has taken too long, without storing a last sync date. Requests already sent are
// not cancelled; their answers are ignored by the steps that check the generation. A request
// waiting for a further pass is dropped as well.
void KTCloudKitManager::_timeoutPeriodReached(std::uint64_t generation)
{
    {
        std::lock_guard lock(_mutex);
        if (!_passRunning || _generation != generation) {
            return;
        }
        _passRunning = false;
        _passRequested = false;
        // Whatever of this pass still answers belongs to a generation gone by.
        ++_generation;
    }
    // If pass 7 times out, the number becomes 8 and the next pass gets 9, so an answer still
    // carrying 7 matches neither.
    _onMain([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->_post(KTiCloudSyncTimeoutErrorNotification);
            self->_setIsSyncing(false);
        }
    });
}

// Remote changes

void KTCloudKitManager::_fetchRemoteChanges(std::uint64_t generation, int attemptsLeft, std::function<void()> success,
                                            std::function<void(const std::optional<CloudError>&)> failure)
{
    // Asks which zones changed since the stored token, then reads the private zone if it is among
    // them. Without a token, or with one that cannot be read, the changes come from the beginning.
    auto& defaults = *_environment.defaults;
    const auto stored = defaults.onGetPrivateDBToken();
    const auto token = stored ? ServerChangeToken::unarchive(*stored) : std::nullopt;
    _logStepTime(kFetchStartedLog);
    auto operation = std::make_shared<platform::cloud::FetchDatabaseChangesOperation>(token);
    operation->qualityOfService = platform::cloud::QualityOfService::UserInitiated;
    // Filled by the two blocks below while the operation runs and read in its completion, hence
    // shared.
    auto changed = std::make_shared<std::vector<RecordZoneID>>();
    auto deleted = std::make_shared<std::vector<RecordZoneID>>();
    operation->recordZoneWithIDChangedBlock = [changed](const RecordZoneID& zone) { changed->push_back(zone); };
    operation->recordZoneWithIDWasDeletedBlock = [deleted](const RecordZoneID& zone) { deleted->push_back(zone); };
    operation->fetchDatabaseChangesCompletionBlock =
        [weak = weak_from_this(), generation, attemptsLeft, success, failure, changed, deleted,
         fromStart = !token](const std::optional<ServerChangeToken>& newToken, bool, const std::optional<CloudError>& error) {
            auto self = weak.lock();
            if (!self || !self->_isCurrent(generation)) {
                return;
            }
            self->_logStepTime(kZoneChangesLog);
            const auto type = KTCloudKitErrorHandler::handleError(error);
            // The token is dropped and the question asked from the beginning. Expired tokens and
            // retry delays draw on the same count: from 3, two further requests are possible, and
            // with 1 left the error ends the step.
            if (type == KTCloudKitErrorType::ChangeTokenExpired && attemptsLeft > 1) {
                self->_environment.defaults->onSetPrivateDBToken(std::nullopt);
                self->_fetchRemoteChanges(generation, attemptsLeft - 1, success, failure);
                return;
            }
            if (type == KTCloudKitErrorType::Retry && attemptsLeft > 1 &&
                self->_retryAfter(*error, [weak, generation, attemptsLeft, success, failure] {
                    // Checked after the wait as well, since the pass may have timed out during the
                    // delay.
                    if (auto again = weak.lock(); again && again->_isCurrent(generation)) {
                        again->_fetchRemoteChanges(generation, attemptsLeft - 1, success, failure);
                    }
                })) {
                return;
            }
            if (type != KTCloudKitErrorType::None) {
                failure(error);
                return;
            }
            const auto zone = self->privateRecordZoneID();
            // Archived now but only handed to the defaults in finish. If a later step fails, the
            // old token stays and the same changes are named again.
            const auto stored = newToken ? std::optional<QByteArray>(newToken->archive()) : std::nullopt;
            // Serves as the success of each path below, whether the zone is read, made again or
            // unchanged, so that the token is stored in one place.
            const auto finish = [weak, generation, success, stored] {
                auto self = weak.lock();
                if (!self || !self->_isCurrent(generation)) {
                    return;
                }
                self->_logStepTime(kFetchFinishedLog);
                bool recreated = false;
                {
                    std::lock_guard lock(self->_mutex);
                    recreated = self->_zoneRecreated;
                }
                // Stored only once every change has been applied (deletions are
                // not while the switch is off; see the zone's token). After the
                // zone was made again the next pass reads it from the beginning,
                // so what another device put there first arrives too.
                if (self->_isCloudKitOn()) {
                    self->_environment.defaults->onSetPrivateDBToken(recreated ? std::nullopt : stored);
                }
                success();
            };
            // Read from the beginning, the changes name every zone there is
            // and no deletion: a known zone they leave out is gone.
            const bool listed = zone && std::find(changed->begin(), changed->end(), *zone) != changed->end();
            // Two signs count: the zone is named as deleted, or a list read from the beginning
            // leaves it out. With a token, a zone missing from the list is merely unchanged. If no
            // zone is known yet, nothing can be gone.
            const bool gone = zone && (std::find(deleted->begin(), deleted->end(), *zone) != deleted->end() ||
                                       (fromStart && !listed));
            if (gone) {
                self->_recreatePrivateZone(generation, finish, failure);
                return;
            }
            if (!listed) {
                // A token taken means the zone has not changed since it.
                if (!fromStart) {
                    std::lock_guard lock(self->_mutex);
                    // Tells _checkForDeletedItems that it has nothing to look up in this pass.
                    self->_deletionsReported = true;
                }
                finish();
                return;
            }
            self->_fetchZoneChanges(generation, kMaxAttempts, false, finish, failure);
        };
    _database(false).add(operation);
}

// Reads the zone's records since its own token, which is separate from the database's token.
// fromStart ignores the stored token without erasing it. Records are applied as they arrive,
// before it is known whether the whole read succeeds; reading them again later is harmless, as an
// unchanged record only has its flags set.
void KTCloudKitManager::_fetchZoneChanges(std::uint64_t generation, int attemptsLeft, bool fromStart,
                                          std::function<void()> success,
                                          std::function<void(const std::optional<CloudError>&)> failure)
{
    const auto zone = privateRecordZoneID();
    if (!zone) {
        success();
        return;
    }
    auto& defaults = *_environment.defaults;
    const auto stored = fromStart ? std::nullopt : defaults.onGetPrivateZoneToken();
    const auto token = stored ? ServerChangeToken::unarchive(*stored) : std::nullopt;
    platform::cloud::FetchRecordZoneChangesOperation::ZoneConfiguration configuration;
    configuration.previousServerChangeToken = token;
    auto operation = std::make_shared<platform::cloud::FetchRecordZoneChangesOperation>(
        std::vector<RecordZoneID>{*zone},
        std::map<RecordZoneID, platform::cloud::FetchRecordZoneChangesOperation::ZoneConfiguration>{
            {*zone, configuration}});
    operation->qualityOfService = platform::cloud::QualityOfService::UserInitiated;
    // Read once for the whole operation. The deletions, the sweep for missing records and the
    // storing of the token then follow the same decision, even if the switch is turned while the
    // request runs.
    const bool applyDeletions = _isCloudKitOn();
    // From the zone's beginning every live record comes, so what is missing was deleted elsewhere.
    auto seen = token ? nullptr : std::make_shared<std::set<QString>>();
    // seen collects the names only in a read from the beginning and is null otherwise. It is
    // filled before the record is applied, and also for records the merge leaves alone, so that
    // none of them is later taken for missing.
    operation->recordChangedBlock = [weak = weak_from_this(), seen](const RecordPtr& record) {
        if (auto self = weak.lock()) {
            if (seen) {
                seen->insert(record->recordID().recordName());
            }
            self->_handleRemoteRecord(record);
        }
    };
    operation->recordWithIDWasDeletedBlock = [weak = weak_from_this(), applyDeletions](const RecordID& recordID,
                                                                                        const QString&) {
        auto self = weak.lock();
        // A record's name is the reminder's identifier, which is how the local copy is found. A
        // deletion for a reminder this device does not have is passed over.
        if (!self || !applyDeletions || !self->_environment.reminders) {
            return;
        }
        if (auto local = self->_environment.reminders->fetchReminderWithReminderID(recordID.recordName())) {
            self->_environment.reminders->deleteReminder(local, false);
        }
    };
    // Tokens given in the middle of the read are not stored. The one used comes from the zone's
    // completion, so an interrupted read starts again from the old token.
    operation->recordZoneChangeTokensUpdatedBlock = [weak = weak_from_this()](const RecordZoneID&,
                                                                              const std::optional<ServerChangeToken>&) {
        (void)weak;
    };
    operation->fetchRecordZoneChangesCompletionBlock = nullptr;
    // Carries the zone's final token from its own completion to the completion of the whole
    // operation, which stores it after the sweep. If none was given, none is stored and the next
    // read begins at the start.
    auto zoneToken = std::make_shared<std::optional<ServerChangeToken>>();
    operation->recordZoneFetchCompletionBlock = [weak = weak_from_this(), zoneToken](const RecordZoneID&,
                                                            const std::optional<ServerChangeToken>& newToken, bool,
                                                            const std::optional<CloudError>&) {
        if (auto self = weak.lock()) {
            self->_logStepTime(kRecordChangesLog);
        }
        *zoneToken = newToken;
    };
    operation->fetchRecordZoneChangesCompletionBlock = [weak = weak_from_this(), generation, attemptsLeft, fromStart,
                                                        success, failure, zoneToken, seen,
                                                        applyDeletions](const std::optional<CloudError>& error) {
        auto self = weak.lock();
        if (!self || !self->_isCurrent(generation)) {
            return;
        }
        std::optional<CloudError> zoneError = error;
        // An error of the single zone arrives wrapped in a partial failure. Only one zone was
        // asked for, so the first entry is its error, and the decisions below look at that instead
        // of the wrapper.
        if (error && error->code() == CloudErrorCode::PartialFailure && !error->partialErrorsByZoneID().empty()) {
            zoneError = error->partialErrorsByZoneID().begin()->second;
        }
        const auto type = KTCloudKitErrorHandler::handleError(zoneError);
        // The expired token stays stored until a read from the beginning
        // replaces it: should the zone be made again meanwhile, the server
        // still answers it with the zone's deletion, and nothing is taken for
        // deleted here that only went with the zone.
        if (type == KTCloudKitErrorType::ChangeTokenExpired && attemptsLeft > 1) {
            self->_fetchZoneChanges(generation, attemptsLeft - 1, true, success, failure);
            return;
        }
        if (type == KTCloudKitErrorType::Retry && attemptsLeft > 1 &&
            self->_retryAfter(*zoneError, [weak, generation, attemptsLeft, fromStart, success, failure] {
                if (auto again = weak.lock(); again && again->_isCurrent(generation)) {
                    // fromStart is passed on unchanged. After an expired token the stored one is
                    // still the expired one, and using it again would lead back to the same
                    // refusal.
                    again->_fetchZoneChanges(generation, attemptsLeft - 1, fromStart, success, failure);
                }
            })) {
            return;
        }
        // Checked before the general failure, so that a zone removed on the server is made again
        // instead of ending the pass.
        if (zoneError && (zoneError->code() == CloudErrorCode::ZoneNotFound ||
                          zoneError->code() == CloudErrorCode::UserDeletedZone)) {
            self->_recreatePrivateZone(generation, success, failure);
            return;
        }
        if (type != KTCloudKitErrorType::None) {
            failure(zoneError);
            return;
        }
        // Without the set the read went on from a token, so every deletion since then was named
        // and applied above.
        if (!seen) {
            std::lock_guard lock(self->_mutex);
            self->_deletionsReported = true;
        }
        if (seen && applyDeletions && self->_environment.reminders) {
            for (const auto& local : self->_environment.reminders->fetchAllReminders()) {
                const auto fields = local->snapshot();
                // Only a reminder that had reached the user's own zone and has nothing waiting to
                // be sent is removed. If the zone holds A and B and the device A, B and C, an
                // unchanged persisted C is deleted. A C with local changes stays, and
                // _pushLocalChanges finds its record missing and has it uploaded again.
                if (fields.didPersistToiCloud && !fields.hasLocalChanges && !fields.shouldDeleteRemote &&
                    !fields.sharedZoneID && fields.reminderID && !seen->count(*fields.reminderID)) {
                    self->_environment.reminders->deleteReminder(local, false);
                }
            }
        }
        // With the switch off the deletions were not applied: the changes are
        // read again once it is on, or those deletions would be lost.
        if (applyDeletions) {
            self->_environment.defaults->onSetPrivateZoneToken(
                *zoneToken ? std::optional<QByteArray>((*zoneToken)->archive()) : std::nullopt);
        }
        success();
    };
    _database(false).add(operation);
}

// success is called after the new zone is known, so the pass goes on and the additions step
// uploads into it.
void KTCloudKitManager::_recreatePrivateZone(std::uint64_t generation, std::function<void()> success,
                                             std::function<void(const std::optional<CloudError>&)> failure)
{
    // The zone went away on the server with every record in it: forget it,
    // start the changes over, and upload every live reminder again. Nothing
    // local is deleted in this pass.
    {
        std::lock_guard lock(_mutex);
        _privateRecordZoneID.reset();
        // Read later in this pass: the database token is then not stored, and the check for
        // deleted items is skipped.
        _zoneRecreated = true;
    }
    // The file has to go as well as the value in memory. Otherwise the search below would restore
    // the old zone from it and not ask the server at all.
    QFile::remove(_environment.zoneFilePath);
    auto& defaults = *_environment.defaults;
    defaults.onSetPrivateDBToken(std::nullopt);
    defaults.onSetPrivateZoneToken(std::nullopt);
    if (_environment.reminders && _environment.database) {
        for (const auto& reminder : _environment.reminders->fetchAllReminders()) {
            const auto fields = reminder->snapshot();
            // Tombstones are left out, as their records went with the zone and must not be
            // uploaded. Reminders shared by others live in another zone and are not affected.
            if (!fields.shouldDeleteRemote && !fields.sharedZoneID && fields.reminderID) {
                KTSyncWrite write;
                write.didPersistToiCloud = false;
                _environment.database->applySyncWrite(*fields.reminderID, fields.modified_date, write);
            }
        }
    }
    fetchPrivateRecordZone(
        [weak = weak_from_this(), generation, success] {
            if (auto self = weak.lock(); self && self->_isCurrent(generation)) {
                success();
            }
        },
        [failure](const CloudError& error) { failure(error); });
}

// Remote records and the merge rule

void KTCloudKitManager::_handleRemoteRecord(const RecordPtr& record)
{
    // Decides for one incoming record: a known reminder is merged, an unknown one from the private
    // zone is stored as new, and anything else is left. Share records and calls before a store is
    // attached are passed over.
    if (!record || record->isShare() || !_environment.reminders) {
        return;
    }
    const QString name = record->recordID().recordName();
    if (auto local = _environment.reminders->fetchReminderWithReminderID(name)) {
        _mergeLocalReminderObject(local, record);
        return;
    }
    // Only a record without a local reminder is held to the zone. One that matches a reminder has
    // been merged above, wherever it came from.
    if (record->recordID().zoneID().zoneName() != kPrivateZoneName) {
        platform::Log::write(kDefaultZoneLog);
        return;
    }
    _environment.reminders->saveReminder(KTCloudKitRecord::reminderFromRecord(*record), false);
}

// Settles a reminder against the server's record by the later modification date. Equal versions
// only get their flags set, a newer record is written to the store, and a newer reminder is sent
// to the server. The last case returns before the save is answered, so a caller cannot take the
// reminder as uploaded.
void KTCloudKitManager::_mergeLocalReminderObject(const std::shared_ptr<KTReminderObject>& reminder,
                                                  const RecordPtr& record)
{
    if (!record || record->isShare() || !_environment.reminders || !_environment.database) {
        return;
    }
    // Read again from the store, because the caller may have picked the object up before a request
    // that took a while. If the reminder has gone since, there is nothing to merge.
    const auto local = _environment.reminders->fetchReminderWithReminderID(reminder->reminderID());
    if (!local) {
        return;
    }
    const auto fields = local->snapshot();
    const QString name = fields.reminderID.value_or(QString());
    // A deletion made here is still waiting. The record is deleted on the server instead of being
    // merged, which would bring the reminder back.
    if (fields.shouldDeleteRemote) {
        _deleteTombstones({local});
        return;
    }
    // Records that both sides agree. The modification date read above goes with the write, so the
    // store can tell whether the reminder is still the version that was compared.
    const auto markInStep = [database = _environment.database, name, modified = fields.modified_date] {
        KTSyncWrite write;
        write.hasLocalChanges = false;
        write.didPersistToiCloud = true;
        database->applySyncWrite(name, modified, write);
    };
    // A shared copy keeps its link while the owner's record names none (see
    // below): that kept link is no difference, or every reading of the zone
    // would rewrite the copy and reschedule its notifications.
    auto compared = fields;
    if (fields.sharedZoneID && !record->stringForKey(KTReminderKey::shareURL)) {
        compared.shareURL.reset();
    }
    if (!KTCloudKitRecord::differsFromRemoteRecord(compared, *record)) {
        // No values are written, so an unchanged record causes no rescheduling of notifications.
        markInStep();
        return;
    }
    const auto remote = record->dateForKey(KTReminderKey::modified_date);
    // Local 2000 against remote 1000 keeps the local values. At equal dates the server wins, so
    // devices with the same date settle on one version. A record without a date loses to a dated
    // reminder, and a reminder without a date always yields.
    const bool localWins = fields.modified_date && (!remote || fields.modified_date->milliseconds() > remote->milliseconds());
    if (!localWins) {
        auto values = KTCloudKitRecord::reminderFromRecord(*record);
        // The zone of a share is known to the local copy and is carried over. Without it the
        // written reminder would pass for one of the user's own, and later steps would look for it
        // in the private zone.
        values->setSharedZoneID(fields.sharedZoneID);
        // A copy shared with the user keeps its link while the owner's record
        // names none: the link is how the copy is found to check and leave.
        if (fields.sharedZoneID && !values->shareURL()) {
            values->setShareURL(fields.shareURL);
        }
        KTSyncWrite write;
        write.values = values;
        write.hasLocalChanges = false;
        write.didPersistToiCloud = true;
        // Notifications and the badge follow only a write that took place. If the store refused
        // it, the reminder has a different state, and scheduling from the record would not match
        // it.
        if (_environment.database->applySyncWrite(name, fields.modified_date, write)) {
            _environment.reminders->_scheduleNotificationsForReminder(values);
            _environment.reminders->_updateBadgeIcon();
        }
        return;
    }
    const auto& zone = record->recordID().zoneID();
    // Decides which database the save goes to. The private zone belongs to the current user and
    // gives false; a zone of another owner gives true.
    const bool shared = !zone.isDefaultZone() && zone.ownerName() != RecordZoneID::currentUserName();
    _beginPush();
    // The record is copied because the save writes the reminder's values into it, and the one
    // passed in still belongs to the caller. The begun push is ended by both callbacks, as the
    // counter must return to zero.
    _saveUpdatedRecord(
        local, record->copy(), shared, kUpdateConflictAttempts,
        [weak = weak_from_this(), markInStep] {
            markInStep();
            if (auto self = weak.lock()) {
                self->_endPush();
            }
        },
        [weak = weak_from_this()](const std::optional<KTCloudKitError>&) {
            if (auto self = weak.lock()) {
                self->_endPush();
            }
        });
}

// Counts saves under way outside the pass's own bookkeeping and shows them as syncing. Only the
// step from 0 to 1 announces, and only without a pass, which announces itself. The increment
// stands first in the condition, so it happens in any case. Each call needs one _endPush.
void KTCloudKitManager::_beginPush()
{
    bool announce = false;
    {
        std::lock_guard lock(_mutex);
        announce = _pushesInFlight++ == 0 && !_passRunning;
    }
    if (announce) {
        _setIsSyncing(true);
    }
}

void KTCloudKitManager::_endPush()
{
    bool announce = false;
    {
        std::lock_guard lock(_mutex);
        // With two pushes in flight the count goes 2, 1, 0, and only the last announces the end.
        // While a pass runs nothing is announced, since the pass will do so when it ends.
        announce = --_pushesInFlight == 0 && !_passRunning;
    }
    if (announce) {
        _setIsSyncing(false);
    }
}

// Pushes of local additions and changes

void KTCloudKitManager::_pushLocalAdditions(std::uint64_t generation, std::function<void()> completion,
                                            std::function<void(const std::optional<CloudError>&)> failure)
{
    // Uploads the reminders the server has not had yet, in one saveRecords call, and goes on when
    // all are saved or merged. The pass also comes here a second time for reminders whose record
    // turned out to be missing.
    std::vector<std::shared_ptr<KTReminderObject>> additions;
    for (const auto& reminder : _environment.reminders->fetchAllRemindersNotSentToServer()) {
        // A tombstone uploaded would bring the reminder back on every other device.
        if (!reminder->shouldDeleteRemote()) {
            additions.push_back(reminder);
        }
    }
    if (additions.empty()) {
        completion();
        return;
    }
    std::vector<RecordPtr> records;
    // The modification dates as they were when the records were built. _markPersisted hands them
    // to the store, so that an edit made during the upload can be told apart.
    std::map<QString, std::optional<KTDate>> readDates;
    std::map<RecordID, std::shared_ptr<KTReminderObject>> byID;
    for (const auto& reminder : additions) {
        records.push_back(createRecordFromReminder(*reminder));
        readDates.emplace(reminder->reminderID().value_or(QString()), reminder->modified_date());
        // Leads from a failed item in the error back to its reminder.
        byID.emplace(records.back()->recordID(), reminder);
    }
    // Saved only where the server has no such record: one already there (an
    // upload whose answer was lost, a zone another device filled again) is
    // merged by the newer modification, never overwritten by an older copy.
    saveRecords(
        std::move(records), {}, false, false, false,
        [weak = weak_from_this(), generation, completion, readDates](const std::vector<RecordPtr>& saved,
                                                                     const std::vector<RecordID>&) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // Marked even if the pass has timed out meanwhile, because the server has the records
            // either way. Only the next step depends on the generation.
            self->_markPersisted(saved, readDates);
            if (self->_isCurrent(generation)) {
                completion();
            }
        },
        [weak = weak_from_this(), generation, completion, failure, readDates, byID](const CloudError& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            // Only what the server saved counts as persisted; the rest goes next pass.
            const bool partial = error.code() == CloudErrorCode::PartialFailure;
            // A failure brings only the error, so the saved items are worked out from it: with A,
            // B and C sent and B named in the partial failure, A and C were saved. After any other
            // error none is taken as saved. The records made here serve only to carry their names.
            std::vector<RecordPtr> saved;
            for (const auto& [recordID, reminder] : byID) {
                if (partial && !error.partialErrorsByItemID().count(recordID)) {
                    saved.push_back(std::make_shared<platform::cloud::Record>(KTCloudKitRecord::recordType(), recordID));
                }
            }
            self->_markPersisted(saved, readDates);
            // Stays true only if each failed item was a conflict that came with the server's
            // version and could be merged. One other error makes the step fail, but the remaining
            // conflicts are still merged first.
            bool onlyConflicts = partial;
            if (partial) {
                for (const auto& [recordID, itemError] : error.partialErrorsByItemID()) {
                    const auto reminder = byID.find(recordID);
                    if (itemError.code() != CloudErrorCode::ServerRecordChanged || !itemError.serverRecord() ||
                        reminder == byID.end()) {
                        onlyConflicts = false;
                        continue;
                    }
                    self->_mergeLocalReminderObject(reminder->second, itemError.serverRecord());
                }
            }
            if (self->_isCurrent(generation)) {
                onlyConflicts ? completion() : failure(error);
            }
        });
}

// Sets only the mark that the server has the reminder; the mark for local changes is not touched.
// A name without a remembered date was not part of this upload and is skipped.
void KTCloudKitManager::_markPersisted(const std::vector<RecordPtr>& saved,
                                       const std::map<QString, std::optional<KTDate>>& readDates)
{
    for (const auto& record : saved) {
        const QString name = record->recordID().recordName();
        const auto date = readDates.find(name);
        if (date == readDates.end()) {
            continue;
        }
        KTSyncWrite write;
        write.didPersistToiCloud = true;
        // An edit made during the upload keeps its date and is pushed next pass.
        _environment.database->applySyncWrite(name, date->second, write);
    }
}

// Does not upload straight away: it reads the server's version of each changed reminder and lets
// the merge decide, so a newer edit from another device is kept. The step completes when all reads
// are answered; it does not wait for the saves that the merges start.
void KTCloudKitManager::_pushLocalChanges(std::uint64_t generation, std::function<void()> completion,
                                          std::function<void(const std::optional<CloudError>&)> failure)
{
    std::vector<std::shared_ptr<KTReminderObject>> changes;
    for (const auto& reminder : _environment.reminders->fetchAllRemindersWithLocalChanges()) {
        // A shared reminder whose zone cannot be read is left out, since no record identifier can
        // be formed for it.
        if (!reminder->sharedZoneID() || RecordZoneID::unarchive(*reminder->sharedZoneID())) {
            changes.push_back(reminder);
        }
    }
    if (changes.empty()) {
        completion();
        return;
    }
    // Shared by all requests of this step. The last answer decides how it ends, and an error from
    // any of them is kept until then, so the other answers are still worked through.
    struct Progress {
        std::mutex mutex;
        int pending = 0;
        std::optional<CloudError> error;
    };
    auto progress = std::make_shared<Progress>();
    std::vector<std::vector<std::shared_ptr<KTReminderObject>>> batches;
    for (std::size_t start = 0; start < changes.size(); start += kBatchSize) {
        batches.emplace_back(changes.begin() + static_cast<std::ptrdiff_t>(start),
                             changes.begin() + static_cast<std::ptrdiff_t>(std::min(changes.size(), start + kBatchSize)));
    }
    // Each batch holds one count until every request has been added, so that quick answers cannot
    // finish the step early. With 450 private changes there are 3 batches: the count starts at 3,
    // rises to 6 with the requests, drops to 3 when the hold is released, and three answers bring
    // it to 0.
    progress->pending = static_cast<int>(batches.size());
    for (const auto& batch : batches) {
        std::vector<RecordID> privateIDs;
        std::vector<RecordID> sharedIDs;
        std::map<RecordID, std::shared_ptr<KTReminderObject>> byID;
        for (const auto& reminder : batch) {
            const QString name = reminder->reminderID().value_or(QString());
            const auto sharedZone = reminder->sharedZoneID() ? RecordZoneID::unarchive(*reminder->sharedZoneID())
                                                            : std::nullopt;
            // A shared reminder is addressed in its owner's zone, any other in the private one.
            // The identifier is also the key by which the answer is matched.
            const RecordID recordID = sharedZone ? RecordID(name, *sharedZone) : ckRecordIDWithRecordName(name);
            (sharedZone ? sharedIDs : privateIDs).push_back(recordID);
            byID.emplace(recordID, reminder);
        }
        // One request reaches one database, so a batch that holds both kinds is read with two.
        for (const bool shared : {false, true}) {
            auto& ids = shared ? sharedIDs : privateIDs;
            if (ids.empty()) {
                continue;
            }
            {
                std::lock_guard lock(progress->mutex);
                ++progress->pending;
            }
            auto operation = std::make_shared<platform::cloud::FetchRecordsOperation>(ids);
            operation->qualityOfService = platform::cloud::QualityOfService::Background;
            operation->fetchRecordsCompletionBlock =
                [weak = weak_from_this(), generation, progress, byID, completion, failure](
                    const std::map<RecordID, RecordPtr>& records, const std::optional<CloudError>& error) {
                    auto self = weak.lock();
                    if (!self || !self->_isCurrent(generation)) {
                        return;
                    }
                    const auto type = KTCloudKitErrorHandler::handleError(error);
                    if (type == KTCloudKitErrorType::PartialFailure) {
                        for (const auto& [recordID, itemError] : error->partialErrorsByItemID()) {
                            const auto reminder = byID.find(recordID);
                            // Only a record that does not exist is acted on. For other item errors
                            // nothing is changed locally, so those reminders keep their mark and
                            // come up again in the next pass.
                            if (itemError.code() != CloudErrorCode::UnknownItem || reminder == byID.end()) {
                                continue;
                            }
                            self->_handleMissingRecord(reminder->second);
                        }
                    } else if (type != KTCloudKitErrorType::None) {
                        std::lock_guard lock(progress->mutex);
                        progress->error = error;
                    }
                    // Done after an error too, as the records that did arrive can still be merged.
                    for (const auto& [recordID, record] : records) {
                        const auto reminder = byID.find(recordID);
                        if (record && reminder != byID.end()) {
                            self->_mergeLocalReminderObject(reminder->second, record);
                        }
                    }
                    std::optional<CloudError> failed;
                    {
                        std::lock_guard lock(progress->mutex);
                        if (--progress->pending > 0) {
                            return;
                        }
                        failed = progress->error;
                    }
                    if (failed) {
                        failure(failed);
                    } else {
                        completion();
                    }
                };
            _database(shared).add(operation);
        }
    }
    std::optional<CloudError> failed;
    {
        std::lock_guard lock(progress->mutex);
        // Releases the counts held for the batches. If the requests have all been answered by now,
        // none of them could finish the step, and it is finished here. Otherwise the last answer
        // reaches zero, so it is finished exactly once.
        progress->pending -= static_cast<int>(batches.size());
        if (progress->pending > 0) {
            return;
        }
        failed = progress->error;
    }
    failed ? failure(failed) : completion();
}

// Called when a read finds no record for a reminder, and decides between deleting the local copy
// and uploading it again.
void KTCloudKitManager::_handleMissingRecord(const std::shared_ptr<KTReminderObject>& reminder)
{
    // Deleted elsewhere only when it had reached the private zone and was not
    // edited since; otherwise it goes up again.
    const auto fields = reminder->snapshot();
    // Read again from the store, as the answer may come long after the reminder was picked up, and
    // an edit since then must count.
    const auto stored = _environment.reminders->fetchReminderWithReminderID(fields.reminderID);
    if (!stored) {
        return;
    }
    const auto current = stored->snapshot();
    if (current.didPersistToiCloud && !current.hasLocalChanges && !current.sharedZoneID) {
        _environment.reminders->deleteReminder(stored, false);
        return;
    }
    // Without the mark the reminder is among those not yet sent. _uploadAgain is raised only if
    // the store took the write, and makes the pass run the additions step once more before it
    // ends.
    KTSyncWrite write;
    write.didPersistToiCloud = false;
    if (_environment.database->applySyncWrite(current.reminderID.value_or(QString()), current.modified_date, write)) {
        std::lock_guard lock(_mutex);
        _uploadAgain = true;
    }
}

// Local deletions and the deleted-item check

void KTCloudKitManager::_deleteTombstones(const std::vector<std::shared_ptr<KTReminderObject>>& tombstones,
                                          std::function<void()> completion)
{
    // Deletes on the server first and locally only after the server's answer, so a failed deletion
    // is tried again in the next pass. The completion may be empty, as when the merge calls this
    // for a single tombstone.
    std::vector<std::shared_ptr<KTReminderObject>> owned;
    std::vector<std::shared_ptr<KTReminderObject>> shared;
    for (const auto& tombstone : tombstones) {
        (tombstone->sharedZoneID() ? shared : owned).push_back(tombstone);
    }
    // A reminder shared with this account is left, not deleted for its owner.
    if (!shared.empty()) {
        _leaveSharedTombstones(shared, [weak = weak_from_this(), owned, completion] {
            if (auto self = weak.lock()) {
                // Called again with only the user's own tombstones, so the shared branch is not
                // entered a second time. The completion is passed along and comes after both kinds
                // are done.
                self->_deleteTombstones(owned, completion);
            }
        });
        return;
    }
    std::vector<RecordID> privateIDs;
    std::map<RecordID, std::shared_ptr<KTReminderObject>> byID;
    for (const auto& tombstone : owned) {
        const RecordID recordID = ckRecordIDWithRecordName(tombstone->reminderID().value_or(QString()));
        privateIDs.push_back(recordID);
        byID.emplace(recordID, tombstone);
    }
    if (privateIDs.empty()) {
        if (completion) {
            completion();
        }
        return;
    }
    // Removes only the reminders the server named as deleted. saveRecords also lists those whose
    // record was already gone, so such tombstones do not stay behind.
    const auto removeDeleted = [weak = weak_from_this(), byID](const std::vector<RecordID>& deleted) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        std::vector<std::shared_ptr<KTReminderObject>> gone;
        for (const auto& recordID : deleted) {
            if (const auto tombstone = byID.find(recordID); tombstone != byID.end()) {
                gone.push_back(tombstone->second);
            }
        }
        if (!gone.empty()) {
            self->_environment.reminders->bulkDeleteReminders(gone, false, nullptr);
        }
    };
    saveRecords(
        {}, std::move(privateIDs), false, false, true,
        [removeDeleted, completion](const std::vector<RecordPtr>&, const std::vector<RecordID>& deleted) {
            removeDeleted(deleted);
            if (completion) {
                completion();
            }
        },
        [removeDeleted, byID, completion](const CloudError& error) {
            // Those the server did delete leave the list; the rest stay for the next pass.
            std::vector<RecordID> deleted;
            // As with additions, what the partial failure does not name has succeeded. After any
            // other error the list stays empty and every tombstone is kept.
            if (error.code() == CloudErrorCode::PartialFailure) {
                for (const auto& [recordID, reminder] : byID) {
                    if (!error.partialErrorsByItemID().count(recordID)) {
                        deleted.push_back(recordID);
                    }
                }
            }
            removeDeleted(deleted);
            // Called after a failure as well, so a deletion that did not work does not stop the
            // rest of the pass.
            if (completion) {
                completion();
            }
        });
}

void KTCloudKitManager::_handleLocalDeletions(std::uint64_t generation, std::function<void()> completion)
{
    const auto tombstones = _environment.reminders->fetchAllRemindersToDelete();
    if (tombstones.empty()) {
        completion();
        return;
    }
    _deleteTombstones(tombstones, [weak = weak_from_this(), generation, completion] {
        if (auto self = weak.lock(); self && self->_isCurrent(generation)) {
            completion();
        }
    });
}

// Looks up reminders page by page to find those whose record has vanished. This is for passes that
// read the zone without being told of deletions. The first call comes without candidates and
// builds the list; each answer then continues at the next offset.
void KTCloudKitManager::_checkForDeletedItems(
    std::uint64_t generation, std::shared_ptr<const std::vector<std::shared_ptr<KTReminderObject>>> candidates,
    std::size_t offset, std::function<void()> completion)
{
    if (!candidates) {
        bool skip = false;
        {
            std::lock_guard lock(_mutex);
            skip = _zoneRecreated || _deletionsReported;
        }
        // After the zone came back every reminder is on its way up again:
        // nothing is missing. Changes read on from a token named every
        // deletion: nothing is left to look up.
        if (skip) {
            completion();
            return;
        }
        auto list = std::make_shared<std::vector<std::shared_ptr<KTReminderObject>>>();
        for (const auto& reminder : _environment.reminders->fetchAllIncompleteReminders()) {
            // Only the user's own reminders that had reached the server can be missing there.
            // Completed ones are not among those fetched.
            if (!reminder->sharedZoneID() && reminder->didPersistToiCloud()) {
                list->push_back(reminder);
            }
        }
        // The list is fixed for all pages. Reminders deleted along the way leave the store but not
        // the list, so the offsets stay right and none is skipped.
        candidates = std::move(list);
    }
    // Also ends an empty list at once. With 450 candidates the offsets are 0, 200 and 400, and the
    // call with 450 completes.
    if (offset >= candidates->size()) {
        completion();
        return;
    }
    // Page by page, so no request is refused as too large.
    const std::size_t end = std::min(candidates->size(), offset + kBatchSize);
    std::vector<RecordID> ids;
    std::map<RecordID, std::shared_ptr<KTReminderObject>> byID;
    for (std::size_t index = offset; index < end; ++index) {
        const RecordID recordID = ckRecordIDWithRecordName((*candidates)[index]->reminderID().value_or(QString()));
        ids.push_back(recordID);
        byID.emplace(recordID, (*candidates)[index]);
    }
    auto operation = std::make_shared<platform::cloud::FetchRecordsOperation>(ids);
    operation->qualityOfService = platform::cloud::QualityOfService::Background;
    operation->fetchRecordsCompletionBlock = [weak = weak_from_this(), generation, candidates, end, byID, completion](
                                                 const std::map<RecordID, RecordPtr>&,
                                                 const std::optional<CloudError>& error) {
        auto self = weak.lock();
        if (!self || !self->_isCurrent(generation)) {
            return;
        }
        // Only a record expressly reported as unknown counts as missing. If the request fails as a
        // whole, nothing is deleted on its account, and the next page is still tried.
        if (KTCloudKitErrorHandler::handleError(error) == KTCloudKitErrorType::PartialFailure) {
            for (const auto& [recordID, itemError] : error->partialErrorsByItemID()) {
                const auto reminder = byID.find(recordID);
                if (itemError.code() == CloudErrorCode::UnknownItem && reminder != byID.end()) {
                    self->_handleMissingRecord(reminder->second);
                }
            }
        }
        self->_checkForDeletedItems(generation, candidates, end, completion);
    };
    _database(false).add(operation);
}

// Pushes

void KTCloudKitManager::remoteRecordIDWasUpdated(const RecordID& recordID)
{
    // Handles a push that names one record: the record is read from the private database and
    // merged, without a pass. Tokens are not touched, so the next pass is told of the same change
    // and finds nothing left to do.
    if (!_isCloudKitOn() || !_environment.reminders) {
        return;
    }
    _beginPush();
    _database(false).fetchRecordWithID(
        recordID, [weak = weak_from_this(), recordID](const RecordPtr& record, const std::optional<CloudError>& error) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            const auto type = KTCloudKitErrorHandler::handleError(error);
            // Told apart from the other errors because a missing record is an answer here: it says
            // that the reminder was deleted.
            const bool gone = error && error->code() == CloudErrorCode::UnknownItem;
            // The next pass brings what this push could not.
            if (type != KTCloudKitErrorType::None && !gone) {
                if (type != KTCloudKitErrorType::Retry) {
                    self->_postSyncError(*error);
                }
                // Every way out of this callback ends the push begun above, or the syncing state
                // would stay on.
                self->_endPush();
                return;
            }
            const auto local = self->_environment.reminders->fetchReminderWithReminderID(recordID.recordName());
            if (gone || !record) {
                // Deleted elsewhere, as the pass's zone changes would say too; a
                // copy shared with this account lives in another zone and stays.
                if (local && !local->sharedZoneID()) {
                    self->_environment.reminders->deleteReminder(local, false);
                }
            } else if (!record->isShare()) {
                if (local) {
                    self->_mergeLocalReminderObject(local, record);
                } else {
                    self->_environment.reminders->saveReminder(KTCloudKitRecord::reminderFromRecord(*record), false);
                }
            }
            self->_endPush();
        });
}

void KTCloudKitManager::handleRemoteShareNotification(const platform::cloud::CloudNotification&)
{
    // What changed is not in the push: the shared step looks, whatever the
    // switch, beside a pass if one runs, and reports nothing back.
    handleSharedChanges(nullptr, false);
}

// Record operations for the reminder service

void KTCloudKitManager::_failLater(KTCloudKitFailure failure) const
{
    // On the cloud's queue like every other answer: a caller that goes on to
    // store something after the call finds its own store work done first.
    if (failure) {
        // The failure gets no error, which tells the caller that no request was made.
        _environment.scheduler->schedule([failure = std::move(failure)] { failure(std::nullopt); });
    }
}

bool KTCloudKitManager::_reachesPrivateZone() const
{
    // Before the pass has learnt the zone a record would land in the default
    // zone, where no pass looks: the change waits for the pass instead.
    return hasiCloudAccess() && privateRecordZoneID().has_value();
}

// Uploads a reminder as a new record. Without a known zone or access the failure comes later and
// without an error. The record is built again for the retry, so an edit made during the delay goes
// out with it.
void KTCloudKitManager::saveReminderToCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                               KTCloudKitRecordSuccess success, KTCloudKitFailure error)
{
    if (!reminder || !_reachesPrivateZone()) {
        _failLater(error);
        return;
    }
    const auto record = createRecordFromReminder(*reminder);
    _database(false).saveRecord(record, [weak = weak_from_this(), reminder, shouldRetry, success, error](
                                            const RecordPtr& saved, const std::optional<CloudError>& saveError) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        switch (KTCloudKitErrorHandler::handleError(saveError)) {
        case KTCloudKitErrorType::None:
            if (success) {
                success(saved);
            }
            return;
        // The server already has a record of this name. It is neither overwritten nor merged here,
        // and no sync error is posted; the caller gets the conflict as a failure.
        case KTCloudKitErrorType::ServerRecordChanged:
            platform::Log::write(kRecordAlreadyExists);
            KTCloudKitErrorHandler::fail(error, saveError);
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
            KTCloudKitErrorHandler::fail(error, saveError);
            return;
        }
    });
}

// Updates in two requests: the server's record is read, then saved with the reminder's values in
// it. Going through the read keeps the server's version on the record, so a save by another device
// in between can be noticed.
void KTCloudKitManager::updateReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                                 KTCloudKitSuccess success, KTCloudKitFailure error)
{
    if (!reminder) {
        _failLater(error);
        return;
    }
    const auto fields = reminder->snapshot();
    const QString name = fields.reminderID.value_or(QString());
    std::optional<RecordZoneID> sharedZone;
    if (fields.sharedZoneID) {
        sharedZone = RecordZoneID::unarchive(*fields.sharedZoneID);
    }
    const bool shared = sharedZone.has_value();
    // A reminder in someone else's zone does not need the private zone, so only the user's own are
    // held back until it is known. Access itself is checked by the fetch.
    if (!shared && !_reachesPrivateZone()) {
        _failLater(error);
        return;
    }
    const RecordID recordID = shared ? RecordID(name, *sharedZone) : ckRecordIDWithRecordName(name);
    fetchRecordOnCloudkitWithRecordID(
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
            // With retries allowed a conflict is merged and saved up to 3 times in all, without
            // them only once.
            self->_saveUpdatedRecord(reminder, record, shared, shouldRetry ? kUpdateConflictAttempts : 1, success,
                                     error);
        },
        error);
}

// The record passed in is changed in place, so it must belong to this call. The reminder is read
// anew at each attempt, and so the latest local values go up even if it was edited since the first
// try.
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
            // The conflict can arrive in two forms, as the error of the request or as the only
            // item in a partial failure. Both carry the server's version; any other error leaves
            // this null and ends in the failure below.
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
            // The same rule as in the merge: only a strictly later local edit is sent again. If
            // the server's version is as new or newer, the update is given up and the caller gets
            // the error.
            const bool localIsLater = local && (!remote || local->milliseconds() > remote->milliseconds());
            if (server && localIsLater && attemptsLeft > 1) {
                // The values go into a copy of the server's version, which the next save is then
                // checked against. Counting from 3, the second and third save use 2 and 1, and a
                // conflict at 1 is reported.
                self->_saveUpdatedRecord(reminder, server->copy(), useSharedDatabase, attemptsLeft - 1, success,
                                         error);
                return;
            }
            KTCloudKitErrorHandler::fail(error, failure);
        });
}

// Deletes the record only; removing the local reminder is left to the success callback.
void KTCloudKitManager::deleteReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool shouldRetry,
                                                 KTCloudKitSuccess success, KTCloudKitFailure error)
{
    if (!reminder || !hasiCloudAccess()) {
        _failLater(error);
        return;
    }
    // A reminder shared with the user is not the user's to delete: the share is left.
    if (reminder->sharedZoneID()) {
        // Placed before the check for the private zone, because leaving a share does not depend on
        // it.
        leaveCKShareForReminder(reminder, std::nullopt, std::move(success), std::move(error));
        return;
    }
    if (!_reachesPrivateZone()) {
        _failLater(error);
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
            // One further attempt with shouldRetry false. If it cannot be scheduled, the failure
            // is called without a sync error notice.
            case KTCloudKitErrorType::Retry:
                if (!(shouldRetry && self->_retryAfter(*deleteError, [weak, reminder, success, error] {
                          if (auto again = weak.lock()) {
                              again->deleteReminderOnCloudKit(reminder, false, success, error);
                          }
                      }))) {
                    KTCloudKitErrorHandler::fail(error, deleteError);
                }
                return;
            default:
                self->_postSyncError(*deleteError);
                KTCloudKitErrorHandler::fail(error, deleteError);
                return;
            }
        });
}

// Sends many reminders in one call. shouldDelete applies to the whole list: either all are deleted
// or all are saved. Reminders are addressed in the private zone throughout, so the list is meant
// for the user's own.
void KTCloudKitManager::bulkUpdateRemindersOnCloudKit(const std::vector<std::shared_ptr<KTReminderObject>>& reminders,
                                                      bool shouldRetry, bool shouldDelete, bool,
                                                      KTCloudKitBulkCompletion completion, KTCloudKitFailure error)
{
    if (!_reachesPrivateZone()) {
        _failLater(error);
        return;
    }
    std::vector<RecordPtr> records;
    std::vector<RecordID> recordIDs;
    for (const auto& reminder : reminders) {
        if (shouldDelete) {
            recordIDs.push_back(ckRecordIDWithRecordName(reminder->reminderID().value_or(QString())));
        } else {
            records.push_back(createRecordFromReminder(*reminder));
        }
    }
    // Overwriting is on here, unlike in a pass: the local values replace the server's whatever the
    // dates say. Long lists are split by _modify when the server refuses them, and the completion
    // comes once after the last part.
    saveRecords(
        std::move(records), std::move(recordIDs), true, false, shouldRetry,
        [completion](const std::vector<RecordPtr>&, const std::vector<RecordID>&) {
            if (completion) {
                completion();
            }
        },
        [error](const CloudError& failure) { KTCloudKitErrorHandler::fail(error, failure); });
}
