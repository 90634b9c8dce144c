#pragma once

#include "platform/cloud/Operation.h"
#include "platform/cloud/RecordZoneID.h"
#include "platform/cloud/ServerChangeToken.h"

#include <functional>
#include <optional>

namespace platform::cloud {

// Which zones of a database changed or went away since a token (none: since
// the beginning, when every zone counts as changed). A token the server no
// longer honours ends it with "change token expired".
class FetchDatabaseChangesOperation final : public Operation {
public:
    explicit FetchDatabaseChangesOperation(std::optional<ServerChangeToken> previousServerChangeToken);

    std::optional<ServerChangeToken> previousServerChangeToken;
    bool fetchAllChanges = true;

    std::function<void(const RecordZoneID& zoneID)> recordZoneWithIDChangedBlock;
    std::function<void(const RecordZoneID& zoneID)> recordZoneWithIDWasDeletedBlock;
    std::function<void(const ServerChangeToken& token)> changeTokenUpdatedBlock;
    // The token to read on from, whether more changes follow, the error.
    std::function<void(const std::optional<ServerChangeToken>& token, bool moreComing,
                       const std::optional<CloudError>& error)>
        fetchDatabaseChangesCompletionBlock;

protected:
    FaultInjector::Target _target() const override;
    void _takeSnapshot() override;
    void _execute(Backend& backend, DatabaseScope scope) override;
    void _fail(const CloudError& error) override;

private:
    std::optional<ServerChangeToken> _token;
};

} // namespace platform::cloud
