#pragma once

#include "platform/cloud/Backend.h"
#include "platform/cloud/SqlSession.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace platform::cloud {

// The server's rules over an SQL store, shared by the embedded and the
// PostgreSQL backend: zones, records stamped from one sequence (their change
// tags and the change tokens), tombstones for deletions, shares with their
// participants, subscriptions, and the pushes other devices cause.
//
// Every query names the signed-in account, so a device sees its own zones
// and the shares it accepted and nothing else; the PostgreSQL store enforces
// the same rules once more on its side.
class SqlBackend : public Backend {
public:
    struct Identity {
        QString account;
        QString device;
        // The account's name and contact, recorded when the account is first seen.
        UserIdentity profile;
    };
    struct Configuration {
        QString containerIdentifier;
        Identity identity;
        int maximumBatchSize = 400;
    };

    SqlBackend(Configuration configuration, std::unique_ptr<SqlSession> session);
    ~SqlBackend() override;

    QString containerIdentifier() const override { return _configuration.containerIdentifier; }
    int maximumBatchSize() const override { return _configuration.maximumBatchSize; }
    const Identity& identity() const { return _configuration.identity; }

    Outcome<AccountInfo> fetchAccount() override;
    Outcome<std::vector<RecordZoneID>> fetchAllRecordZones(DatabaseScope scope) override;
    Outcome<ZoneModification> modifyRecordZones(DatabaseScope scope, const std::vector<RecordZoneID>& save,
                                                const std::vector<RecordZoneID>& remove) override;
    Outcome<RecordModification> modifyRecords(DatabaseScope scope, const std::vector<RecordPtr>& save,
                                              const std::vector<RecordID>& remove, SavePolicy policy,
                                              bool atomic) override;
    Outcome<RecordLookup> fetchRecords(DatabaseScope scope, const std::vector<RecordID>& recordIDs) override;
    Outcome<DatabaseChanges> fetchDatabaseChanges(DatabaseScope scope,
                                                  const std::optional<ServerChangeToken>& since) override;
    Outcome<ZoneChanges> fetchZoneChanges(DatabaseScope scope, const RecordZoneID& zoneID,
                                          const std::optional<ServerChangeToken>& since, int resultsLimit) override;
    Outcome<QueryPage> performQuery(DatabaseScope scope, const Query& query, const std::optional<RecordZoneID>& zoneID,
                                    const std::optional<QueryCursor>& cursor, int resultsLimit) override;
    Outcome<Subscription> saveSubscription(DatabaseScope scope, const Subscription& subscription) override;
    Outcome<std::vector<Subscription>> fetchAllSubscriptions(DatabaseScope scope) override;
    Outcome<QString> deleteSubscription(DatabaseScope scope, const QString& subscriptionID) override;
    Outcome<ShareMetadata> fetchShareMetadata(const QString& url, bool shouldFetchRootRecord) override;
    Outcome<ShareMetadata> acceptShare(const QString& url) override;
    Outcome<PushBatch> fetchPushes(std::optional<std::int64_t> since) override;
    std::optional<CloudError> deleteZoneOnServer(const RecordZoneID& zoneID) override;
    std::optional<CloudError> expireChangeTokens() override;

    // Sets one account's standing in a share, as the server would on the
    // owner's word: invites (pending), accepts or removes it.
    std::optional<CloudError> setParticipant(const RecordID& shareID, const QString& account,
                                             ParticipantAcceptanceStatus status, ParticipantPermission permission);
    // Marks the signed-in account restricted or available.
    std::optional<CloudError> setAccountStatus(AccountStatus status);

protected:
    struct ShareRow {
        QString owner;
        QString zone;
        QString name;
        QString rootName;
        ParticipantPermission permission = ParticipantPermission::None;
        UserIdentity ownerIdentity;
    };

    // Reads a share row of the columns owner, zone, name, root_name,
    // permission and the owner's given name, family name, email and phone.
    static ShareRow _shareRowFrom(const SqlRow& row);
    SqlSession& session() { return *_session; }
    const QString& account() const { return _configuration.identity.account; }
    // The writing device as the server records it: devices of different
    // accounts may share a name, so the account is part of it.
    const QString& device() const { return _deviceKey; }

