#pragma once

#include "platform/cloud/CloudErrorCode.h"
#include "platform/cloud/DatabaseScope.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::cloud {

// Makes the cloud misbehave on purpose, for tests: rules that match
// requests by kind, database, zone or record and answer them with a fault
// instead of (or besides) the server's work. Rules are tried in the order
// they were added; the first that matches fires. Thread-safe.
class FaultInjector {
public:
    enum class Request {
        AccountStatus,
        FetchRecordZones,
        ModifyRecordZones,
        ModifyRecords,
        FetchRecords,
        FetchDatabaseChanges,
        FetchRecordZoneChanges,
        Query,
        SaveSubscription,
        FetchSubscriptions,
        DeleteSubscription,
        FetchShareMetadata,
        AcceptShares,
    };
    enum class Fault {
        // Answer with the error code (and retry-after), the server untouched.
        Error,
        // Let the server do the work, then answer "network failure".
        LoseResponse,
        // Hold the request back for the delay, then serve it.
        Delay,
        // Answer a change fetch that brings a token with "change token expired".
        TokenExpired,
        // Delete the matched zone on the server, then serve the request.
        ZoneDeleted,
    };
    struct Rule {
        std::optional<Request> request = std::nullopt;
        std::optional<DatabaseScope> scope = std::nullopt;
        // Empty names match any zone or record.
        QString zoneName = QString();
        QString recordName = QString();
        Fault fault = Fault::Error;
        CloudErrorCode code = CloudErrorCode::ServiceUnavailable;
        std::optional<double> retryAfterSeconds = std::nullopt;
        std::chrono::milliseconds delay{0};
        // How many matching requests the rule answers; 0 for every one.
        int times = 1;
    };
    // What a request touches, for matching.
    struct Target {
        Request request;
        std::optional<DatabaseScope> scope;
        QStringList zoneNames;
        QStringList recordNames;
        bool carriesToken = false;
    };

    void addRule(Rule rule);
    void removeAllRules();
    // While down, every request fails with "network unavailable" and the
    // account check cannot determine the account.
    void setNetworkDown(bool down);
    bool isNetworkDown() const;

    // The rule that answers the request, used up by one when it is counted.
    std::optional<Rule> take(const Target& target);

private:
    static bool _matches(const Rule& rule, const Target& target);

    mutable std::mutex _mutex;
    std::vector<Rule> _rules;
    bool _networkDown = false;
};

} // namespace platform::cloud
