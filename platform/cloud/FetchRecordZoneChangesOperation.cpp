/*
 * Reads the changes of several zones, one zone after another and page by page, handing records,
 * deletions and tokens to the callbacks as each page arrives. The loop works on the copies made by
 * the snapshot. An error ends only its own zone: it is kept in a map while the next zone goes on,
 * and the final block carries the whole map.
 */
#include "platform/cloud/FetchRecordZoneChangesOperation.h"

namespace platform::cloud {

FetchRecordZoneChangesOperation::FetchRecordZoneChangesOperation(
    std::vector<RecordZoneID> zones, std::map<RecordZoneID, ZoneConfiguration> configurations)
    : recordZoneIDs(std::move(zones))
    , configurationsByRecordZoneID(std::move(configurations))
{
}

FaultInjector::Target FetchRecordZoneChangesOperation::_target() const
{
    FaultInjector::Target target{FaultInjector::Request::FetchRecordZoneChanges, std::nullopt, {}, {}, false};
    for (const RecordZoneID& zoneID : _zones) {
        target.zoneNames.append(zoneID.zoneName());
        // One zone with a token marks the whole request as carrying one; a zone without a
        // configuration counts as having none.
        if (auto found = _configurations.find(zoneID);
            found != _configurations.end() && found->second.previousServerChangeToken) {
            target.carriesToken = true;
        }
    }
    return target;
}

void FetchRecordZoneChangesOperation::_takeSnapshot()
{
    _zones = recordZoneIDs;
    _configurations = configurationsByRecordZoneID;
    _fetchAll = fetchAllChanges;
}

void FetchRecordZoneChangesOperation::_execute(Backend& backend, DatabaseScope scope)
{
    std::map<RecordZoneID, CloudError> zoneErrors;
    for (const RecordZoneID& zoneID : _zones) {
        // A zone missing from the map keeps these defaults, so it is read from the beginning with
        // the server's page size.
        ZoneConfiguration configuration;
        if (auto found = _configurations.find(zoneID); found != _configurations.end()) {
            configuration = found->second;
        }
        std::optional<ServerChangeToken> token = configuration.previousServerChangeToken;
        // Each round is one page. With three pages and _fetchAll set, the first two report a token
        // update and the third the zone's completion; with it unset, the first page completes the
        // zone with moreComing true.
        for (;;) {
            auto outcome = backend.fetchZoneChanges(scope, zoneID, token, configuration.resultsLimit);
            if (!outcome.isSuccess()) {
                zoneErrors.insert_or_assign(zoneID, outcome.error());
                // No token is given with the error. Those of earlier pages have already gone out
                // as updates, so a caller can resume from the last one.
                _deliver(recordZoneFetchCompletionBlock, zoneID, std::optional<ServerChangeToken>(), false,
                         std::optional<CloudError>(outcome.error()));
                break;
            }
            const Backend::ZoneChanges& changes = outcome.value();
            for (const RecordPtr& record : changes.changed) {
                _deliver(recordChangedBlock, record);
            }
            for (const Backend::DeletedRecord& deleted : changes.deleted) {
                _deliver(recordWithIDWasDeletedBlock, deleted.recordID, deleted.recordType);
            }
            // Must move on before the next round, which would otherwise ask for the same page
            // again.
            token = changes.token;
            if (changes.moreComing && _fetchAll) {
                _deliver(recordZoneChangeTokensUpdatedBlock, zoneID, token);
                continue;
            }
            _deliver(recordZoneFetchCompletionBlock, zoneID, token, changes.moreComing, std::optional<CloudError>());
            break;
        }
    }
    std::optional<CloudError> error;
    if (!zoneErrors.empty()) {
        error = CloudError::partialFailure(std::move(zoneErrors));
    }
    _deliver(fetchRecordZoneChangesCompletionBlock, error);
}

void FetchRecordZoneChangesOperation::_fail(const CloudError& error)
{
    _deliver(fetchRecordZoneChangesCompletionBlock, std::optional<CloudError>(error));
}

} // namespace platform::cloud