    // The share a link's token names, looked up past the reader's own rights.
    virtual Outcome<std::optional<ShareRow>> _findShare(const QString& token);
    // Makes the signed-in account an accepted participant of the share.
    virtual std::optional<CloudError> _joinShare(const ShareRow& share, const QString& token, std::int64_t sequence);
    // Ends the signed-in account's part in the share.
    virtual std::optional<CloudError> _leaveShare(const ShareRow& share, std::int64_t sequence);
    // Records the signed-in account's profile where the store lets clients do so.
    virtual std::optional<CloudError> _ensureAccount();
    // Called after a committed change, to wake the other devices.
    virtual void _didCommitChange() {}

private:
    struct StoredRecord;
    struct Access;
    struct ZoneBatch;

    std::optional<CloudError> _beginWrite();
    Outcome<QString> _ownerOf(DatabaseScope scope, const RecordZoneID& zoneID) const;
    RecordZoneID _zoneIDFor(DatabaseScope scope, const QString& owner, const QString& zone) const;
    Outcome<QString> _databaseIdentifier();
    Outcome<std::int64_t> _counter();
    Outcome<std::int64_t> _epoch();
    Outcome<std::int64_t> _next();
    std::optional<CloudError> _checkPrivateZone(const QString& zone);
    // Answers a token of the account's zone read before the zone was last
    // made (expired or not) with "zone deleted": its changes went with it.
    std::optional<CloudError> _checkZoneIncarnation(const ServerChangeToken& token, DatabaseScope scope,
                                                    const RecordZoneID& zoneID, const QString& databaseID);
    std::optional<CloudError> _checkToken(const std::optional<ServerChangeToken>& token, DatabaseScope scope,
                                          const std::optional<RecordZoneID>& zoneID, const QString& databaseID,
                                          std::int64_t epoch) const;
    Outcome<std::optional<StoredRecord>> _loadRecord(const QString& owner, const QString& zone, const QString& name);
    Outcome<ServerChangeToken::Position> _beginChangeRead(const std::optional<ServerChangeToken>& since,
                                                          DatabaseScope scope,
                                                          const std::optional<RecordZoneID>& zoneID);
    Outcome<std::vector<StoredRecord>> _loadRecords(const QString& sql, const std::vector<sql::Value>& parameters);
    Outcome<Access> _accessTo(const QString& owner, const QString& zone, const std::optional<QString>& shareKey);
    // The record of a stored row; its values decoded unless given.
    Outcome<RecordPtr> _materialize(DatabaseScope scope, const StoredRecord& stored,
                                    std::map<QString, RecordValue>* decoded = nullptr);
    Outcome<std::vector<ShareParticipant>> _participants(const QString& owner, const QString& zone,
                                                         const QString& shareName);
    std::optional<CloudError> _loadBatch(ZoneBatch& batch, const QStringList& names);
    Outcome<std::optional<StoredRecord>> _known(ZoneBatch& batch, const QString& name);
    std::optional<CloudError> _saveOne(DatabaseScope scope, ZoneBatch& batch, const Record& record, SavePolicy policy);
    std::optional<CloudError> _saveShare(ZoneBatch& batch, const Share& share);
    std::optional<CloudError> _deleteOne(DatabaseScope scope, ZoneBatch& batch, const RecordID& recordID);
    std::optional<CloudError> _removeShare(ZoneBatch& batch, const QString& shareName);
    std::optional<CloudError> _dropZone(const QString& zone, std::int64_t state);
    Outcome<ShareMetadata> _metadata(const ShareRow& share, const QString& url, bool shouldFetchRootRecord);
    template <typename T> Outcome<T> _finishRead(Outcome<T> outcome);
    template <typename T> Outcome<T> _finishWrite(Outcome<T> outcome);

    Configuration _configuration;
    std::unique_ptr<SqlSession> _session;
    QString _deviceKey;
    std::optional<QString> _databaseID;
    std::int64_t _reservedNext = 0;
    std::int64_t _reservedLast = -1;
};

} // namespace platform::cloud
