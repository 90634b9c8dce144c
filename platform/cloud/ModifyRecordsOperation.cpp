/*
 * Sends saves and deletions of records as one request under a save policy and an atomic flag, then
 * reports the outcome through one completion block. The snapshot has to come first, since it fills
 * the private lists that the fault target and the request read.
 */
#include "platform/cloud/ModifyRecordsOperation.h"

namespace platform::cloud {

ModifyRecordsOperation::ModifyRecordsOperation(std::vector<RecordPtr> save, std::vector<RecordID> remove)
    : recordsToSave(std::move(save))
    , recordIDsToDelete(std::move(remove))
{
}

FaultInjector::Target ModifyRecordsOperation::_target() const
{
    FaultInjector::Target target{FaultInjector::Request::ModifyRecords, std::nullopt, {}, {}, false};
    for (const RecordPtr& record : _save) {
        // Needs no null check, as the snapshot leaves null records out of _save.
        target.zoneNames.append(record->recordID().zoneID().zoneName());
        target.recordNames.append(record->recordID().recordName());
    }
    for (const RecordID& recordID : _delete) {
        target.zoneNames.append(recordID.zoneID().zoneName());
        target.recordNames.append(recordID.recordName());
    }
    return target;
}

void ModifyRecordsOperation::_takeSnapshot()
{
    _save.clear();
    for (const RecordPtr& record : recordsToSave) {
        if (record) {
            // Copies the record itself and not just the shared pointer, so a caller who goes on
            // editing it does not alter the waiting request.
            _save.push_back(record->copy());
        }
    }
    _delete = recordIDsToDelete;
    _policy = savePolicy;
    _atomic = atomic;
}

void ModifyRecordsOperation::_execute(Backend& backend, DatabaseScope scope)
{
    auto outcome = backend.modifyRecords(scope, _save, _delete, _policy, _atomic);
    if (!outcome.isSuccess()) {
        _fail(outcome.error());
        return;
    }
    const Backend::RecordModification& result = outcome.value();
    std::optional<CloudError> error;
    if (!result.itemErrors.empty()) {
        // Set only for failures of single items; the saved and deleted lists are delivered with
        // it. A request that fails as a whole goes through _fail with both lists empty.
        error = CloudError::partialFailure(result.itemErrors);
    }
    _deliver(modifyRecordsCompletionBlock, result.saved, result.deleted, error);
}

void ModifyRecordsOperation::_fail(const CloudError& error)
{
    _deliver(modifyRecordsCompletionBlock, std::vector<RecordPtr>(), std::vector<RecordID>(),
             std::optional<CloudError>(error));
}

} // namespace platform::cloud
