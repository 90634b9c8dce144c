#pragma once

#include "platform/cloud/Operation.h"
#include "platform/cloud/RecordZoneID.h"

#include <functional>
#include <optional>
#include <vector>

namespace platform::cloud {

// Every zone of a database: the private database's default zone and its own
// zones, or the zones others share with the account.
class FetchRecordZonesOperation final : public Operation {
public:
    std::function<void(const std::vector<RecordZoneID>& zoneIDs, const std::optional<CloudError>& error)>
        fetchRecordZonesCompletionBlock;

protected:
    FaultInjector::Target _target() const override;
    void _execute(Backend& backend, DatabaseScope scope) override;
    void _fail(const CloudError& error) override;
};

} // namespace platform::cloud
