/*
 * Wraps the convenience calls as BlockOperations and passes them through add to the runner, which
 * receives the database's scope with them. Such an operation has three parts: a target for the
 * fault injector to match, work that asks the backend, and a failure closure that gives the
 * completion an error. The work does not call the completion itself; it returns a Reply, a closure
 * that does so when run. Record calls go to the backend as batches of one, and that one item's
 * entry in itemErrors becomes the error of the call.
 */
#include "platform/cloud/Database.h"

#include "platform/cloud/BlockOperation.h"
#include "platform/cloud/OperationRunner.h"

namespace platform::cloud {

namespace {

// Describes a request for rule matching. The scope stays empty here, and a rule that names a scope
// does not match a target without one. Requests with no record ID leave both name lists empty, so
// as built they do not match rules that name a zone or record.
FaultInjector::Target targetOf(FaultInjector::Request request, const std::optional<RecordID>& recordID = std::nullopt)
{
    FaultInjector::Target target{request, std::nullopt, {}, {}, false};
    if (recordID) {
        target.zoneNames.append(recordID->zoneID().zoneName());
        target.recordNames.append(recordID->recordName());
    }
    return target;
}

// Builds the closure that reports an error without a result. The braces become whatever the
// completion takes first: a null record, an empty optional or an empty list, so one template
// serves the differing signatures. An empty completion is allowed and skipped.
template <typename Completion> BlockOperation::Failure failureOf(Completion completion)
{
    return [completion](const CloudError& error) {
        if (completion) {
            completion({}, std::optional<CloudError>(error));
        }
    };
}

// Packs the answer into a closure for later. Value and error are held by value because the outcome
// they come from is a local of the work and is gone by the time the reply runs.
template <typename Completion, typename Value>
BlockOperation::Reply replyOf(const Completion& completion, Value value, std::optional<CloudError> error)
{
    return [completion, value = std::move(value), error = std::move(error)] {
        if (completion) {
            completion(value, error);
        }
    };
}

// Picks one record's error out of a batch answer; no entry means that record did not fail.
std::optional<CloudError> itemError(const std::map<RecordID, CloudError>& errors, const RecordID& recordID)
{
    if (auto found = errors.find(recordID); found != errors.end()) {
        return found->second;
    }
    return std::nullopt;
}

} // namespace

Database::Database(DatabaseScope scope, std::shared_ptr<OperationRunner> runner)
    : _scope(scope)
    , _runner(std::move(runner))
{
}

// Passes the scope along with the operation, since the runner is shared with the container and is
// not tied to one database. A null operation is ignored.
void Database::add(std::shared_ptr<Operation> operation)
{
    if (operation) {
        _runner->run(std::move(operation), _scope);
    }
}

void Database::fetchRecordWithID(const RecordID& recordID, RecordCompletion completion)
{
    // The record ID and completion are captured by value because the work can run after the
    // caller's arguments are gone.
    add(std::make_shared<BlockOperation>(
        targetOf(FaultInjector::Request::FetchRecords, recordID),
        [recordID, completion](Backend& backend, DatabaseScope scope) -> BlockOperation::Reply {
            auto outcome = backend.fetchRecords(scope, {recordID});
            // Two levels of failure: here the whole request failed, while below the request
            // succeeded but the single record may still have an error of its own.
            if (!outcome.isSuccess()) {
                return replyOf(completion, RecordPtr(), outcome.errorIfAny());
            }
            auto found = outcome.value().found.find(recordID);
            return replyOf(completion, found == outcome.value().found.end() ? RecordPtr() : found->second,
                           itemError(outcome.value().itemErrors, recordID));
        },
        failureOf(completion)));
}

void Database::saveRecord(const RecordPtr& record, RecordCompletion completion)
{
    if (!record) {
        return;
    }
    // Copied before queueing, so the operation works on this object and not on the one the caller
    // may go on changing in the meantime.
    RecordPtr copy = record->copy();
    add(std::make_shared<BlockOperation>(
        targetOf(FaultInjector::Request::ModifyRecords, copy->recordID()),
        [copy, completion](Backend& backend, DatabaseScope scope) -> BlockOperation::Reply {
            auto outcome = backend.modifyRecords(scope, {copy}, {}, SavePolicy::IfServerRecordUnchanged, true);
            if (!outcome.isSuccess()) {
                return replyOf(completion, RecordPtr(), outcome.errorIfAny());
            }
            const auto& saved = outcome.value().saved;
            // One record was sent, so the first saved entry is the answer. When the record was
            // refused the list is empty, and the completion gets null with the item's error.
            return replyOf(completion, saved.empty() ? RecordPtr() : saved.front(),
                           itemError(outcome.value().itemErrors, copy->recordID()));
        },
        failureOf(completion)));
}

void Database::deleteRecordWithID(
    const RecordID& recordID,
    std::function<void(const std::optional<RecordID>&, const std::optional<CloudError>&)> completion)
{
    // Deletes share the ModifyRecords kind with saves, so a fault rule for that kind can answer
    // either of them.
    add(std::make_shared<BlockOperation>(
        targetOf(FaultInjector::Request::ModifyRecords, recordID),
        [recordID, completion](Backend& backend, DatabaseScope scope) -> BlockOperation::Reply {
            auto outcome = backend.modifyRecords(scope, {}, {recordID}, SavePolicy::IfServerRecordUnchanged, true);
            if (!outcome.isSuccess()) {
                return replyOf(completion, std::optional<RecordID>(), outcome.errorIfAny());
            }
            const auto& deleted = outcome.value().deleted;
            return replyOf(completion,
                           deleted.empty() ? std::optional<RecordID>() : std::optional<RecordID>(deleted.front()),
                           itemError(outcome.value().itemErrors, recordID));
        },
        failureOf(completion)));
}

void Database::fetchAllRecordZones(
    std::function<void(const std::vector<RecordZoneID>&, const std::optional<CloudError>&)> completion)
{
    add(std::make_shared<BlockOperation>(
        targetOf(FaultInjector::Request::FetchRecordZones),
        [completion](Backend& backend, DatabaseScope scope) -> BlockOperation::Reply {
            auto outcome = backend.fetchAllRecordZones(scope);
            // A failure also gives an empty list, so the completion must look at the error to tell
            // it from an answer that holds no zones.
            return replyOf(completion, outcome.isSuccess() ? outcome.value() : std::vector<RecordZoneID>(),
                           outcome.errorIfAny());
        },
        failureOf(completion)));
}

void Database::saveSubscription(
    const Subscription& subscription,
    std::function<void(const std::optional<Subscription>&, const std::optional<CloudError>&)> completion)
{
    add(std::make_shared<BlockOperation>(
        targetOf(FaultInjector::Request::SaveSubscription),
        [subscription, completion](Backend& backend, DatabaseScope scope) -> BlockOperation::Reply {
            auto outcome = backend.saveSubscription(scope, subscription);
            // On success the completion gets the subscription the backend returned, not the one
            // captured from the caller.
            return replyOf(completion,
                           outcome.isSuccess() ? std::optional<Subscription>(outcome.value()) : std::nullopt,
                           outcome.errorIfAny());
        },
        failureOf(completion)));
}

void Database::fetchAllSubscriptions(
    std::function<void(const std::vector<Subscription>&, const std::optional<CloudError>&)> completion)
{
    add(std::make_shared<BlockOperation>(
        targetOf(FaultInjector::Request::FetchSubscriptions),
        [completion](Backend& backend, DatabaseScope scope) -> BlockOperation::Reply {
            auto outcome = backend.fetchAllSubscriptions(scope);
            return replyOf(completion, outcome.isSuccess() ? outcome.value() : std::vector<Subscription>(),
                           outcome.errorIfAny());
        },
        failureOf(completion)));
}

void Database::deleteSubscriptionWithID(
    const QString& subscriptionID,
    std::function<void(const std::optional<QString>&, const std::optional<CloudError>&)> completion)
{
    add(std::make_shared<BlockOperation>(
        targetOf(FaultInjector::Request::DeleteSubscription),
        [subscriptionID, completion](Backend& backend, DatabaseScope scope) -> BlockOperation::Reply {
            auto outcome = backend.deleteSubscription(scope, subscriptionID);
            // The identifier comes from the backend's answer; a failed delete gives none, with the
            // error beside it.
            return replyOf(completion, outcome.isSuccess() ? std::optional<QString>(outcome.value()) : std::nullopt,
                           outcome.errorIfAny());
        },
        failureOf(completion)));
}

} // namespace platform::cloud
