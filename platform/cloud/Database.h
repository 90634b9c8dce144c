#pragma once

#include "platform/cloud/CloudError.h"
#include "platform/cloud/DatabaseScope.h"
#include "platform/cloud/Operation.h"
#include "platform/cloud/Record.h"
#include "platform/cloud/RecordZoneID.h"
#include "platform/cloud/Subscription.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform::cloud {

class OperationRunner;

// One of a container's databases: the account's private one or the shared
// one. Operations and convenience calls run on the container's queue and
// call back there; the convenience calls report the single item's own
// error (an unknown record is "unknown item", not a partial failure).
class Database {
public:
    Database(DatabaseScope scope, std::shared_ptr<OperationRunner> runner);

    DatabaseScope databaseScope() const { return _scope; }

    void add(std::shared_ptr<Operation> operation);

    using RecordCompletion = std::function<void(const RecordPtr& record, const std::optional<CloudError>& error)>;
    void fetchRecordWithID(const RecordID& recordID, RecordCompletion completion);
    // Saves only when the record was read from the server's latest version.
    void saveRecord(const RecordPtr& record, RecordCompletion completion);
    void deleteRecordWithID(
        const RecordID& recordID,
        std::function<void(const std::optional<RecordID>& recordID, const std::optional<CloudError>& error)>
            completion);
    void fetchAllRecordZones(
        std::function<void(const std::vector<RecordZoneID>& zoneIDs, const std::optional<CloudError>& error)>
            completion);

    // A second subscription with the same identifier or asking for the same
    // changes is refused: "server rejected request", its text naming the
    // subscription it duplicates ("subscription is duplicate of ...").
    void saveSubscription(
        const Subscription& subscription,
        std::function<void(const std::optional<Subscription>& subscription, const std::optional<CloudError>& error)>
            completion);
    void fetchAllSubscriptions(
        std::function<void(const std::vector<Subscription>& subscriptions, const std::optional<CloudError>& error)>
            completion);
    void deleteSubscriptionWithID(
        const QString& subscriptionID,
        std::function<void(const std::optional<QString>& subscriptionID, const std::optional<CloudError>& error)>
            completion);

private:
    DatabaseScope _scope;
    std::shared_ptr<OperationRunner> _runner;
};

} // namespace platform::cloud
