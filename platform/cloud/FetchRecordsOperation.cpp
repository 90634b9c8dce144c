/*
 * Looks up a list of records in one request, then calls the per-record block for the results and
 * the completion block with everything found. The snapshot fills the list that the size check, the
 * request and the fault target all use. Failure of the request as a whole skips the per-record
 * block.
 */
#include "platform/cloud/FetchRecordsOperation.h"

namespace platform::cloud {

FetchRecordsOperation::FetchRecordsOperation(std::vector<RecordID> ids)
    : recordIDs(std::move(ids))
{
}

FaultInjector::Target FetchRecordsOperation::_target() const
{
    FaultInjector::Target target{FaultInjector::Request::FetchRecords, std::nullopt, {}, {}, false};
    for (const RecordID& recordID : _recordIDs) {
        target.zoneNames.append(recordID.zoneID().zoneName());
        target.recordNames.append(recordID.recordName());
    }
    return target;
}

void FetchRecordsOperation::_takeSnapshot()
{
    _recordIDs = recordIDs;
}

void FetchRecordsOperation::_execute(Backend& backend, DatabaseScope scope)
{
    // Checked before anything is sent, so an oversized list is refused whole. With a limit of 100,
    // 100 identifiers pass and 101 fail.
    if (_recordIDs.size() > static_cast<std::size_t>(backend.maximumBatchSize())) {
        _fail(CloudError(CloudErrorCode::LimitExceeded,
                         QStringLiteral("A request may carry at most %1 items").arg(backend.maximumBatchSize())));
        return;
    }
    auto outcome = backend.fetchRecords(scope, _recordIDs);
    if (!outcome.isSuccess()) {
        _fail(outcome.error());
        return;
    }
    const Backend::RecordLookup& lookup = outcome.value();
    // Goes by the caller's list and not by the result maps, so callbacks come in the order the
    // records were asked for.
    for (const RecordID& recordID : _recordIDs) {
        if (auto found = lookup.found.find(recordID); found != lookup.found.end()) {
            _deliver(perRecordCompletionBlock, found->second, recordID, std::optional<CloudError>());
        } else if (auto failed = lookup.itemErrors.find(recordID); failed != lookup.itemErrors.end()) {
            _deliver(perRecordCompletionBlock, RecordPtr(), recordID, std::optional<CloudError>(failed->second));
        }
    }
    std::optional<CloudError> error;
    if (!lookup.itemErrors.empty()) {
        error = CloudError::partialFailure(lookup.itemErrors);
    }
    // Records that were found are delivered even when others failed; the error then stands beside
    // them.
    _deliver(fetchRecordsCompletionBlock, lookup.found, error);
}

void FetchRecordsOperation::_fail(const CloudError& error)
{
    _deliver(fetchRecordsCompletionBlock, std::map<RecordID, RecordPtr>(), std::optional<CloudError>(error));
}

} // namespace platform::cloud
