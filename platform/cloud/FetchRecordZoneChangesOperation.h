#pragma once

#include "platform/cloud/Operation.h"
#include "platform/cloud/Record.h"
#include "platform/cloud/RecordZoneID.h"
#include "platform/cloud/ServerChangeToken.h"

#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform::cloud {

// The records of some zones changed or deleted since each zone's token.
// Each zone ends with its own completion (its new token, whether more is
// coming, its error); the operation ends once after all zones, with a
// partial failure naming the zones that failed. With fetchAllChanges, a
// zone read in pages reports each page's token and goes on to the next.
class FetchRecordZoneChangesOperation final : public Operation {
public:
    struct ZoneConfiguration {
        std::optional<ServerChangeToken> previousServerChangeToken;
        // The most changes per page; 0 for the server's choice.
        int resultsLimit = 0;
    };

    FetchRecordZoneChangesOperation(std::vector<RecordZoneID> recordZoneIDs,
                                    std::map<RecordZoneID, ZoneConfiguration> configurationsByRecordZoneID = {});

    std::vector<RecordZoneID> recordZoneIDs;
    std::map<RecordZoneID, ZoneConfiguration> configurationsByRecordZoneID;
    bool fetchAllChanges = true;

    std::function<void(const RecordPtr& record)> recordChangedBlock;
    std::function<void(const RecordID& recordID, const QString& recordType)> recordWithIDWasDeletedBlock;
    std::function<void(const RecordZoneID& zoneID, const std::optional<ServerChangeToken>& token)>
        recordZoneChangeTokensUpdatedBlock;
    std::function<void(const RecordZoneID& zoneID, const std::optional<ServerChangeToken>& token, bool moreComing,
                       const std::optional<CloudError>& error)>
        recordZoneFetchCompletionBlock;
    std::function<void(const std::optional<CloudError>& error)> fetchRecordZoneChangesCompletionBlock;

protected:
    FaultInjector::Target _target() const override;
    void _takeSnapshot() override;
    void _execute(Backend& backend, DatabaseScope scope) override;
    void _fail(const CloudError& error) override;

private:
    std::vector<RecordZoneID> _zones;
    std::map<RecordZoneID, ZoneConfiguration> _configurations;
    bool _fetchAll = true;
};

} // namespace platform::cloud
