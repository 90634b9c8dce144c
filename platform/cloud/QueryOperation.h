#pragma once

#include "platform/cloud/Operation.h"
#include "platform/cloud/Query.h"
#include "platform/cloud/QueryCursor.h"
#include "platform/cloud/Record.h"
#include "platform/cloud/RecordZoneID.h"

#include <functional>
#include <optional>

namespace platform::cloud {

// One page of a query's records in a zone (the default zone when none is
// named; a shared database needs one). The completion hands over a cursor
// when more pages follow: a new operation made from it reads the next page.
class QueryOperation final : public Operation {
public:
    explicit QueryOperation(Query query);
    explicit QueryOperation(QueryCursor cursor);

    std::optional<Query> query;
    std::optional<QueryCursor> cursor;
    std::optional<RecordZoneID> zoneID;
    // The most records per page; 0 for the server's choice.
    int resultsLimit = 0;

    std::function<void(const RecordPtr& record)> recordFetchedBlock;
    std::function<void(const std::optional<QueryCursor>& cursor, const std::optional<CloudError>& error)>
        queryCompletionBlock;

protected:
    FaultInjector::Target _target() const override;
    void _takeSnapshot() override;
    void _execute(Backend& backend, DatabaseScope scope) override;
    void _fail(const CloudError& error) override;

private:
    Query _query;
    std::optional<QueryCursor> _cursor;
    std::optional<RecordZoneID> _zoneID;
    int _limit = 0;
};

} // namespace platform::cloud
