/*
 * Asks the server once which zones changed or went away, then reports the changed zones, the
 * deleted zones and the closing token, in that order. The token is copied when the operation is
 * added, and both the fault target and the request read that copy. A failed request reports no
 * zones and goes straight to the completion block.
 */
#include "platform/cloud/FetchDatabaseChangesOperation.h"

namespace platform::cloud {

FetchDatabaseChangesOperation::FetchDatabaseChangesOperation(std::optional<ServerChangeToken> token)
    : previousServerChangeToken(std::move(token))
{
}

FaultInjector::Target FetchDatabaseChangesOperation::_target() const
{
    return FaultInjector::Target{
        FaultInjector::Request::FetchDatabaseChanges, std::nullopt, {}, {}, _token.has_value()};
}

void FetchDatabaseChangesOperation::_takeSnapshot()
{
    _token = previousServerChangeToken;
}

void FetchDatabaseChangesOperation::_execute(Backend& backend, DatabaseScope scope)
{
    auto outcome = backend.fetchDatabaseChanges(scope, _token);
    if (!outcome.isSuccess()) {
        _fail(outcome.error());
        return;
    }
    const Backend::DatabaseChanges& changes = outcome.value();
    for (const RecordZoneID& zoneID : changes.changedZones) {
        _deliver(recordZoneWithIDChangedBlock, zoneID);
    }
    for (const RecordZoneID& zoneID : changes.deletedZones) {
        _deliver(recordZoneWithIDWasDeletedBlock, zoneID);
    }
    // The token goes out last, so a caller who stores it here has already been told of the zones
    // it covers.
    _deliver(fetchDatabaseChangesCompletionBlock, std::optional<ServerChangeToken>(changes.token), changes.moreComing,
             std::optional<CloudError>());
}

void FetchDatabaseChangesOperation::_fail(const CloudError& error)
{
    _deliver(fetchDatabaseChangesCompletionBlock, std::optional<ServerChangeToken>(), false,
             std::optional<CloudError>(error));
}

} // namespace platform::cloud
