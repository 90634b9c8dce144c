/*
 * Acts as one device of a cloud account and lets tests use the asynchronous cloud operations like
 * plain function calls. An operation gets blocks that write into local variables, is added to a
 * database or to the container, and is then driven by running the manual scheduler until it is
 * idle, after which the locals are returned. The backend is handed in from outside, while the
 * scheduler, fault injector and container belong to the device. Pushes take another path: a
 * handler collects them under a mutex, and waitForPushes() polls for them until a deadline.
 */
#include "tests/platform/cloud/CloudDevice.h"

#include "platform/cloud/FetchDatabaseChangesOperation.h"
#include "platform/cloud/FetchRecordZoneChangesOperation.h"
#include "platform/cloud/FetchRecordsOperation.h"
#include "platform/cloud/FetchShareMetadataOperation.h"
#include "platform/cloud/AcceptSharesOperation.h"
#include "platform/cloud/ModifyRecordZonesOperation.h"
#include "platform/cloud/ModifyRecordsOperation.h"
#include "platform/cloud/QueryOperation.h"

#include <gtest/gtest.h>

#include <thread>

namespace tests::cloud {

using namespace platform::cloud;

namespace {

// The pause between two looks for pushes. It bounds how late a push is noticed without keeping a
// core busy.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

} // namespace

RecordZoneID remindersZone()
{
    return RecordZoneID(QStringLiteral("Reminders"));
}

// Builds the record in memory only; nothing reaches the backend until it is passed to save() or
// modify().
RecordPtr reminderRecord(const QString& name, const QString& title, const QString& zoneName)
{
    auto record = std::make_shared<Record>(QStringLiteral("Reminder"), RecordID(name, RecordZoneID(zoneName)));
    record->setObject(QStringLiteral("title"), title);
    return record;
}

// Sorted, so tests can compare names without depending on the order of delivery. A record reported
// twice stays in the list twice, which lets a test notice it.
QStringList CloudDevice::ZoneChanges::changedNames() const
{
    QStringList names;
    for (const RecordPtr& record : changed) {
        names.append(record->recordID().recordName());
    }
    names.sort();
    return names;
}

QStringList CloudDevice::ZoneChanges::deletedNames() const
{
    QStringList names;
    for (const RecordID& recordID : deleted) {
        names.append(recordID.recordName());
    }
    names.sort();
    return names;
}

// The container is built from the members, not from the parameter, which has been moved from by
// then. The backend is dereferenced here and must not be null, and _container has to be declared
// after the three members it uses.
CloudDevice::CloudDevice(std::shared_ptr<SqlBackend> backend)
    : _backend(std::move(backend))
    , _scheduler(std::make_shared<ManualScheduler>())
    , _faults(std::make_shared<FaultInjector>())
    , _container(Container::make(_backend->containerIdentifier(), _backend, _scheduler, _faults))
{
}

CloudDevice::~CloudDevice()
{
    // The device gives up its container first and then runs what is still queued, while the
    // scheduler and the list of pushes still exist for that work to use.
    _container.reset();
    _scheduler->runUntilIdle();
}

// Takes the flag by reference because the completion block sets it during the run below; a copy
// would keep the value from before. A missing answer is recorded as a test failure but doesn't
// stop the caller, which then returns its initial result.
void CloudDevice::runToEnd(const bool& answered)
{
    _scheduler->runUntilIdle();
    EXPECT_TRUE(answered) << "the operation never answered";
}

std::pair<AccountStatus, std::optional<CloudError>> CloudDevice::accountStatus()
{
    bool answered = false;
    // The starting value is what a test sees if no answer comes, so it claims no account status.
    std::pair<AccountStatus, std::optional<CloudError>> result{AccountStatus::CouldNotDetermine, std::nullopt};
    // The block refers to locals of this function, so it has to run before the function returns.
    // Running the scheduler to idle in runToEnd() is what makes that happen; the other calls here
    // rely on the same rule.
    _container->accountStatus([&](AccountStatus status, const std::optional<CloudError>& error) {
        answered = true;
        result = {status, error};
    });
    runToEnd(answered);
    return result;
}

// Works on the private database only. The lists of saved and deleted zones are ignored, and an
// empty result means that no error was reported.
std::optional<CloudError> CloudDevice::modifyZones(std::vector<RecordZoneID> save, std::vector<RecordZoneID> remove)
{
    bool answered = false;
    std::optional<CloudError> result;
    auto operation = std::make_shared<ModifyRecordZonesOperation>(std::move(save), std::move(remove));
    operation->modifyRecordZonesCompletionBlock = [&](const auto&, const auto&,
                                                      const std::optional<CloudError>& error) {
        answered = true;
        result = error;
    };
    _container->privateCloudDatabase()->add(operation);
    runToEnd(answered);
    return result;
}

std::optional<CloudError> CloudDevice::createZone(const QString& zoneName)
{
    return modifyZones({RecordZoneID(zoneName)}, {});
}

std::optional<CloudError> CloudDevice::deleteZone(const QString& zoneName)
{
    return modifyZones({}, {RecordZoneID(zoneName)});
}

std::vector<RecordZoneID> CloudDevice::zones(DatabaseScope scope)
{
    bool answered = false;
    std::vector<RecordZoneID> result;
    // Any scope other than Private goes to the shared database, here and in the other calls that
    // take a scope.
    auto& database =
        scope == DatabaseScope::Private ? _container->privateCloudDatabase() : _container->sharedCloudDatabase();
    database->fetchAllRecordZones(
        [&](const std::vector<RecordZoneID>& zoneIDs, const std::optional<CloudError>& error) {
            answered = true;
            // The message is evaluated only when the expectation fails, that is when an error
            // exists, so dereferencing it is fine. Tests that expect an error here can't use this
            // call, as it fails them itself.
            EXPECT_FALSE(error) << error->description().toStdString();
            result = zoneIDs;
        });
    runToEnd(answered);
    return result;
}

CloudDevice::Modification CloudDevice::modify(DatabaseScope scope, std::vector<RecordPtr> save,
                                              std::vector<RecordID> remove, SavePolicy policy, bool atomic)
{
    bool answered = false;
    Modification result;
    auto operation = std::make_shared<ModifyRecordsOperation>(std::move(save), std::move(remove));
    // The options and the completion block are set before the operation is added.
    operation->savePolicy = policy;
    operation->atomic = atomic;
    operation->modifyRecordsCompletionBlock = [&](const std::vector<RecordPtr>& saved,
                                                  const std::vector<RecordID>& deleted,
                                                  const std::optional<CloudError>& error) {
        answered = true;
        // Saved records, deleted IDs and the error are kept side by side, so a test can look at
        // what was reported along with an error.
        result = Modification{saved, deleted, error};
    };
    (scope == DatabaseScope::Private ? _container->privateCloudDatabase() : _container->sharedCloudDatabase())
        ->add(operation);
    runToEnd(answered);
    return result;
}

CloudDevice::Modification CloudDevice::save(std::vector<RecordPtr> records, SavePolicy policy)
{
    // Leaves the atomic setting at the default that modify() declares.
    return modify(DatabaseScope::Private, std::move(records), {}, policy);
}

CloudDevice::Lookup CloudDevice::fetch(DatabaseScope scope, std::vector<RecordID> recordIDs)
{
    bool answered = false;
    Lookup result;
    auto operation = std::make_shared<FetchRecordsOperation>(std::move(recordIDs));
    operation->fetchRecordsCompletionBlock = [&](const std::map<RecordID, RecordPtr>& found,
                                                 const std::optional<CloudError>& error) {
        answered = true;
        result = Lookup{found, error};
    };
    (scope == DatabaseScope::Private ? _container->privateCloudDatabase() : _container->sharedCloudDatabase())
        ->add(operation);
    runToEnd(answered);
    return result;
}

// Returns null when the record isn't among those found. The error is dropped, so use fetch() where
// a test must tell a missing record from a failed request.
RecordPtr CloudDevice::fetchOne(DatabaseScope scope, const RecordID& recordID)
{
    Lookup lookup = fetch(scope, {recordID});
    auto found = lookup.found.find(recordID);
    return found == lookup.found.end() ? nullptr : found->second;
}

CloudDevice::DatabaseChanges CloudDevice::databaseChanges(DatabaseScope scope, std::optional<ServerChangeToken> token)
{
    bool answered = false;
    DatabaseChanges result;
    auto operation = std::make_shared<FetchDatabaseChangesOperation>(std::move(token));
    // Zones are collected one by one in the order they are reported, with repeats kept.
    operation->recordZoneWithIDChangedBlock = [&](const RecordZoneID& zoneID) { result.changed.push_back(zoneID); };
    operation->recordZoneWithIDWasDeletedBlock = [&](const RecordZoneID& zoneID) { result.deleted.push_back(zoneID); };
    // The flag between the token and the error is ignored, so a caller can't see it in the result.
    operation->fetchDatabaseChangesCompletionBlock = [&](const std::optional<ServerChangeToken>& newToken, bool,
                                                         const std::optional<CloudError>& error) {
        answered = true;
        result.token = newToken;
        result.error = error;
    };
    (scope == DatabaseScope::Private ? _container->privateCloudDatabase() : _container->sharedCloudDatabase())
        ->add(operation);
    runToEnd(answered);
    return result;
}

// Asks for the changes of a single zone. The outcome of the zone and that of the whole operation
// are kept apart, as zoneError and error, because they arrive through different blocks.
CloudDevice::ZoneChanges CloudDevice::zoneChanges(DatabaseScope scope, const RecordZoneID& zoneID,
                                                  std::optional<ServerChangeToken> token, int resultsLimit,
                                                  bool fetchAllChanges)
{
    bool answered = false;
    ZoneChanges result;
    // The zone appears both in the list and as the key of its configuration, which carries the
    // token to start from and the limit on results.
    auto operation = std::make_shared<FetchRecordZoneChangesOperation>(
        std::vector{zoneID}, std::map<RecordZoneID, FetchRecordZoneChangesOperation::ZoneConfiguration>{
                                 {zoneID, {std::move(token), resultsLimit}}});
    operation->fetchAllChanges = fetchAllChanges;
    operation->recordChangedBlock = [&](const RecordPtr& record) { result.changed.push_back(record); };
    operation->recordWithIDWasDeletedBlock = [&](const RecordID& recordID, const QString&) {
        result.deleted.push_back(recordID);
    };
    // Counts the token updates, not the records. With the limit on results, this shows a test in
    // how many steps the changes arrived.
    operation->recordZoneChangeTokensUpdatedBlock = [&](const RecordZoneID&, const auto&) { ++result.pages; };
    // Gives the token to continue from and whether more is waiting. If it ran more than once, the
    // last call would win; if it doesn't run, the token keeps its initial value.
    operation->recordZoneFetchCompletionBlock = [&](const RecordZoneID&,
                                                    const std::optional<ServerChangeToken>& newToken, bool moreComing,
                                                    const std::optional<CloudError>& error) {
        result.token = newToken;
        result.moreComing = moreComing;
        result.zoneError = error;
    };
    operation->fetchRecordZoneChangesCompletionBlock = [&](const std::optional<CloudError>& error) {
        // Only the completion of the whole operation counts as the answer; the zone's block above
        // doesn't set the flag.
        answered = true;
        result.error = error;
    };
    (scope == DatabaseScope::Private ? _container->privateCloudDatabase() : _container->sharedCloudDatabase())
        ->add(operation);
    runToEnd(answered);
    return result;
}

CloudDevice::QueryPage CloudDevice::query(DatabaseScope scope, const QString& recordType,
                                          std::optional<RecordZoneID> zoneID, std::optional<QueryCursor> cursor,
                                          int resultsLimit)
{
    bool answered = false;
    QueryPage result;
    // A cursor continues an earlier query, and recordType is then ignored. Without one, the
    // predicate that is true for everything selects the records of the type.
    auto operation = cursor ? std::make_shared<QueryOperation>(*cursor)
                            : std::make_shared<QueryOperation>(Query{recordType, Query::truePredicate()});
    // The zone and the limit are set again for a continued query too, so the caller has to pass
    // them with each page.
    operation->zoneID = zoneID;
    operation->resultsLimit = resultsLimit;
    operation->recordFetchedBlock = [&](const RecordPtr& record) { result.records.push_back(record); };
    operation->queryCompletionBlock = [&](const std::optional<QueryCursor>& next,
                                          const std::optional<CloudError>& error) {
        answered = true;
        result.cursor = next;
        result.error = error;
    };
    (scope == DatabaseScope::Private ? _container->privateCloudDatabase() : _container->sharedCloudDatabase())
        ->add(operation);
    runToEnd(answered);
    return result;
}

// Returns the error alone; the subscription handed to the block is ignored.
std::optional<CloudError> CloudDevice::saveSubscription(DatabaseScope scope, const Subscription& subscription)
{
    bool answered = false;
    std::optional<CloudError> result;
    (scope == DatabaseScope::Private ? _container->privateCloudDatabase() : _container->sharedCloudDatabase())
        ->saveSubscription(subscription,
                           [&](const std::optional<Subscription>&, const std::optional<CloudError>& error) {
                               answered = true;
                               result = error;
                           });
    runToEnd(answered);
    return result;
}

CloudDevice::MetadataResult CloudDevice::metadata(const QString& url)
{
    bool answered = false;
    MetadataResult result;
    auto operation = std::make_shared<FetchShareMetadataOperation>(std::vector{url});
    // Asks for the root record along with the share's metadata, so tests can look at it without a
    // second fetch.
    operation->shouldFetchRootRecord = true;
    // Only one URL is requested, so a single pair of fields is enough. The error kept is the one
    // for this share.
    operation->perShareMetadataBlock = [&](const QString&, const std::optional<ShareMetadata>& metadata,
                                           const std::optional<CloudError>& error) {
        result.metadata = metadata;
        result.error = error;
    };
    // Marks the answer and drops the operation's own error. A failure reported only here would
    // leave both fields of the result empty.
    operation->fetchShareMetadataCompletionBlock = [&](const std::optional<CloudError>&) { answered = true; };
    _container->add(operation);
    runToEnd(answered);
    return result;
}

// Metadata is filled in only if this share was accepted without an error. The error returned is
// the operation's, unlike in metadata(), which returns the share's.
CloudDevice::MetadataResult CloudDevice::accept(const ShareMetadata& metadata)
{
    bool answered = false;
    MetadataResult result;
    auto operation = std::make_shared<AcceptSharesOperation>(std::vector{metadata});
    operation->perShareCompletionBlock = [&](const ShareMetadata& accepted, const SharePtr&,
                                             const std::optional<CloudError>& error) {
        if (!error) {
            result.metadata = accepted;
        }
    };
    operation->acceptSharesCompletionBlock = [&](const std::optional<CloudError>& error) {
        answered = true;
        result.error = error;
    };
    // Goes to the container itself, as in metadata(), and not to the private or shared database.
    _container->add(operation);
    runToEnd(answered);
    return result;
}

void CloudDevice::listenForPushes()
{
    // The handler captures this, so the device must outlive any call to it. The mutex lets the
    // handler add to the list from a different thread than the one that waits.
    _container->setNotificationHandler([this](const CloudNotification& notification) {
        std::lock_guard lock(_pushMutex);
        _pushes.push_back(notification);
    });
    // Runs the work queued so far before returning, so a test can go on to cause a push.
    _scheduler->runUntilIdle();
}

// Returns as soon as at least one push is there, or with an empty list once the time is up. Pushes
// that come close together may be split over two calls, so a test that expects several should keep
// collecting.
std::vector<CloudNotification> CloudDevice::waitForPushes(std::chrono::milliseconds timeout)
{
    // The steady clock keeps the deadline right even if the system time is changed.
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Runs before the lock is taken, because the handler locks the same mutex when a push is
        // delivered from here. It also comes before the deadline check, so a timeout of zero still
        // gets one full look.
        _scheduler->runUntilIdle();
        {
            std::lock_guard lock(_pushMutex);
            if (!_pushes.empty() || std::chrono::steady_clock::now() >= end) {
                // Takes the collected pushes and leaves an empty list, so the next call returns
                // only newer ones.
                return std::exchange(_pushes, {});
            }
        }
        // The lock is released by now, so the handler can add a push during the sleep.
        std::this_thread::sleep_for(kPollInterval);
    }
}

} // namespace tests::cloud
