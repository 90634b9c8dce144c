#pragma once

#include "platform/cloud/AccountStatus.h"
#include "platform/cloud/CloudNotification.h"
#include "platform/cloud/DatabaseScope.h"
#include "platform/cloud/Outcome.h"
#include "platform/cloud/Query.h"
#include "platform/cloud/QueryCursor.h"
#include "platform/cloud/Record.h"
#include "platform/cloud/SavePolicy.h"
#include "platform/cloud/ServerChangeToken.h"
#include "platform/cloud/ShareMetadata.h"
#include "platform/cloud/Subscription.h"
#include "platform/cloud/UserIdentity.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform::cloud {

// The server behind a container, as one device of one account sees it. Every
// call is synchronous and answers with the server's result or a cloud error
// (never a raw code of the storage beneath). A backend is used by one thread
// at a time: the container's queue.
class Backend {
public:
    struct AccountInfo {
        AccountStatus status = AccountStatus::CouldNotDetermine;
        UserIdentity identity;
        // Equal for the same account on the same server, different otherwise.
        QByteArray identityToken;
    };
    struct RecordModification {
        std::vector<RecordPtr> saved;
        std::vector<RecordID> deleted;
        std::map<RecordID, CloudError> itemErrors;
    };
    struct RecordLookup {
        std::map<RecordID, RecordPtr> found;
        std::map<RecordID, CloudError> itemErrors;
    };
    struct ZoneModification {
        std::vector<RecordZoneID> saved;
        std::vector<RecordZoneID> deleted;
        std::map<RecordZoneID, CloudError> zoneErrors;
    };
    struct DatabaseChanges {
        std::vector<RecordZoneID> changedZones;
        std::vector<RecordZoneID> deletedZones;
        ServerChangeToken token;
        bool moreComing = false;
    };
    struct DeletedRecord {
        RecordID recordID;
        QString recordType;
    };
    struct ZoneChanges {
        std::vector<RecordPtr> changed;
        std::vector<DeletedRecord> deleted;
        ServerChangeToken token;
        bool moreComing = false;
    };
    struct QueryPage {
        std::vector<RecordPtr> records;
        std::optional<QueryCursor> cursor;
    };
    struct PushBatch {
        std::vector<CloudNotification> notifications;
        // Where the next look for pushes begins.
        std::int64_t position = 0;
    };

    virtual ~Backend() = default;

    virtual QString containerIdentifier() const = 0;
    // The most items one modify request may carry; more is refused with
    // "limit exceeded".
    virtual int maximumBatchSize() const = 0;

    virtual Outcome<AccountInfo> fetchAccount() = 0;

    virtual Outcome<std::vector<RecordZoneID>> fetchAllRecordZones(DatabaseScope scope) = 0;
    virtual Outcome<ZoneModification> modifyRecordZones(DatabaseScope scope, const std::vector<RecordZoneID>& save,
                                                        const std::vector<RecordZoneID>& remove) = 0;

    // Saves and deletes in one request. With atomic, a failing item leaves
    // its whole zone unchanged (the zone's other items fail as "batch request
    // failed"); otherwise each item stands alone. Item failures come back in
    // itemErrors, not as the outcome's error.
    virtual Outcome<RecordModification> modifyRecords(DatabaseScope scope, const std::vector<RecordPtr>& save,
                                                      const std::vector<RecordID>& remove, SavePolicy policy,
                                                      bool atomic) = 0;
    virtual Outcome<RecordLookup> fetchRecords(DatabaseScope scope, const std::vector<RecordID>& recordIDs) = 0;

    virtual Outcome<DatabaseChanges> fetchDatabaseChanges(DatabaseScope scope,
                                                          const std::optional<ServerChangeToken>& since) = 0;
    // At most resultsLimit changes (0: no limit); moreComing when more follow
    // the token. A token read before the zone was deleted and made again is
    // answered "zone deleted", even once expired: what it read went with it.
    virtual Outcome<ZoneChanges> fetchZoneChanges(DatabaseScope scope, const RecordZoneID& zoneID,
                                                  const std::optional<ServerChangeToken>& since, int resultsLimit) = 0;
    virtual Outcome<QueryPage> performQuery(DatabaseScope scope, const Query& query,
                                            const std::optional<RecordZoneID>& zoneID,
                                            const std::optional<QueryCursor>& cursor, int resultsLimit) = 0;

    virtual Outcome<Subscription> saveSubscription(DatabaseScope scope, const Subscription& subscription) = 0;
    virtual Outcome<std::vector<Subscription>> fetchAllSubscriptions(DatabaseScope scope) = 0;
    virtual Outcome<QString> deleteSubscription(DatabaseScope scope, const QString& subscriptionID) = 0;

    virtual Outcome<ShareMetadata> fetchShareMetadata(const QString& url, bool shouldFetchRootRecord) = 0;
    virtual Outcome<ShareMetadata> acceptShare(const QString& url) = 0;

    // The pushes for this device's subscriptions caused by other devices
    // since the position; without one, only the current position.
    virtual Outcome<PushBatch> fetchPushes(std::optional<std::int64_t> since) = 0;
    // Calls ring, on a thread of the backend's own, whenever another device
    // may have changed something; until stopWatching() returns.
    virtual void startWatching(std::function<void()> ring) = 0;
    virtual void stopWatching() = 0;

    // What the server itself may do to an account: delete one of its zones
    // (its devices then meet "user deleted zone"), and expire every change
    // token it was given.
    virtual std::optional<CloudError> deleteZoneOnServer(const RecordZoneID& zoneID) = 0;
    virtual std::optional<CloudError> expireChangeTokens() = 0;
};

} // namespace platform::cloud
