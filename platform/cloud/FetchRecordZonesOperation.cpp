/*
 * Asks the server for all zones of the scope in one call and hands them to the completion block; a
 * failure gives an empty list with the error. There are no parameters, so the base's empty
 * snapshot is enough.
 */
#include "platform/cloud/FetchRecordZonesOperation.h"

namespace platform::cloud {

FaultInjector::Target FetchRecordZonesOperation::_target() const
{
    return FaultInjector::Target{FaultInjector::Request::FetchRecordZones, std::nullopt, {}, {}, false};
}

void FetchRecordZonesOperation::_execute(Backend& backend, DatabaseScope scope)
{
    auto outcome = backend.fetchAllRecordZones(scope);
    if (!outcome.isSuccess()) {
        _fail(outcome.error());
        return;
    }
    _deliver(fetchRecordZonesCompletionBlock, outcome.value(), std::optional<CloudError>());
}

void FetchRecordZonesOperation::_fail(const CloudError& error)
{
    _deliver(fetchRecordZonesCompletionBlock, std::vector<RecordZoneID>(), std::optional<CloudError>(error));
}

} // namespace platform::cloud
