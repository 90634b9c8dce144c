#pragma once

#include "platform/cloud/Operation.h"
#include "platform/cloud/RecordZoneID.h"

#include <functional>
#include <optional>
#include <vector>

namespace platform::cloud {

// Creates and deletes zones of the private database. Deleting a zone takes
// its records and shares with it; failed zones come as a partial failure.
class ModifyRecordZonesOperation final : public Operation {
public:
    ModifyRecordZonesOperation(std::vector<RecordZoneID> recordZonesToSave,
                               std::vector<RecordZoneID> recordZoneIDsToDelete);

    std::vector<RecordZoneID> recordZonesToSave;
    std::vector<RecordZoneID> recordZoneIDsToDelete;

    std::function<void(const std::vector<RecordZoneID>& savedZones, const std::vector<RecordZoneID>& deletedZoneIDs,
                       const std::optional<CloudError>& error)>
        modifyRecordZonesCompletionBlock;

protected:
    FaultInjector::Target _target() const override;
    void _takeSnapshot() override;
    void _execute(Backend& backend, DatabaseScope scope) override;
    void _fail(const CloudError& error) override;

private:
    std::vector<RecordZoneID> _save;
    std::vector<RecordZoneID> _delete;
};

} // namespace platform::cloud
