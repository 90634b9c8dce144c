/*
 * Reads one page of records. _takeSnapshot() copies the public fields into private ones, and
 * _target() and _execute() read only those copies, not the fields a caller may still change.
 */
#include "platform/cloud/QueryOperation.h"

namespace platform::cloud {

QueryOperation::QueryOperation(Query q)
    : query(std::move(q))
{
}

QueryOperation::QueryOperation(QueryCursor c)
    : cursor(std::move(c))
{
}

FaultInjector::Target QueryOperation::_target() const
{
    FaultInjector::Target target{FaultInjector::Request::Query, std::nullopt, {}, {}, false};
    if (_zoneID) {
        target.zoneNames.append(_zoneID->zoneName());
    }
    return target;
}

void QueryOperation::_takeSnapshot()
{
    _cursor = cursor;
    _zoneID = zoneID;
    // A cursor outranks a query set beside it. Its zone serves only when the operation names none
    // itself.
    if (_cursor) {
        _query = Query{_cursor->recordType, Query::truePredicate()};
        if (!_zoneID) {
            _zoneID = _cursor->zoneID;
        }
    } else if (query) {
        _query = *query;
    }
    _limit = resultsLimit;
}

void QueryOperation::_execute(Backend& backend, DatabaseScope scope)
{
    auto outcome = backend.performQuery(scope, _query, _zoneID, _cursor, _limit);
    if (!outcome.isSuccess()) {
        _fail(outcome.error());
        return;
    }
    for (const RecordPtr& record : outcome.value().records) {
        _deliver(recordFetchedBlock, record);
    }
    // Handed over after the page's records and with an empty error; _fail() passes the error with
    // an empty cursor instead.
    _deliver(queryCompletionBlock, outcome.value().cursor, std::optional<CloudError>());
}

void QueryOperation::_fail(const CloudError& error)
{
    _deliver(queryCompletionBlock, std::optional<QueryCursor>(), std::optional<CloudError>(error));
}

} // namespace platform::cloud
