/*
 * Sends zones to create and zones to delete as one request and reports what was saved and deleted
 * through a single completion block. Both lists are copied when the operation is added. A request
 * that fails outright gives two empty lists with the error.
 */
#include "platform/cloud/ModifyRecordZonesOperation.h"

namespace platform::cloud {

ModifyRecordZonesOperation::ModifyRecordZonesOperation(std::vector<RecordZoneID> save, std::vector<RecordZoneID> remove)
    : recordZonesToSave(std::move(save))
    , recordZoneIDsToDelete(std::move(remove))
{
}

FaultInjector::Target ModifyRecordZonesOperation::_target() const
{
    FaultInjector::Target target{FaultInjector::Request::ModifyRecordZones, std::nullopt, {}, {}, false};
    // Saved zones come before deleted ones; the runner falls back on the first name when a zone
    // deletion fault names no zone.
    for (const auto* zones : {&_save, &_delete}) {
        for (const RecordZoneID& zoneID : *zones) {
            target.zoneNames.append(zoneID.zoneName());
        }
    }
    return target;
}

void ModifyRecordZonesOperation::_takeSnapshot()
{
    _save = recordZonesToSave;
    _delete = recordZoneIDsToDelete;
}

void ModifyRecordZonesOperation::_execute(Backend& backend, DatabaseScope scope)
{
    auto outcome = backend.modifyRecordZones(scope, _save, _delete);
    if (!outcome.isSuccess()) {
        _fail(outcome.error());
        return;
    }
    std::optional<CloudError> error;
    if (!outcome.value().zoneErrors.empty()) {
        // Single zones can fail while the request succeeds, so this error goes out together with
        // the lists of what did work.
        error = CloudError::partialFailure(outcome.value().zoneErrors);
    }
    _deliver(modifyRecordZonesCompletionBlock, outcome.value().saved, outcome.value().deleted, error);
}

void ModifyRecordZonesOperation::_fail(const CloudError& error)
{
    _deliver(modifyRecordZonesCompletionBlock, std::vector<RecordZoneID>(), std::vector<RecordZoneID>(),
             std::optional<CloudError>(error));
}

} // namespace platform::cloud
