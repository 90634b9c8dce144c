#pragma once

#include "platform/cloud/Operation.h"
#include "platform/cloud/Record.h"

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform::cloud {

// Reads records by identifier. Each item gets its own callback; records not
// found come as a partial failure whose items are "unknown item". More
// identifiers than the server takes at once are refused as "limit exceeded".
class FetchRecordsOperation final : public Operation {
public:
    explicit FetchRecordsOperation(std::vector<RecordID> recordIDs);

    std::vector<RecordID> recordIDs;

    // The record (null when it failed), its identifier, its error.
    std::function<void(const RecordPtr& record, const RecordID& recordID, const std::optional<CloudError>& error)>
        perRecordCompletionBlock;
    std::function<void(const std::map<RecordID, RecordPtr>& recordsByRecordID, const std::optional<CloudError>& error)>
        fetchRecordsCompletionBlock;

protected:
    FaultInjector::Target _target() const override;
    void _takeSnapshot() override;
    void _execute(Backend& backend, DatabaseScope scope) override;
    void _fail(const CloudError& error) override;

private:
    std::vector<RecordID> _recordIDs;
};

} // namespace platform::cloud
