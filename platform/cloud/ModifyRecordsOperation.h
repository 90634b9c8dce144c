#pragma once

#include "platform/cloud/Operation.h"
#include "platform/cloud/Record.h"
#include "platform/cloud/SavePolicy.h"

#include <functional>
#include <optional>
#include <vector>

namespace platform::cloud {

// Saves and deletes records in one request. Atomic (the default), a failing
// item leaves its zone as it was; either way the completion names what was
// saved and deleted, and the failed items come as a partial failure.
class ModifyRecordsOperation final : public Operation {
public:
    ModifyRecordsOperation(std::vector<RecordPtr> recordsToSave, std::vector<RecordID> recordIDsToDelete);

    std::vector<RecordPtr> recordsToSave;
    std::vector<RecordID> recordIDsToDelete;
    SavePolicy savePolicy = SavePolicy::IfServerRecordUnchanged;
    bool atomic = true;

    // The saved records as the server now holds them, the deleted identifiers, the error.
    std::function<void(const std::vector<RecordPtr>& savedRecords, const std::vector<RecordID>& deletedRecordIDs,
                       const std::optional<CloudError>& error)>
        modifyRecordsCompletionBlock;

protected:
    FaultInjector::Target _target() const override;
    void _takeSnapshot() override;
    void _execute(Backend& backend, DatabaseScope scope) override;
    void _fail(const CloudError& error) override;

private:
    std::vector<RecordPtr> _save;
    std::vector<RecordID> _delete;
    SavePolicy _policy = SavePolicy::IfServerRecordUnchanged;
    bool _atomic = true;
};

} // namespace platform::cloud
