/*
 * Serves zones, records, shares, subscriptions and push polling from an SQL store through a single
 * session. An operation opens a read or write transaction, runs its helpers inside it and leaves
 * by commit or rollback, mostly through _finishRead and _finishWrite. Writes stamp rows with
 * numbers from a shared counter, and change tokens, record change tags and pushes all work by
 * comparing those numbers. modifyRecords loads a zone's rows into a ZoneBatch that the save and
 * delete helpers keep in step with the store. Failures of the store end the whole request, while
 * other errors are reported for the single item.
 */
#include "platform/cloud/SqlBackend.h"

#include "platform/cloud/RecordCoding.h"
#include "platform/cloud/Share.h"
#include "platform/core/Clock.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <tuple>

namespace platform::cloud {

namespace {

// How many numbers _next takes from the counter at once. A larger block means fewer updates of the
// counter row but wider gaps, since what a transaction leaves unused is dropped by the next
// _beginWrite.
constexpr int kSequenceBlock = 64;
// The page size performQuery falls back to when the caller's limit is zero or negative.
constexpr int kDefaultQueryLimit = 100;
// LIMIT without a bound: both stores take the largest integer.
constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();
// Sixteen bytes become 32 hex digits in the share's link. _saveShare fills them as 32-bit words,
// so the number has to stay a multiple of four.
constexpr int kShareTokenBytes = 16;
// The three values of zones.state. A deleted zone keeps its row with a new state and sequence
// number, which is how fetchDatabaseChanges can still report the deletion to a reader whose token
// is older.
constexpr std::int64_t kZoneLive = 0;
constexpr std::int64_t kZoneDeleted = 1;
// Unlike kZoneDeleted, this state makes _checkPrivateZone answer UserDeletedZone instead of
// ZoneNotFound, until the zone is saved again.
constexpr std::int64_t kZoneDeletedOnServer = 2;
// StoredRecord::fromRow reads these columns by index, so the order is binding. The joined queries
// in fetchZoneChanges and performQuery spell out the same list with a table prefix and have to be
// changed along with it.
const auto kRecordColumns =
    QStringLiteral("owner, zone, name, type, fields, seq, created_seq, share_name, share_key, created_at, modified_at");

using sql::Value;

// A null or a value of another type gives an empty string. Where null has a meaning of its own, as
// for share_name, optionalTextOf is the one to use.
QString textOf(const Value& value)
{
    if (const auto* text = std::get_if<QString>(&value)) {
        return *text;
    }
    return QString();
}

std::optional<QString> optionalTextOf(const Value& value)
{
    if (const auto* text = std::get_if<QString>(&value)) {
        return *text;
    }
    return std::nullopt;
}

// What is not an integer reads as 0, which is also a real value in places: kZoneLive for a zone's
// state, Unknown for the participant enums.
std::int64_t integerOf(const Value& value)
{
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return *integer;
    }
    return 0;
}

Value optionalValue(const std::optional<QString>& text)
{
    return text ? Value(*text) : Value(sql::Null());
}

// Reported as ServiceUnavailable, which isStoreFailure counts among the store's own failures. One
// unreadable row found while saving therefore ends the whole request and does not become the error
// of a single item.
CloudError corrupt()
{
    return CloudError(CloudErrorCode::ServiceUnavailable, QStringLiteral("The server holds an unreadable record"), 1.0);
}

// Failures of the store itself end the whole request; the others belong to one item.
bool isStoreFailure(const CloudError& error)
{
    switch (error.code()) {
    case CloudErrorCode::NetworkUnavailable:
    case CloudErrorCode::NetworkFailure:
    case CloudErrorCode::ServiceUnavailable:
    case CloudErrorCode::RequestRateLimited:
    case CloudErrorCode::ZoneBusy:
        return true;
    default:
        return false;
    }
}

CloudError permission(const QString& what)
{
    return CloudError(CloudErrorCode::PermissionFailure, what);
}

CloudError unknownItem()
{
    return CloudError(CloudErrorCode::UnknownItem, QStringLiteral("Record not found"));
}

// Takes what follows the last slash, the reverse of how _materialize builds the link. A link
// ending in /1f2e gives 1f2e; one that ends in a slash gives nullopt. The container part in the
// middle is not compared with the configured one.
std::optional<QString> tokenOfURL(const QString& url)
{
    if (!Share::isShareURL(url)) {
        return std::nullopt;
    }
    const QString token = url.section(QLatin1Char('/'), -1);
    if (token.isEmpty()) {
        return std::nullopt;
    }
    return token;
}

} // namespace

// One row of the records table, before its fields are decoded and before any access check.
// _materialize turns it into the Record that callers get.
struct SqlBackend::StoredRecord {
    QString owner;
    QString zone;
    QString name;
    QString type;
    QByteArray fields;
    // The number of the row's latest write. Its decimal text is the record's change tag, and
    // change reads pick rows whose number is above the token's.
    std::int64_t seq = 0;
    // Set when the record is created and kept by later saves; fetchPushes compares it with its
    // starting point to tell a creation from an update.
    std::int64_t createdSeq = 0;
    // The share this record is the root of; unset for records that are not shared.
    std::optional<QString> shareName;
    // The share name under which participants reach the row, matched against
    // participants.share_name. A shared root carries its share's name here and a share carries its
    // own, so one join finds both.
    std::optional<QString> shareKey;
    std::int64_t createdAt = 0;
    std::int64_t modifiedAt = 0;

    // Reads the first eleven columns and ignores what follows, which lets fetchZoneChanges append
    // the participant's sequence number as a twelfth.
    static StoredRecord fromRow(const SqlRow& row)
    {
        StoredRecord stored;
        stored.owner = textOf(row[0]);
        stored.zone = textOf(row[1]);
        stored.name = textOf(row[2]);
        stored.type = textOf(row[3]);
        if (const auto* blob = std::get_if<QByteArray>(&row[4])) {
            stored.fields = *blob;
        }
        stored.seq = integerOf(row[5]);
        stored.createdSeq = integerOf(row[6]);
        stored.shareName = optionalTextOf(row[7]);
        stored.shareKey = optionalTextOf(row[8]);
        stored.createdAt = integerOf(row[9]);
        stored.modifiedAt = integerOf(row[10]);
        return stored;
    }
};

struct SqlBackend::Access {
    bool readable = false;
    bool writable = false;
};

SqlBackend::SqlBackend(Configuration configuration, std::unique_ptr<SqlSession> session)
    : _configuration(std::move(configuration))
    , _session(std::move(session))
    , _deviceKey(_configuration.identity.account + QLatin1Char('/') + _configuration.identity.device)
{
}

SqlBackend::~SqlBackend() = default;

// Ends a read transaction and passes its outcome on. A failed outcome rolls back; after a success
// the commit can still fail, and its error then replaces the result. Callers can therefore hand in
// errors as well as results and return whatever comes back.
template <typename T> Outcome<T> SqlBackend::_finishRead(Outcome<T> outcome)
{
    if (!outcome.isSuccess()) {
        _session->rollback();
        return outcome;
    }
    if (auto error = _session->commit()) {
        return *error;
    }
    return outcome;
}

// Ends a write transaction: a failed outcome rolls everything back, a successful one is committed.
// Handing an error to this method is thus how callers in the middle of a request drop all it has
// written so far.
template <typename T> Outcome<T> SqlBackend::_finishWrite(Outcome<T> outcome)
{
    if (!outcome.isSuccess()) {
        _session->rollback();
        return outcome;
    }
    if (auto error = _session->commit()) {
        _session->rollback();
        return *error;
    }
    // Reached only after the commit held, so a request that was rolled back does not run it.
    _didCommitChange();
    return outcome;
}

// Numbers reserved by an earlier transaction may lie below a token handed
// out since, so every write reserves afresh.
std::optional<CloudError> SqlBackend::_beginWrite()
{
    // Next above last means that nothing is reserved: 0 > -1, so the first _next of this
    // transaction goes to the counter row and takes its lock.
    _reservedNext = 0;
    _reservedLast = -1;
    return _session->beginWrite();
}

// Turns the owner named in a zone ID into the account name that the tables hold. The current-user
// name and the account's real name both count as its own. The private scope accepts only those and
// the shared scope only others, so a zone ID passes in exactly one of the two scopes.
Outcome<QString> SqlBackend::_ownerOf(DatabaseScope scope, const RecordZoneID& zoneID) const
{
    const QString& owner = zoneID.ownerName();
    const bool mine = owner == RecordZoneID::currentUserName() || owner == account();
    if (scope == DatabaseScope::Private) {
        if (!mine) {
            return permission(QStringLiteral("The private database holds only the account's own zones"));
        }
        return account();
    }
    if (mine) {
        return permission(QStringLiteral("The shared database holds only zones of other accounts"));
    }
    return owner;
}

// The way back from a row to a zone ID. In the private scope the owner is written as the
// current-user name, so an ID given with the real account name comes back in a single form. Tokens
// and cursors compare zone IDs and rely on that.
RecordZoneID SqlBackend::_zoneIDFor(DatabaseScope scope, const QString& owner, const QString& zone) const
{
    return RecordZoneID(zone, scope == DatabaseScope::Private ? RecordZoneID::currentUserName() : owner);
}

// Read from the meta table once and then kept for the life of this backend. The first call needs
// an open transaction like any other query. A meta table without the row counts as corrupt.
Outcome<QString> SqlBackend::_databaseIdentifier()
{
    if (_databaseID) {
        return *_databaseID;
    }
    std::vector<SqlRow> rows;
    if (auto error = _session->run(QStringLiteral("SELECT value FROM meta WHERE key = 'database_id'"), {}, &rows)) {
        return *error;
    }
    if (rows.empty()) {
        return corrupt();
    }
    _databaseID = textOf(rows[0][0]);
    return *_databaseID;
}

// Reads the counter without reserving anything. The value is the end of the latest block, not the
// latest number used: after a write that took the block 129 to 192 and used two numbers of it,
// this gives 192.
Outcome<std::int64_t> SqlBackend::_counter()
{
    std::vector<SqlRow> rows;
    if (auto error = _session->run(QStringLiteral("SELECT value FROM counter WHERE id = 1"), {}, &rows)) {
        return *error;
    }
    if (rows.empty()) {
        return corrupt();
    }
    return integerOf(rows[0][0]);
}

// An account that has no row yet counts as epoch 0, the same value _ensureAccount inserts. Tokens
// handed out before the row exists therefore stay valid once it is made.
Outcome<std::int64_t> SqlBackend::_epoch()
{
    std::vector<SqlRow> rows;
    if (auto error = _session->run(QStringLiteral("SELECT epoch FROM accounts WHERE name = $1"), {account()}, &rows)) {
        return *error;
    }
    return rows.empty() ? std::int64_t(0) : integerOf(rows[0][0]);
}

// Numbers are taken from the shared counter a block at a time; the row lock
// this takes orders every writer, so sequence order is commit order and a
// reader's token never skips a change committed later with a smaller number.
Outcome<std::int64_t> SqlBackend::_next()
{
    // The reserve is used up, or _beginWrite has just emptied it.
    if (_reservedNext > _reservedLast) {
        std::vector<SqlRow> rows;
        if (auto error =
                _session->run(QStringLiteral("UPDATE counter SET value = value + $1 WHERE id = 1 RETURNING value"),
                              {std::int64_t(kSequenceBlock)}, &rows)) {
            return *error;
        }
        if (rows.empty()) {
            return corrupt();
        }
        // The update returns the end of the new block. With the counter at 128 it returns 192, so
        // last is 192 and next is 192 - 64 + 1 = 129, the first number after the old value.
        _reservedLast = integerOf(rows[0][0]);
        _reservedNext = _reservedLast - kSequenceBlock + 1;
    }
    return _reservedNext++;
}

// Tells whether one of the account's own zones can be used. Failures of the store come back
// through the same return value as a missing zone, so callers that report errors per item have to
// ask isStoreFailure first.
std::optional<CloudError> SqlBackend::_checkPrivateZone(const QString& zone)
{
    // The default zone exists for every account without a row in zones.
    if (zone == RecordZoneID::defaultZoneName()) {
        return std::nullopt;
    }
    std::vector<SqlRow> rows;
    if (auto error = _session->run(QStringLiteral("SELECT state FROM zones WHERE owner = $1 AND zone = $2"),
                                   {account(), zone}, &rows)) {
        return error;
    }
    // A zone that was never made and one deleted through modifyRecordZones get the same answer.
    if (rows.empty() || integerOf(rows[0][0]) == kZoneDeleted) {
        return CloudError(CloudErrorCode::ZoneNotFound, QStringLiteral("Zone does not exist"));
    }
    if (integerOf(rows[0][0]) == kZoneDeletedOnServer) {
        return CloudError(CloudErrorCode::UserDeletedZone, QStringLiteral("The zone was deleted by the user"));
    }
    return std::nullopt;
}

// Finds out whether a zone was deleted and made again under the same name since the token was
// read. The reader has to hear of it, because _dropZone removes the old records and tombstones
// outright, and reading on from the token would not show that they are gone.
std::optional<CloudError> SqlBackend::_checkZoneIncarnation(const ServerChangeToken& token, DatabaseScope scope,
                                                            const RecordZoneID& zoneID, const QString& databaseID)
{
    const ServerChangeToken::Position& position = token.position();
    // A token of another database, account, scope or zone says nothing about this zone; it is
    // passed over here and refused by _checkToken. The default zone cannot be deleted, so it needs
    // no check.
    if (scope != DatabaseScope::Private || zoneID.isDefaultZone() || position.databaseIdentifier != databaseID ||
        position.account != account() || position.scope != scope || position.zoneID != zoneID) {
        return std::nullopt;
    }
    std::vector<SqlRow> rows;
    if (auto error = _session->run(QStringLiteral("SELECT seq, state FROM zones WHERE owner = $1 AND zone = $2"),
                                   {account(), zoneID.zoneName()}, &rows)) {
        return error;
    }
    // A live zone's sequence is that of its latest making: made after the
    // token was read, the zone the token reads was deleted, whatever came since.
    if (!rows.empty() && integerOf(rows[0][1]) == kZoneLive && integerOf(rows[0][0]) > position.sequence) {
        // A token at 200 meets a zone made again at 260 and is refused here. A token at 300, read
        // after the remaking, passes. Saving a live zone once more leaves its number alone and so
        // does not get here.
        return CloudError(CloudErrorCode::UserDeletedZone,
                          QStringLiteral("The zone was deleted since the change token was read"));
    }
    return std::nullopt;
}

// Without a token the read starts from the beginning and there is nothing to refuse. Otherwise
// each part of the position except the sequence has to match. A token of the whole database has no
// zone and so never fits a read of one zone, nor the other way round.
std::optional<CloudError> SqlBackend::_checkToken(const std::optional<ServerChangeToken>& token, DatabaseScope scope,
                                                  const std::optional<RecordZoneID>& zoneID, const QString& databaseID,
                                                  std::int64_t epoch) const
{
    if (!token) {
        return std::nullopt;
    }
    const ServerChangeToken::Position& position = token->position();
    if (position.databaseIdentifier != databaseID || position.account != account() || position.scope != scope ||
        position.zoneID != zoneID || position.epoch != epoch) {
        return CloudError(CloudErrorCode::ChangeTokenExpired, QStringLiteral("The change token has expired"));
    }
    return std::nullopt;
}

// Begins the read of changes since the token: refused when the token has
// expired; otherwise the position now, in the read's consistent state.
Outcome<ServerChangeToken::Position> SqlBackend::_beginChangeRead(const std::optional<ServerChangeToken>& since,
                                                                  DatabaseScope scope,
                                                                  const std::optional<RecordZoneID>& zoneID)
{
    // On success the transaction stays open and the caller has to end it. On failure it has been
    // rolled back already, so callers just return the error.
    if (auto error = _session->beginRead()) {
        return *error;
    }
    auto databaseID = _databaseIdentifier();
    auto epoch = _epoch();
    auto counter = _counter();
    // The first error of the three reads is kept. The values are touched further down only while
    // there is none, because a failed outcome has no value to read.
    std::optional<CloudError> error = databaseID.errorIfAny();
    error = error ? error : epoch.errorIfAny();
    error = error ? error : counter.errorIfAny();
    // Comes before the token check so that a zone made again is reported as deleted even when the
    // epoch has moved on as well; in the other order the reader would only hear that its token
    // expired.
    if (!error && since && zoneID) {
        error = _checkZoneIncarnation(*since, scope, *zoneID, databaseID.value());
    }
    if (!error) {
        error = _checkToken(since, scope, zoneID, databaseID.value(), epoch.value());
    }
    if (error) {
        _session->rollback();
        return *error;
    }
    // The counter was read in the same transaction as the rows that the caller reads next. The
    // position therefore fits what that read can see, and a later commit falls to the next read.
    return ServerChangeToken::Position{databaseID.value(), account(), scope, zoneID, epoch.value(), counter.value()};
}

// The statement has to select the columns of kRecordColumns, in that order, ahead of any others.
Outcome<std::vector<SqlBackend::StoredRecord>> SqlBackend::_loadRecords(const QString& sql,
                                                                        const std::vector<Value>& parameters)
{
    std::vector<SqlRow> rows;
    if (auto error = _session->run(sql, parameters, &rows)) {
        return *error;
    }
    std::vector<StoredRecord> records;
    records.reserve(rows.size());
    for (const SqlRow& row : rows) {
        records.push_back(StoredRecord::fromRow(row));
    }
    return records;
}

// Success with an empty optional means that there is no such row; an error means that the store
// failed. Access is not checked here, so callers that serve other accounts' zones have to ask
// _accessTo.
Outcome<std::optional<SqlBackend::StoredRecord>> SqlBackend::_loadRecord(const QString& owner, const QString& zone,
                                                                         const QString& name)
{
    auto records = _loadRecords(QStringLiteral("SELECT ") + kRecordColumns +
                                    QStringLiteral(" FROM records WHERE owner = $1 AND zone = $2 AND name = $3"),
                                {owner, zone, name});
    if (!records.isSuccess()) {
        return records.error();
    }
    if (records.value().empty()) {
        return std::optional<StoredRecord>();
    }
    return std::optional<StoredRecord>(records.value().front());
}

// The owner may do everything and costs no query. Anyone else needs a row of their own under the
// record's share key, with the acceptance Accepted: an invitation still pending or a removed
// participant gives no access at all. The share's public permission plays no part here, as it is
// copied into the participant's row on joining.
Outcome<SqlBackend::Access> SqlBackend::_accessTo(const QString& owner, const QString& zone,
                                                  const std::optional<QString>& shareKey)
{
    Access access;
    if (owner == account()) {
        access.readable = access.writable = true;
        return access;
    }
    // Without a share key no participant can reach the record, so both flags stay false.
    if (!shareKey) {
        return access;
    }
    std::vector<SqlRow> rows;
    if (auto error = _session->run(
            QStringLiteral("SELECT permission FROM participants WHERE owner = $1 AND zone = $2 "
                           "AND share_name = $3 AND account = $4 AND acceptance = $5"),
            {owner, zone, *shareKey, account(), static_cast<std::int64_t>(ParticipantAcceptanceStatus::Accepted)},
            &rows)) {
        return *error;
    }
    if (!rows.empty()) {
        access.readable = true;
        // ReadWrite alone allows changes; an accepted participant with another permission can just
        // read.
        access.writable = integerOf(rows[0][0]) == static_cast<std::int64_t>(ParticipantPermission::ReadWrite);
    }
    return access;
}

// Lists everyone with a row for the share, pending and removed participants included. The left
// join keeps people whose account has no row, with their names and addresses unset. Ordering by
// type puts the owner first, since Owner has the lowest number of the types stored here.
Outcome<std::vector<ShareParticipant>> SqlBackend::_participants(const QString& owner, const QString& zone,
                                                                 const QString& shareName)
{
    std::vector<SqlRow> rows;
    if (auto error = _session->run(
            QStringLiteral("SELECT p.account, p.type, p.acceptance, p.permission, a.given_name, a.family_name, "
                           "a.email, a.phone FROM participants p LEFT JOIN accounts a ON a.name = p.account "
                           "WHERE p.owner = $1 AND p.zone = $2 AND p.share_name = $3 ORDER BY p.type, p.account"),
            {owner, zone, shareName}, &rows)) {
        return *error;
    }
    std::vector<ShareParticipant> participants;
    for (const SqlRow& row : rows) {
        ShareParticipant participant;
        participant.userIdentity.userRecordName = textOf(row[0]);
        participant.type = static_cast<ParticipantType>(integerOf(row[1]));
        participant.acceptanceStatus = static_cast<ParticipantAcceptanceStatus>(integerOf(row[2]));
        participant.permission = static_cast<ParticipantPermission>(integerOf(row[3]));
        participant.userIdentity.givenName = optionalTextOf(row[4]);
        participant.userIdentity.familyName = optionalTextOf(row[5]);
        participant.userIdentity.emailAddress = optionalTextOf(row[6]);
        participant.userIdentity.phoneNumber = optionalTextOf(row[7]);
        participants.push_back(std::move(participant));
    }
    return participants;
}

// Builds the record that callers see from a stored row, with values, change tag, dates and the
// link to its share. For a share it also reads the shares and participants tables, so it has to
// run inside the caller's transaction. The scope decides how the owner is written in the IDs.
Outcome<RecordPtr> SqlBackend::_materialize(DatabaseScope scope, const StoredRecord& stored,
                                            std::map<QString, RecordValue>* decoded)
{
    std::optional<std::map<QString, RecordValue>> values;
    // The values are moved out of the caller's map, which saves decoding what was just encoded.
    // The caller must not use the map's contents afterwards.
    if (decoded) {
        values = std::move(*decoded);
    } else {
        values = RecordCoding::decode(stored.fields);
    }
    if (!values) {
        return corrupt();
    }
    const RecordZoneID zoneID = _zoneIDFor(scope, stored.owner, stored.zone);
    RecordPtr record;
    // A share keeps its title and other values in records, but its root, token and public
    // permission in shares. A share record without its row there is treated as corrupt.
    if (stored.type == Share::shareRecordType()) {
        std::vector<SqlRow> rows;
        if (auto error = _session->run(QStringLiteral("SELECT root_name, token, permission FROM shares "
                                                      "WHERE owner = $1 AND zone = $2 AND name = $3"),
                                       {stored.owner, stored.zone, stored.name}, &rows)) {
            return *error;
        }
        if (rows.empty()) {
            return corrupt();
        }
        auto share = std::make_shared<Share>(RecordID(stored.name, zoneID), RecordID(textOf(rows[0][0]), zoneID));
        share->setPublicPermission(static_cast<ParticipantPermission>(integerOf(rows[0][2])));
        auto participants = _participants(stored.owner, stored.zone, stored.name);
        if (!participants.isSuccess()) {
            return participants.error();
        }
        // Stays empty when the account has no row in this share.
        std::optional<ShareParticipant> current;
        for (const ShareParticipant& participant : participants.value()) {
            if (participant.userIdentity.userRecordName == account()) {
                current = participant;
            }
        }
        // The link is put together on each read from the prefix, the container and the stored
        // token; tokenOfURL takes the token back out of the last part.
        share->setServerShareState(Share::urlPrefix() + _configuration.containerIdentifier + QLatin1Char('/') +
                                       textOf(rows[0][1]),
                                   participants.value(), current);
        record = share;
    } else {
        record = std::make_shared<Record>(stored.type, RecordID(stored.name, zoneID));
    }
    record->setStoredValues(std::move(*values));
    std::optional<RecordID> shareID;
    // Points a root record at its share. A share itself gets no such reference.
    if (stored.shareName && stored.type != Share::shareRecordType()) {
        shareID = RecordID(*stored.shareName, zoneID);
    }
    // The change tag is the sequence number as decimal text. _saveOne compares against the same
    // text, so the two places have to agree on the form.
    record->setServerState(QString::number(stored.seq), Date(stored.createdAt), Date(stored.modifiedAt), shareID);
    return record;
}

// Makes the account's row when it is missing and leaves an existing one as it is, with its status,
// epoch and profile untouched. Needs an open write transaction, and has to come before updates of
// the row, which would otherwise match nothing.
std::optional<CloudError> SqlBackend::_ensureAccount()
{
    const UserIdentity& profile = _configuration.identity.profile;
    return _session->run(QStringLiteral("INSERT INTO accounts (name, given_name, family_name, email, phone, status, "
                                        "epoch) VALUES ($1, $2, $3, $4, $5, $6, 0) ON CONFLICT (name) DO NOTHING"),
                         {account(), optionalValue(profile.givenName), optionalValue(profile.familyName),
                          optionalValue(profile.emailAddress), optionalValue(profile.phoneNumber),
                          static_cast<std::int64_t>(AccountStatus::Available)});
}

// Runs as a write, because the first call for an account creates its row. It ends with a plain
// commit instead of _finishWrite, so looking up the account does not run _didCommitChange.
Outcome<Backend::AccountInfo> SqlBackend::fetchAccount()
{
    AccountInfo info;
    // Without an account name nobody is signed in, and the store is not asked at all.
    if (account().isEmpty()) {
        info.status = AccountStatus::NoAccount;
        return info;
    }
    if (auto error = _beginWrite()) {
        return *error;
    }
    if (auto error = _ensureAccount()) {
        _session->rollback();
        return *error;
    }
    std::vector<SqlRow> rows;
    if (auto error = _session->run(QStringLiteral("SELECT status, given_name, family_name, email, phone FROM accounts "
                                                  "WHERE name = $1"),
                                   {account()}, &rows)) {
        _session->rollback();
        return *error;
    }
    auto databaseID = _databaseIdentifier();
    if (!databaseID.isSuccess()) {
        _session->rollback();
        return databaseID.error();
    }
    if (auto error = _session->commit()) {
        return *error;
    }
    if (rows.empty()) {
        info.status = AccountStatus::NoAccount;
        return info;
    }
    info.status = static_cast<AccountStatus>(integerOf(rows[0][0]));
    info.identity.userRecordName = account();
    info.identity.givenName = optionalTextOf(rows[0][1]);
    info.identity.familyName = optionalTextOf(rows[0][2]);
    info.identity.emailAddress = optionalTextOf(rows[0][3]);
    info.identity.phoneNumber = optionalTextOf(rows[0][4]);
    // A digest of the database identifier and the account name. The same account gets the same
    // token again in this store and a different one in a store with another identifier.
    info.identityToken = QCryptographicHash::hash((databaseID.value() + QLatin1Char('/') + account()).toUtf8(),
                                                  QCryptographicHash::Sha256);
    return info;
}

// The private scope lists the account's live zones, the shared scope those zones of others in
// which it has accepted a share.
Outcome<std::vector<RecordZoneID>> SqlBackend::fetchAllRecordZones(DatabaseScope scope)
{
    if (auto error = _session->beginRead()) {
        return *error;
    }
    std::vector<SqlRow> rows;
    std::vector<RecordZoneID> zones;
    std::optional<CloudError> error;
    if (scope == DatabaseScope::Private) {
        // Added by hand because the default zone has no row in zones; it comes first, ahead of the
        // rows sorted by name.
        zones.push_back(RecordZoneID::defaultZone());
        error =
            _session->run(QStringLiteral("SELECT owner, zone FROM zones WHERE owner = $1 AND state = $2 ORDER BY zone"),
                          {account(), kZoneLive}, &rows);
    } else {
        // Distinct, since an account can take part in several shares of the same zone, with one
        // row for each.
        error = _session->run(QStringLiteral("SELECT DISTINCT owner, zone FROM participants WHERE account = $1 AND "
                                             "owner <> $1 AND acceptance = $2 ORDER BY owner, zone"),
                              {account(), static_cast<std::int64_t>(ParticipantAcceptanceStatus::Accepted)}, &rows);
    }
    if (error) {
        _session->rollback();
        return *error;
    }
    for (const SqlRow& row : rows) {
        zones.push_back(_zoneIDFor(scope, textOf(row[0]), textOf(row[1])));
    }
    return _finishRead(Outcome<std::vector<RecordZoneID>>(std::move(zones)));
}

// Empties a zone and marks it with the given state. A single sequence number covers the whole
// step. Needs an open write transaction; on an error the caller has to roll back, as some tables
// may be done and others not.
std::optional<CloudError> SqlBackend::_dropZone(const QString& zone, std::int64_t state)
{
    auto seq = _next();
    if (!seq.isSuccess()) {
        return seq.error();
    }
    const std::vector<Value> where{account(), zone};
    // Participants are marked Removed and not deleted. The fresh number on their rows is what
    // tells their next change read that the zone is gone, because the records and tombstones are
    // deleted below.
    if (auto error = _session->run(QStringLiteral("UPDATE participants SET acceptance = $3, seq = $4, device = $5 "
                                                  "WHERE owner = $1 AND zone = $2 AND account <> $1"),
                                   {account(), zone, static_cast<std::int64_t>(ParticipantAcceptanceStatus::Removed),
                                    seq.value(), device()})) {
        return error;
    }
    // Table names cannot be bound as parameters, so they are put into the text from this fixed
    // list.
    for (const auto* table : {"shares", "records", "tombstones"}) {
        if (auto error = _session->run(
                QStringLiteral("DELETE FROM %1 WHERE owner = $1 AND zone = $2").arg(QLatin1String(table)), where)) {
            return error;
        }
    }
    // The row outlives the zone: its number and state carry the deletion to the owner's other
    // readers, and saving the zone again turns the same row live.
    return _session->run(QStringLiteral("UPDATE zones SET state = $3, seq = $4 WHERE owner = $1 AND zone = $2"),
                         {account(), zone, state, seq.value()});
}

// Saves come before removals, so a zone named in both lists is made and then dropped. A zone that
// is refused goes into zoneErrors and the others carry on; a failure of the store undoes the whole
// request.
Outcome<Backend::ZoneModification> SqlBackend::modifyRecordZones(DatabaseScope scope,
                                                                 const std::vector<RecordZoneID>& save,
                                                                 const std::vector<RecordZoneID>& remove)
{
    if (scope != DatabaseScope::Private) {
        return permission(QStringLiteral("Zones of the shared database belong to their owners"));
    }
    if (auto error = _beginWrite()) {
        return *error;
    }
    ZoneModification modification;
    auto failed = [&](const RecordZoneID& zone, CloudError error) {
        modification.zoneErrors.insert_or_assign(zone, std::move(error));
    };
    for (const RecordZoneID& zone : save) {
        auto owner = _ownerOf(scope, zone);
        if (!owner.isSuccess()) {
            failed(zone, owner.error());
            continue;
        }
        // The default zone needs no row, so saving it does nothing but is still reported as saved.
        if (!zone.isDefaultZone()) {
            auto seq = _next();
            if (!seq.isSuccess()) {
                return _finishWrite(Outcome<ZoneModification>(seq.error()));
            }
            // A zone that is live already keeps its number, a deleted one takes the new number.
            // Live at 70 and saved again at 140, it stays at 70 and older tokens go on working.
            // Deleted and then saved at 140, it moves to 140, and _checkZoneIncarnation refuses
            // tokens from before that.
            if (auto error = _session->run(QStringLiteral("INSERT INTO zones (owner, zone, seq, state) VALUES ($1, "
                                                          "$2, $3, $4) ON CONFLICT (owner, zone) DO UPDATE SET "
                                                          "seq = CASE WHEN zones.state = $4 THEN zones.seq ELSE "
                                                          "excluded.seq END, state = excluded.state"),
                                           {account(), zone.zoneName(), seq.value(), kZoneLive})) {
                return _finishWrite(Outcome<ZoneModification>(*error));
            }
        }
        // Reported with the current-user name as owner, even if the request named the account
        // itself.
        modification.saved.push_back(_zoneIDFor(scope, account(), zone.zoneName()));
    }
    for (const RecordZoneID& zone : remove) {
        auto owner = _ownerOf(scope, zone);
        if (!owner.isSuccess()) {
            failed(zone, owner.error());
            continue;
        }
        if (zone.isDefaultZone()) {
            failed(zone, CloudError(CloudErrorCode::InvalidArguments, QStringLiteral("The default zone stays")));
            continue;
        }
        if (auto error = _checkPrivateZone(zone.zoneName())) {
            // _checkPrivateZone mixes both kinds of error. A failing store ends the request; a
            // zone that is missing is this item's problem alone.
            if (isStoreFailure(*error)) {
                return _finishWrite(Outcome<ZoneModification>(*error));
            }
            failed(zone, *error);
            continue;
        }
        if (auto error = _dropZone(zone.zoneName(), kZoneDeleted)) {
            return _finishWrite(Outcome<ZoneModification>(*error));
        }
        modification.deleted.push_back(_zoneIDFor(scope, account(), zone.zoneName()));
    }
    // Commits even when some of the zones were refused; the errors travel beside the zones that
    // worked.
    return _finishWrite(Outcome<ZoneModification>(std::move(modification)));
}

// What one request knows of one zone's rows: read in one query for all its
// items up front, kept as the items write, so that each item costs the
// store one write and the saved records need not be read back.
struct SqlBackend::ZoneBatch {
    QString owner;
    QString zone;
    // Holds three answers: a name that is absent was never looked up, an empty optional means that
    // there is no such record, and a value is the row as this transaction sees it. Whoever writes
    // a record has to update its entry, or later items of the request work from old data.
    std::map<QString, std::optional<StoredRecord>> known;
    // The names looked up that have a tombstone, so that creating a record runs a delete on the
    // tombstones table only when there is one to remove.
    std::set<QString> tombstones;
    // The values of the records this request wrote, so they need not be decoded again.
    std::map<QString, std::map<QString, RecordValue>> written;
};

// Fills the batch for the given names with two queries, one for records and one for tombstones.
// Both use the same parameters: owner, zone and then the names.
std::optional<CloudError> SqlBackend::_loadBatch(ZoneBatch& batch, const QStringList& names)
{
    constexpr int kFixedParameters = 2;
    QStringList placeholders;
    std::vector<Value> parameters{batch.owner, batch.zone};
    for (const QString& name : names) {
        // The number is taken before the name is pushed. With owner and zone in place the size is
        // 2, so the first name becomes $3 and the next $4.
        placeholders.append(QLatin1Char('$') + QString::number(parameters.size() + 1));
        parameters.push_back(name);
        // Each name starts out as not existing, and the rows found below replace these entries.
        // Names left over are thereby known to be missing and are not asked for again.
        batch.known.emplace(name, std::nullopt);
    }
    // Without names the lists below would read IN (), which is not valid SQL.
    if (parameters.size() == kFixedParameters) {
        return std::nullopt;
    }
    const QString list = placeholders.join(QStringLiteral(", "));
    auto records = _loadRecords(QStringLiteral("SELECT ") + kRecordColumns +
                                    QStringLiteral(" FROM records WHERE owner = $1 AND zone = $2 AND name IN (") +
                                    list + QLatin1Char(')'),
                                parameters);
    if (!records.isSuccess()) {
        return records.error();
    }
    for (StoredRecord& stored : records.value()) {
        batch.known.insert_or_assign(stored.name, std::move(stored));
    }
    std::vector<SqlRow> rows;
    if (auto error = _session->run(QStringLiteral("SELECT name FROM tombstones WHERE owner = $1 AND zone = $2 AND "
                                                  "name IN (") +
                                       list + QLatin1Char(')'),
                                   parameters, &rows)) {
        return error;
    }
    for (const SqlRow& row : rows) {
        batch.tombstones.insert(textOf(row[0]));
    }
    return std::nullopt;
}

// Answers from the batch where it can. Otherwise it loads the one row and remembers the answer, a
// missing record included; errors are not remembered. This mostly serves names outside the
// request, such as the root of a share that is saved alone.
Outcome<std::optional<SqlBackend::StoredRecord>> SqlBackend::_known(ZoneBatch& batch, const QString& name)
{
    if (auto found = batch.known.find(name); found != batch.known.end()) {
        return found->second;
    }
    auto stored = _loadRecord(batch.owner, batch.zone, name);
    if (stored.isSuccess()) {
        batch.known.insert_or_assign(name, stored.value());
    }
    return stored;
}

// Does what a share needs beyond its own row in records, which _saveOne has written just before.
// It enters the share in the shares table, makes the owner a participant and points the root
// record at the share.
std::optional<CloudError> SqlBackend::_saveShare(ZoneBatch& batch, const Share& share)
{
    const QString& name = share.recordID().recordName();
    const QString& rootName = share.rootRecordID().recordName();
    if (share.rootRecordID().zoneID().zoneName() != batch.zone) {
        return CloudError(CloudErrorCode::InvalidArguments, QStringLiteral("A share lives in its root record's zone"));
    }
    // The root has to be in the store already or stand before the share in the same request. Items
    // run in the given order, so a new root that comes later is not known yet.
    auto root = _known(batch, rootName);
    if (!root.isSuccess()) {
        return root.error();
    }
    if (!root.value()) {
        return CloudError(CloudErrorCode::UnknownItem, QStringLiteral("The share's root record does not exist"));
    }
    // A record has one share at most. The same name is let through, as that is the share being
    // saved again.
    if (root.value()->shareName && *root.value()->shareName != name) {
        return CloudError(CloudErrorCode::AlreadyShared, QStringLiteral("The root record is already shared"));
    }
    // The token comes from the system's random generator, because holding it is what leads to the
    // share. The buffer is filled as 16 / 4 = 4 words of 32 bits.
    QByteArray random(kShareTokenBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(random.data()), kShareTokenBytes / 4);
    // When the share exists already, only the public permission changes. The token just made is
    // then dropped, so the link people hold keeps working through later saves.
    if (auto error = _session->run(
            QStringLiteral(
                "INSERT INTO shares (owner, zone, name, root_name, token, permission) VALUES ($1, $2, $3, "
                "$4, $5, $6) ON CONFLICT (owner, zone, name) DO UPDATE SET permission = excluded.permission"),
            {batch.owner, batch.zone, name, rootName, QString::fromLatin1(random.toHex()),
             static_cast<std::int64_t>(share.publicPermission())})) {
        return error;
    }
    auto seq = _next();
    if (!seq.isSuccess()) {
        return seq.error();
    }
    // $1 stands for both the zone's owner and the participant, which makes the owner an accepted
    // participant who may write. On a later save the row exists and is left alone.
    if (auto error = _session->run(
            QStringLiteral("INSERT INTO participants (owner, zone, share_name, root_name, account, type, acceptance, "
                           "permission, seq, device) VALUES ($1, $2, $3, $4, $1, $5, $6, $7, $8, $9) "
                           "ON CONFLICT (owner, zone, share_name, account) DO NOTHING"),
            {batch.owner, batch.zone, name, rootName, static_cast<std::int64_t>(ParticipantType::Owner),
             static_cast<std::int64_t>(ParticipantAcceptanceStatus::Accepted),
             static_cast<std::int64_t>(ParticipantPermission::ReadWrite), seq.value(), device()})) {
        return error;
    }
    // The root points at this share already. Stopping here keeps its number unchanged, so saving
    // the share again does not show the root as changed.
    if (root.value()->shareName) {
        return std::nullopt;
    }
    // Name and key get the same value: the first is what the root record refers to, the second is
    // what participants are joined on. The new number shows the root as changed to readers and
    // gives it a new change tag.
    if (auto error = _session->run(QStringLiteral("UPDATE records SET share_name = $4, share_key = $4, seq = $5, "
                                                  "device = $6 WHERE owner = $1 AND zone = $2 AND name = $3"),
                                   {batch.owner, batch.zone, rootName, name, seq.value(), device()})) {
        return error;
    }
    // Repeats the update in the batch. Without it, a root saved in the same request would be
    // returned with its old change tag and no share.
    StoredRecord updated = *root.value();
    updated.shareName = updated.shareKey = name;
    updated.seq = seq.value();
    batch.known.insert_or_assign(rootName, std::move(updated));
    return std::nullopt;
}

// Saves one record in this order: access, type, save policy, merged values, row, batch, and then
// the share's tables if it is one. The checks come before the first write. The batch serves as the
// current state, so a record saved twice in one request is checked against its first save.
std::optional<CloudError> SqlBackend::_saveOne(DatabaseScope scope, ZoneBatch& batch, const Record& record,
                                               SavePolicy policy)
{
    const RecordID& recordID = record.recordID();
    const QString& name = recordID.recordName();
    auto existing = _known(batch, name);
    if (!existing.isSuccess()) {
        return existing.error();
    }
    const std::optional<StoredRecord>& stored = existing.value();
    // In someone else's zone a participant can just change records that exist and are shared with
    // them for writing. New records and shares are the owner's to make.
    if (scope == DatabaseScope::Shared) {
        if (record.isShare()) {
            return permission(QStringLiteral("Only the owner changes a share"));
        }
        if (!stored) {
            return permission(QStringLiteral("Participants change shared records only"));
        }
        auto access = _accessTo(batch.owner, batch.zone, stored->shareKey);
        if (!access.isSuccess()) {
            return access.error();
        }
        // A record that the account cannot read is answered as not found, as in fetchRecords.
        if (!access.value().readable) {
            return unknownItem();
        }
        if (!access.value().writable) {
            return permission(QStringLiteral("The share is read-only"));
        }
    }
    // The update below does not write the type column, so a different type would be lost without a
    // word.
    if (stored && stored->type != record.recordType()) {
        return CloudError(CloudErrorCode::InvalidArguments, QStringLiteral("The record's type cannot change"));
    }
    if (policy == SavePolicy::IfServerRecordUnchanged) {
        // The caller has to have seen the latest version. A record read at 41 while the row stands
        // at 57 is a conflict, and so is a new record without a tag when the name is taken. The
        // error carries the server's record and a copy of the caller's, for merging.
        if (stored && record.recordChangeTag() != QString::number(stored->seq)) {
            auto server = _materialize(scope, *stored);
            if (!server.isSuccess()) {
                return server.error();
            }
            return CloudError::serverRecordChanged(server.value(), record.copy());
        }
        // A tag shows that the record came from the server once. Without a row it has been deleted
        // since, and saving would bring it back.
        if (!stored && record.recordChangeTag()) {
            return CloudError(CloudErrorCode::UnknownItem, QStringLiteral("The record was deleted on the server"));
        }
    }
    std::map<QString, RecordValue> values;
    // A new record, or the AllKeys policy, takes the caller's values as they are, so with AllKeys
    // the keys that only the server has are lost. Otherwise only the changed keys are laid over
    // the server's values.
    if (!stored || policy == SavePolicy::AllKeys) {
        values = record.values();
    } else {
        auto serverValues = RecordCoding::decode(stored->fields);
        if (!serverValues) {
            return corrupt();
        }
        // A changed key without a value was removed by the caller. With a=1 and b=2 on the server,
        // and b removed and c set to 3 by the caller, the result is a=1 and c=3.
        for (const QString& key : record.changedKeys()) {
            if (auto value = record.objectForKey(key)) {
                serverValues->insert_or_assign(key, *value);
            } else {
                serverValues->erase(key);
            }
        }
        values = std::move(*serverValues);
    }
    auto seq = _next();
    if (!seq.isSuccess()) {
        return seq.error();
    }
    // Mirrors what the statement below leaves in the row, field by field, so that the batch can
    // stand in for reading it back. A change to either statement has to be repeated here.
    StoredRecord written;
    written.owner = batch.owner;
    written.zone = batch.zone;
    written.name = name;
    written.type = record.recordType();
    written.fields = RecordCoding::encode(values);
    written.seq = seq.value();
    // Number and date of creation come from the first save and survive later ones; for a new
    // record both numbers are the same.
    written.createdSeq = stored ? stored->createdSeq : seq.value();
    written.shareName = stored ? stored->shareName : std::nullopt;
    // A share is filed under its own name, so that its participants can read the share record
    // itself. Other records keep the key that _saveShare gave them.
    written.shareKey = record.isShare() ? std::optional<QString>(name) : (stored ? stored->shareKey : std::nullopt);
    written.modifiedAt = Clock::now();
    written.createdAt = stored ? stored->createdAt : written.modifiedAt;
    std::optional<CloudError> error;
    // The update leaves type, creation data and the two share columns alone; sharing is changed by
    // _saveShare and _removeShare.
    if (stored) {
        error =
            _session->run(QStringLiteral("UPDATE records SET fields = $4, seq = $5, device = $6, modified_at = $7 "
                                         "WHERE owner = $1 AND zone = $2 AND name = $3"),
                          {batch.owner, batch.zone, name, written.fields, written.seq, device(), written.modifiedAt});
    } else {
        // $6 fills both sequence columns and $9 both dates. The share name starts as NULL even for
        // a share, because it marks a root and is set by _saveShare.
        error = _session->run(
            QStringLiteral("INSERT INTO records (owner, zone, name, type, fields, seq, created_seq, device, "
                           "share_name, share_key, created_at, modified_at) VALUES ($1, $2, $3, $4, $5, $6, $6, $7, "
                           "NULL, $8, $9, $9)"),
            {batch.owner, batch.zone, name, written.type, written.fields, written.seq, device(),
             optionalValue(written.shareKey), written.modifiedAt});
        // The name lives again, so its tombstone has to go; otherwise a change read could report
        // the record as changed and deleted at once. erase returns how many names it removed,
        // which skips the query when there was no tombstone.
        if (!error && batch.tombstones.erase(name)) {
            error = _session->run(QStringLiteral("DELETE FROM tombstones WHERE owner = $1 AND zone = $2 AND name = $3"),
                                  {batch.owner, batch.zone, name});
        }
    }
    if (error) {
        return error;
    }
    // Recorded before _saveShare runs, which reads and updates the same batch.
    batch.known.insert_or_assign(name, std::move(written));
    batch.written.insert_or_assign(name, std::move(values));
    if (const auto* share = dynamic_cast<const Share*>(&record)) {
        return _saveShare(batch, *share);
    }
    return std::nullopt;
}

// Ends a share but leaves the share's own row in records to _deleteOne. Participants are marked
// Removed, the root loses its reference and the row in shares goes, which also makes the link lead
// nowhere. One number covers the participants and the root.
std::optional<CloudError> SqlBackend::_removeShare(ZoneBatch& batch, const QString& shareName)
{
    auto seq = _next();
    if (!seq.isSuccess()) {
        return seq.error();
    }
    // The rows stay, so that participants can learn from the new number that their access ended.
    // The owner's own row is marked along with the rest.
    if (auto error =
            _session->run(QStringLiteral("UPDATE participants SET acceptance = $4, seq = $5, device = $6 "
                                         "WHERE owner = $1 AND zone = $2 AND share_name = $3"),
                          {batch.owner, batch.zone, shareName,
                           static_cast<std::int64_t>(ParticipantAcceptanceStatus::Removed), seq.value(), device()})) {
        return error;
    }
    // Clearing the key cuts the join through which participants read the root; the new number
    // shows the owner's readers that it changed.
    if (auto error = _session->run(QStringLiteral("UPDATE records SET share_name = NULL, share_key = NULL, seq = $4, "
                                                  "device = $5 WHERE owner = $1 AND zone = $2 AND share_name = $3"),
                                   {batch.owner, batch.zone, shareName, seq.value(), device()})) {
        return error;
    }
    // The same change for the rows in the batch. A root deleted or saved later in this request
    // must not go on from the old share reference.
    for (auto& [name, stored] : batch.known) {
        if (stored && stored->shareName == shareName) {
            stored->shareName = stored->shareKey = std::nullopt;
            stored->seq = seq.value();
        }
    }
    return _session->run(QStringLiteral("DELETE FROM shares WHERE owner = $1 AND zone = $2 AND name = $3"),
                         {batch.owner, batch.zone, shareName});
}

// What deleting means depends on who asks. In the shared scope, a participant who deletes the
// share leaves it and the records stay. In the private scope the row is replaced by a tombstone,
// and a share and its root are first detached from each other.
std::optional<CloudError> SqlBackend::_deleteOne(DatabaseScope scope, ZoneBatch& batch, const RecordID& recordID)
{
    auto existing = _known(batch, recordID.recordName());
    if (!existing.isSuccess()) {
        return existing.error();
    }
    if (!existing.value()) {
        return unknownItem();
    }
    // Keeps the state from before the share is removed. _removeShare clears the share name in the
    // batch, and the tombstone written at the end still needs it.
    const StoredRecord stored = *existing.value();
    const bool isShare = stored.type == Share::shareRecordType();
    if (scope == DatabaseScope::Shared) {
        std::vector<SqlRow> rows;
        // Only for a share is the account's own entry looked up. Pending counts too, so an
        // invitation can be turned down without being accepted first.
        if (isShare) {
            if (auto error = _session->run(QStringLiteral("SELECT root_name FROM participants WHERE owner = $1 AND "
                                                          "zone = $2 AND share_name = $3 AND account = $4 AND "
                                                          "acceptance IN ($5, $6)"),
                                           {batch.owner, batch.zone, stored.name, account(),
                                            static_cast<std::int64_t>(ParticipantAcceptanceStatus::Pending),
                                            static_cast<std::int64_t>(ParticipantAcceptanceStatus::Accepted)},
                                           &rows)) {
                return error;
            }
        }
        // Either an ordinary record or a share the account does not take part in. Who can read it
        // is told that deleting is not allowed; for others it does not exist.
        if (rows.empty()) {
            auto access = _accessTo(batch.owner, batch.zone, stored.shareKey);
            if (!access.isSuccess()) {
                return access.error();
            }
            return access.value().readable ? permission(QStringLiteral("Participants do not delete shared records"))
                                           : unknownItem();
        }
        auto seq = _next();
        if (!seq.isSuccess()) {
            return seq.error();
        }
        // Filled just as far as leaving needs; permission and owner identity stay at their
        // defaults.
        ShareRow share;
        share.owner = batch.owner;
        share.zone = batch.zone;
        share.name = stored.name;
        share.rootName = textOf(rows[0][0]);
        return _leaveShare(share, seq.value());
    }
    if (isShare) {
        if (auto error = _removeShare(batch, stored.name)) {
            return error;
        }
    } else if (stored.shareName) {
        if (auto error = _removeShare(batch, *stored.shareName)) {
            return error;
        }
        if (auto error = _deleteOne(scope, batch, RecordID(*stored.shareName, recordID.zoneID()))) {
            return error;
        }
    }
    // Taken after the share is dealt with, so the root's deletion has a higher number than the
    // share's and readers see them in that order.
    auto seq = _next();
    if (!seq.isSuccess()) {
        return seq.error();
    }
    if (auto error = _session->run(QStringLiteral("DELETE FROM records WHERE owner = $1 AND zone = $2 AND name = $3"),
                                   {batch.owner, batch.zone, stored.name})) {
        return error;
    }
    // The entry now says that the record does not exist, and the name is noted as having a
    // tombstone. A save of the same name would then create the record anew and remove the
    // tombstone.
    batch.known.insert_or_assign(stored.name, std::nullopt);
    batch.tombstones.insert(stored.name);
    // The tombstone is what tells readers of the deletion once the row is gone. Its share key is
    // the share's own name or the name of the root's former share, so that participants, the
    // removed ones too, can still be joined to it. A name has a single tombstone, which holds the
    // latest deletion.
    return _session->run(
        QStringLiteral("INSERT INTO tombstones (owner, zone, name, type, seq, device, share_key) VALUES ($1, $2, $3, "
                       "$4, $5, $6, $7) ON CONFLICT (owner, zone, name) DO UPDATE SET type = excluded.type, "
                       "seq = excluded.seq, device = excluded.device, share_key = excluded.share_key"),
        {batch.owner, batch.zone, stored.name, stored.type, seq.value(), device(),
         isShare ? Value(stored.name) : optionalValue(stored.shareName)});
}

// Runs a mixed batch of saves and deletions in one transaction. The items are grouped by zone, and
// a savepoint around each zone lets an atomic zone be undone while the others stay. Errors are
// collected per item; a failure of the store ends everything. At the end the saved records are
// returned as the store now holds them.
Outcome<Backend::RecordModification> SqlBackend::modifyRecords(DatabaseScope scope, const std::vector<RecordPtr>& save,
                                                               const std::vector<RecordID>& remove, SavePolicy policy,
                                                               bool atomic)
{
    // Saves and deletions count together. Checked before the transaction begins, so a request that
    // is too large costs the store nothing.
    if (save.size() + remove.size() > static_cast<std::size_t>(maximumBatchSize())) {
        return CloudError(CloudErrorCode::LimitExceeded,
                          QStringLiteral("A request may carry at most %1 items").arg(maximumBatchSize()));
    }
    // Carries either a record to save or an ID to delete. recordID() reads the deletion when there
    // is no record, so one of the two has to be set.
    struct Item {
        RecordPtr record;
        std::optional<RecordID> deletion;
        const RecordID& recordID() const { return record ? record->recordID() : *deletion; }
    };
    // The map sorts its zones, so this list keeps the order in which they first appear in the
    // request.
    std::vector<RecordZoneID> zoneOrder;
    std::map<RecordZoneID, std::vector<Item>> itemsByZone;
    auto add = [&](Item item) {
        const RecordZoneID zone = item.recordID().zoneID();
        auto& items = itemsByZone[zone];
        // An empty list means that this zone is new. The test has to come before the item is
        // added.
        if (items.empty()) {
            zoneOrder.push_back(zone);
        }
        items.push_back(std::move(item));
    };
    // Saves are added before deletions, so within a zone they also run first.
    for (const RecordPtr& record : save) {
        add(Item{record, std::nullopt});
    }
    for (const RecordID& recordID : remove) {
        add(Item{nullptr, recordID});
    }

    if (auto error = _beginWrite()) {
        return *error;
    }
    RecordModification modification;
    std::vector<RecordPtr> saved;
    for (const RecordZoneID& zone : zoneOrder) {
        const std::vector<Item>& items = itemsByZone[zone];
        std::map<RecordID, CloudError> zoneErrors;
        // Gives each item of the zone the same error, for reasons that concern the zone as a
        // whole.
        auto failAll = [&](const CloudError& error) {
            for (const Item& item : items) {
                zoneErrors.insert_or_assign(item.recordID(), error);
            }
        };
        auto owner = _ownerOf(scope, zone);
        if (!owner.isSuccess()) {
            failAll(owner.error());
            modification.itemErrors.merge(zoneErrors);
            // The next zone goes on; a zone that is refused does not hold up the others, even in
            // an atomic request.
            continue;
        }
        if (scope == DatabaseScope::Private) {
            if (auto error = _checkPrivateZone(zone.zoneName())) {
                if (isStoreFailure(*error)) {
                    return _finishWrite(Outcome<RecordModification>(*error));
                }
                failAll(*error);
                modification.itemErrors.merge(zoneErrors);
                continue;
            }
        }
        ZoneBatch batch{owner.value(), zone.zoneName(), {}, {}, {}};
        QStringList names;
        for (const Item& item : items) {
            names.append(item.recordID().recordName());
        }
        // A name can be in both lists, to be saved and then deleted, but needs looking up once.
        names.removeDuplicates();
        if (auto error = _loadBatch(batch, names)) {
            return _finishWrite(Outcome<RecordModification>(*error));
        }
        // From here the zone's writes can be undone alone. The earlier zones belong to the same
        // transaction and are not affected.
        if (auto error = _session->run(QStringLiteral("SAVEPOINT zone_items"), {})) {
            return _finishWrite(Outcome<RecordModification>(*error));
        }
        std::vector<RecordID> zoneSaved;
        std::vector<RecordID> zoneDeleted;
        for (const Item& item : items) {
            std::optional<CloudError> error =
                item.record ? _saveOne(scope, batch, *item.record, policy) : _deleteOne(scope, batch, *item.deletion);
            // Once the store fails there is no point in trying further items; _finishWrite rolls
            // back all zones.
            if (error && isStoreFailure(*error)) {
                return _finishWrite(Outcome<RecordModification>(*error));
            }
            if (error) {
                zoneErrors.insert_or_assign(item.recordID(), *error);
            } else {
                (item.record ? zoneSaved : zoneDeleted).push_back(item.recordID());
            }
        }
        // One failed item undoes the zone when the request is atomic. Otherwise the items that
        // worked are kept beside the errors.
        if (atomic && !zoneErrors.empty()) {
            if (auto error = _session->run(QStringLiteral("ROLLBACK TO SAVEPOINT zone_items"), {})) {
                return _finishWrite(Outcome<RecordModification>(*error));
            }
            for (const Item& item : items) {
                // try_emplace leaves the errors that are there. With three items of which the
                // second failed, the second keeps its own error and the other two get
                // BatchRequestFailed.
                zoneErrors.try_emplace(item.recordID(), CloudErrorCode::BatchRequestFailed,
                                       QStringLiteral("Another item of the atomic zone failed"));
            }
            // These writes are undone, so they must not be reported. The empty list also keeps the
            // loop below away from the batch, which still describes them.
            zoneSaved.clear();
            zoneDeleted.clear();
        }
        // Needed after a rollback too, since ROLLBACK TO undoes the work but leaves the savepoint
        // itself in place.
        if (auto error = _session->run(QStringLiteral("RELEASE SAVEPOINT zone_items"), {})) {
            return _finishWrite(Outcome<RecordModification>(*error));
        }
        for (const RecordID& recordID : zoneSaved) {
            // The batch is read after the zone's last item, so a root shared in this request is
            // returned with the change tag that the share gave it.
            const auto& stored = batch.known.at(recordID.recordName());
            if (!stored) {
                continue; // deleted again later in the same request
            }
            // Passes on the values that _saveOne encoded, which spares decoding them from the row.
            auto values = batch.written.find(recordID.recordName());
            auto record = _materialize(scope, *stored, values == batch.written.end() ? nullptr : &values->second);
            if (!record.isSuccess()) {
                return _finishWrite(Outcome<RecordModification>(record.error()));
            }
            saved.push_back(record.value());
        }
        modification.deleted.insert(modification.deleted.end(), zoneDeleted.begin(), zoneDeleted.end());
        modification.itemErrors.merge(zoneErrors);
    }
    // The saved records in the order they were given.
    auto keyOf = [&](const RecordID& recordID) {
        // Compares by the resolved owner. A request can name the account itself while the saved
        // record names the current user; both resolve to the same key. If the owner cannot be
        // resolved, the name as given has to do.
        auto owner = _ownerOf(scope, recordID.zoneID());
        return std::make_tuple(owner.isSuccess() ? owner.value() : recordID.zoneID().ownerName(),
                               recordID.zoneID().zoneName(), recordID.recordName());
    };
    std::map<std::tuple<QString, QString, QString>, RecordPtr> savedByID;
    for (const RecordPtr& record : saved) {
        savedByID.insert_or_assign(keyOf(record->recordID()), record);
    }
    for (const RecordPtr& record : save) {
        if (auto found = savedByID.find(keyOf(record->recordID())); found != savedByID.end()) {
            modification.saved.push_back(found->second);
            savedByID.erase(found);
        }
    }
    // Nothing was written that is worth keeping. Rolling back instead of committing keeps
    // _didCommitChange from running, and the item errors are still returned.
    if (modification.deleted.empty() && modification.saved.empty()) {
        _session->rollback();
        return modification;
    }
    return _finishWrite(Outcome<RecordModification>(std::move(modification)));
}

// Looks up each ID with queries of its own, inside one read transaction. What is wrong with an ID
// goes into itemErrors and the rest goes on; a failure of the store or an unreadable row ends the
// request.
Outcome<Backend::RecordLookup> SqlBackend::fetchRecords(DatabaseScope scope, const std::vector<RecordID>& recordIDs)
{
    if (auto error = _session->beginRead()) {
        return *error;
    }
    RecordLookup lookup;
    for (const RecordID& recordID : recordIDs) {
        auto owner = _ownerOf(scope, recordID.zoneID());
        if (!owner.isSuccess()) {
            lookup.itemErrors.insert_or_assign(recordID, owner.error());
            continue;
        }
        // The private scope tells a missing zone from a missing record. In the shared scope the
        // access check below decides alone.
        if (scope == DatabaseScope::Private) {
            if (auto error = _checkPrivateZone(recordID.zoneID().zoneName())) {
                if (isStoreFailure(*error)) {
                    return _finishRead(Outcome<RecordLookup>(*error));
                }
                lookup.itemErrors.insert_or_assign(recordID, *error);
                continue;
            }
        }
        auto stored = _loadRecord(owner.value(), recordID.zoneID().zoneName(), recordID.recordName());
        if (!stored.isSuccess()) {
            return _finishRead(Outcome<RecordLookup>(stored.error()));
        }
        if (!stored.value()) {
            lookup.itemErrors.insert_or_assign(recordID, unknownItem());
            continue;
        }
        auto access = _accessTo(owner.value(), recordID.zoneID().zoneName(), stored.value()->shareKey);
        if (!access.isSuccess()) {
            return _finishRead(Outcome<RecordLookup>(access.error()));
        }
        // The same answer as for a missing record, so a caller cannot tell the two apart.
        if (!access.value().readable) {
            lookup.itemErrors.insert_or_assign(recordID, unknownItem());
            continue;
        }
        auto record = _materialize(scope, *stored.value());
        if (!record.isSuccess()) {
            return _finishRead(Outcome<RecordLookup>(record.error()));
        }
        lookup.found.insert_or_assign(recordID, record.value());
    }
    return _finishRead(Outcome<RecordLookup>(std::move(lookup)));
}

// Tells which zones changed and which are gone since the token, without saying what changed in
// them; fetchZoneChanges gives the details. The answer is always complete, so moreComing stays
// false. Both scopes collect owner and zone pairs in sets, which removes duplicates and sorts
// them.
Outcome<Backend::DatabaseChanges> SqlBackend::fetchDatabaseChanges(DatabaseScope scope,
                                                                   const std::optional<ServerChangeToken>& since)
{
    auto read = _beginChangeRead(since, scope, std::nullopt);
    if (!read.isSuccess()) {
        return read.error();
    }
    // Without a token the read takes in everything numbered above 0.
    const std::int64_t from = since ? since->position().sequence : 0;
    std::set<std::pair<QString, QString>> changed;
    std::set<std::pair<QString, QString>> deleted;
    std::vector<SqlRow> rows;
    auto run = [&](const QString& sql, const std::vector<Value>& parameters) {
        rows.clear();
        return _session->run(sql, parameters, &rows);
    };
    std::optional<CloudError> error;
    if (scope == DatabaseScope::Private) {
        // The default zone has no row, so it has to be put among the live zones by hand, or its
        // records would be filtered out below.
        std::set<QString> live{RecordZoneID::defaultZoneName()};
        if (!(error = run(QStringLiteral("SELECT zone, seq, state FROM zones WHERE owner = $1"), {account()}))) {
            for (const SqlRow& row : rows) {
                const QString zone = textOf(row[0]);
                const bool isLive = integerOf(row[2]) == kZoneLive;
                if (isLive) {
                    live.insert(zone);
                }
                // A zone's own number moves when it is made or dropped. One row has one state, so
                // a zone cannot land in both sets. A zone deleted and made again is listed as
                // changed, and fetchZoneChanges then refuses the older token for it.
                if (integerOf(row[1]) > from) {
                    (isLive ? changed : deleted).insert({account(), zone});
                }
            }
        }
        // Changes inside a zone show on its records and tombstones, not on the zone's row.
        for (const auto* table : {"records", "tombstones"}) {
            // An error from the previous query, before or within this loop, stops it and is
            // handled once at the end.
            if (error || (error = run(QStringLiteral("SELECT DISTINCT zone FROM %1 WHERE owner = $1 AND seq > $2")
                                          .arg(QLatin1String(table)),
                                      {account(), from}))) {
                break;
            }
            for (const SqlRow& row : rows) {
                if (live.count(textOf(row[0]))) {
                    changed.insert({account(), textOf(row[0])});
                }
            }
        }
        // A first reader knows of no zones yet and has none to forget.
        if (!since) {
            deleted.clear();
        }
    } else {
        // The account can have several shares in one zone. This keeps the highest number among its
        // participant rows there, starting from 0.
        std::map<std::pair<QString, QString>, std::int64_t> rowSeq;
        std::set<std::pair<QString, QString>> accepted;
        if (!(error = run(QStringLiteral("SELECT owner, zone, acceptance, seq FROM participants WHERE account = $1 "
                                         "AND owner <> $1"),
                          {account()}))) {
            for (const SqlRow& row : rows) {
                const std::pair<QString, QString> zone{textOf(row[0]), textOf(row[1])};
                if (integerOf(row[2]) == static_cast<std::int64_t>(ParticipantAcceptanceStatus::Accepted)) {
                    accepted.insert(zone);
                }
                rowSeq[zone] = std::max(rowSeq[zone], integerOf(row[3]));
            }
        }
        // Records and tombstones reach the account through their share key. Acceptance is not
        // asked for here; the last loop sorts out zones that can no longer be read.
        for (const auto* table : {"records", "tombstones"}) {
            if (error ||
                (error = run(QStringLiteral("SELECT DISTINCT r.owner, r.zone FROM %1 r JOIN participants p ON "
                                            "p.owner = r.owner AND p.zone = r.zone AND p.share_name = r.share_key "
                                            "WHERE p.account = $1 AND p.owner <> $1 AND r.seq > $2")
                                 .arg(QLatin1String(table)),
                             {account(), from}))) {
                break;
            }
            for (const SqlRow& row : rows) {
                changed.insert({textOf(row[0]), textOf(row[1])});
            }
        }
        // A zone also counts as changed when the account's own entry did, by joining, being
        // removed or getting another permission, even if no record was touched.
        for (const auto& [zone, seq] : rowSeq) {
            if (seq > from) {
                changed.insert(zone);
            }
        }
        // A changed zone without any accepted share left is reported as deleted, or left out for a
        // first reader. With a token at 250 and the account's only share there left at 300, the
        // zone moves from changed to deleted.
        for (auto it = changed.begin(); it != changed.end();) {
            if (!accepted.count(*it)) {
                if (since) {
                    deleted.insert(*it);
                }
                it = changed.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (error) {
        _session->rollback();
        return *error;
    }
    // The new token holds the counter as it was read at the start, in the same transaction as
    // these rows.
    DatabaseChanges changes{{}, {}, ServerChangeToken(read.value()), false};
    for (const auto& [owner, zone] : changed) {
        changes.changedZones.push_back(_zoneIDFor(scope, owner, zone));
    }
    for (const auto& [owner, zone] : deleted) {
        changes.deletedZones.push_back(_zoneIDFor(scope, owner, zone));
    }
    return _finishRead(Outcome<DatabaseChanges>(std::move(changes)));
}

// Lists the records changed and deleted in one zone since the token, in the order of their
// numbers. The private scope reads the zone's tables directly and in pages. The shared scope sees
// what the account's shares cover, adds deletions for shares it has lost, and returns everything
// at once.
Outcome<Backend::ZoneChanges> SqlBackend::fetchZoneChanges(DatabaseScope scope, const RecordZoneID& zoneID,
                                                           const std::optional<ServerChangeToken>& since,
                                                           int resultsLimit)
{
    auto owner = _ownerOf(scope, zoneID);
    if (!owner.isSuccess()) {
        return owner.error();
    }
    const QString& zone = zoneID.zoneName();
    // The zone in the form that tokens carry, so that a token fits whichever way the caller names
    // the owner.
    const RecordZoneID tokenZone = _zoneIDFor(scope, owner.value(), zone);
    auto read = _beginChangeRead(since, scope, tokenZone);
    if (!read.isSuccess()) {
        return read.error();
    }
    const std::int64_t from = since ? since->position().sequence : 0;

    // One entry of the merged list, either a changed record or a deletion, with the number it is
    // sorted by.
    struct Change {
        std::int64_t seq;
        std::optional<StoredRecord> record;
        std::optional<DeletedRecord> deletion;
    };
    std::vector<Change> changes;
    std::vector<SqlRow> rows;
    if (scope == DatabaseScope::Private) {
        if (auto error = _checkPrivateZone(zone)) {
            _session->rollback();
            return *error;
        }
        // One more than asked for, to see whether anything is left. The limit holds for each table
        // alone, since the next page could come wholly from either.
        const std::int64_t limit = resultsLimit > 0 ? resultsLimit + 1 : kNoLimit;
        auto records = _loadRecords(QStringLiteral("SELECT ") + kRecordColumns +
                                        QStringLiteral(" FROM records WHERE owner = $1 AND zone = $2 AND seq > $3 "
                                                       "ORDER BY seq LIMIT $4"),
                                    {account(), zone, from, limit});
        if (!records.isSuccess()) {
            _session->rollback();
            return records.error();
        }
        for (StoredRecord& stored : records.value()) {
            changes.push_back(Change{stored.seq, std::move(stored), std::nullopt});
        }
        if (auto error = _session->run(QStringLiteral("SELECT name, type, seq FROM tombstones WHERE owner = $1 AND "
                                                      "zone = $2 AND seq > $3 ORDER BY seq LIMIT $4"),
                                       {account(), zone, from, limit}, &rows)) {
            _session->rollback();
            return *error;
        }
    } else {
        std::vector<SqlRow> access;
        if (auto error = _session->run(QStringLiteral("SELECT share_name, root_name, acceptance, seq FROM participants "
                                                      "WHERE account = $1 AND owner = $2 AND zone = $3"),
                                       {account(), owner.value(), zone}, &access)) {
            _session->rollback();
            return *error;
        }
        const auto accepted = static_cast<std::int64_t>(ParticipantAcceptanceStatus::Accepted);
        // Without an accepted share the zone does not exist for this account, even if it once took
        // part.
        if (std::none_of(access.begin(), access.end(),
                         [&](const SqlRow& row) { return integerOf(row[2]) == accepted; })) {
            _session->rollback();
            return CloudError(CloudErrorCode::ZoneNotFound, QStringLiteral("Zone does not exist"));
        }
        std::vector<SqlRow> records;
        // Also picks records older than the token when the account's own entry is newer. After
        // joining a share, or getting another permission in it, the record has to be delivered
        // although nobody touched it.
        if (auto error = _session->run(
                QStringLiteral("SELECT r.owner, r.zone, r.name, r.type, r.fields, r.seq, r.created_seq, r.share_name, "
                               "r.share_key, r.created_at, r.modified_at, p.seq FROM records r JOIN participants p ON "
                               "p.owner = r.owner AND p.zone = r.zone AND p.share_name = r.share_key WHERE "
                               "p.account = $1 AND p.acceptance = $4 AND r.owner = $2 AND r.zone = $3 AND "
                               "(r.seq > $5 OR p.seq > $5)"),
                {account(), owner.value(), zone, accepted, from}, &records)) {
            _session->rollback();
            return *error;
        }
        for (const SqlRow& row : records) {
            StoredRecord stored = StoredRecord::fromRow(row);
            // The later of the two numbers decides the place in the order. A record written at 40
            // and joined at 210 counts as 210, so a reader at 150 gets it.
            const std::int64_t seq = std::max(stored.seq, integerOf(row[11]));
            changes.push_back(Change{seq, std::move(stored), std::nullopt});
        }
        // Acceptance is left out on purpose of the condition, so someone who was removed still
        // hears of records deleted under the share.
        if (auto error = _session->run(
                QStringLiteral("SELECT DISTINCT t.name, t.type, t.seq FROM tombstones t JOIN participants p ON "
                               "p.owner = t.owner AND p.zone = t.zone AND p.share_name = t.share_key WHERE "
                               "p.account = $1 AND t.owner = $2 AND t.zone = $3 AND t.seq > $4"),
                {account(), owner.value(), zone, from}, &rows)) {
            _session->rollback();
            return *error;
        }
        // A share that the account no longer has accepted leaves no tombstone of its own when just
        // this account left. Deletions of the share and its root are made up here from the
        // account's entry, in the column order of the tombstone query. A first reader has nothing
        // to drop.
        for (const SqlRow& row : access) {
            if (integerOf(row[2]) != accepted && integerOf(row[3]) > from && since) {
                rows.push_back(SqlRow{row[0], Value(Share::shareRecordType()), row[3]});
                // The participant row does not hold the root's type, so it is given as empty.
                rows.push_back(SqlRow{row[1], Value(QString()), row[3]});
            }
        }
        // The shared queries have no LIMIT, and zero switches off the cut below as well.
        resultsLimit = 0;
    }
    for (const SqlRow& row : rows) {
        changes.push_back(Change{integerOf(row[2]), std::nullopt,
                                 DeletedRecord{RecordID(textOf(row[0]), tokenZone), textOf(row[1])}});
    }
    // Records and deletions come from separate queries, so they are merged by number before the
    // page is cut.
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.seq < b.seq; });

    ZoneChanges result{{}, {}, ServerChangeToken(ServerChangeToken::Position{}), false};
    std::int64_t position = read.value().sequence;
    // With a limit of 2, records at 5, 9 and 12 and a tombstone at 7, the sorted list is 5, 7, 9,
    // 12. It is cut to 5 and 7, and the token stops at 7, so the next read starts with 9. Without
    // a cut the token takes the counter's value.
    if (resultsLimit > 0 && changes.size() > static_cast<std::size_t>(resultsLimit)) {
        changes.resize(resultsLimit);
        position = changes.back().seq;
        result.moreComing = true;
    }
    for (const Change& change : changes) {
        if (change.record) {
            auto record = _materialize(scope, *change.record);
            if (!record.isSuccess()) {
                _session->rollback();
                return record.error();
            }
            result.changed.push_back(record.value());
        } else {
            result.deleted.push_back(*change.deletion);
        }
    }
    // Only the sequence is replaced; database, account, scope, zone and epoch stay as
    // _beginChangeRead found them.
    ServerChangeToken::Position next = read.value();
    next.sequence = position;
    result.token = ServerChangeToken(next);
    return _finishRead(Outcome<ZoneChanges>(std::move(result)));
}

// Returns records of one type in one zone, ordered by name and in pages. Access in the shared
// scope is part of the query itself, so rows of shares that the account has not accepted are never
// loaded.
Outcome<Backend::QueryPage> SqlBackend::performQuery(DatabaseScope scope, const Query& query,
                                                     const std::optional<RecordZoneID>& zoneID,
                                                     const std::optional<QueryCursor>& cursor, int resultsLimit)
{
    if (query.predicateFormat != Query::truePredicate()) {
        return CloudError(CloudErrorCode::InvalidArguments, QStringLiteral("Only the always-true predicate is served"));
    }
    if (scope == DatabaseScope::Shared && !zoneID) {
        return CloudError(CloudErrorCode::InvalidArguments, QStringLiteral("A shared query names its zone"));
    }
    const RecordZoneID zone = zoneID.value_or(RecordZoneID::defaultZone());
    auto owner = _ownerOf(scope, zone);
    if (!owner.isSuccess()) {
        return owner.error();
    }
    if (auto error = _session->beginRead()) {
        return *error;
    }
    auto databaseID = _databaseIdentifier();
    if (!databaseID.isSuccess()) {
        _session->rollback();
        return databaseID.error();
    }
    // The cursor stores the zone in this form, so both sides are compared alike.
    const RecordZoneID cursorZone = _zoneIDFor(scope, owner.value(), zone.zoneName());
    // A cursor is just a name to go on from; with another zone or type it would start at an
    // unrelated place, so it is refused.
    if (cursor && (cursor->databaseIdentifier != databaseID.value() || cursor->scope != scope ||
                   cursor->zoneID != cursorZone || cursor->recordType != query.recordType)) {
        _session->rollback();
        return CloudError(CloudErrorCode::InvalidArguments, QStringLiteral("The cursor belongs to another query"));
    }
    if (scope == DatabaseScope::Private) {
        if (auto error = _checkPrivateZone(zone.zoneName())) {
            _session->rollback();
            return *error;
        }
    }
    const int limit = resultsLimit > 0 ? resultsLimit : kDefaultQueryLimit;
    // Pages continue behind the last name seen and not at a row count, so records added or deleted
    // between two calls do not shift the next page.
    const QString after = cursor ? cursor->afterRecordName : QString();
    QString sql;
    // The order fixes the numbers $1 to $5 that both statements use. The limit is widened before 1
    // is added, so the sum cannot overflow an int.
    std::vector<Value> parameters{owner.value(), zone.zoneName(), query.recordType, after, std::int64_t(limit) + 1};
    if (scope == DatabaseScope::Private) {
        sql = QStringLiteral("SELECT ") + kRecordColumns +
              QStringLiteral(" FROM records WHERE owner = $1 AND zone = $2 AND type = $3 AND name > $4 ORDER BY name "
                             "LIMIT $5");
    } else {
        sql = QStringLiteral("SELECT r.owner, r.zone, r.name, r.type, r.fields, r.seq, r.created_seq, r.share_name, "
                             "r.share_key, r.created_at, r.modified_at FROM records r JOIN participants p ON "
                             "p.owner = r.owner AND p.zone = r.zone AND p.share_name = r.share_key WHERE "
                             "r.owner = $1 AND r.zone = $2 AND r.type = $3 AND r.name > $4 AND p.account = $6 AND "
                             "p.acceptance = $7 ORDER BY r.name LIMIT $5");
        // These two become $6 and $7, which only the shared statement mentions, so they are added
        // in this order and only here.
        parameters.push_back(account());
        parameters.push_back(static_cast<std::int64_t>(ParticipantAcceptanceStatus::Accepted));
    }
    auto records = _loadRecords(sql, parameters);
    if (!records.isSuccess()) {
        _session->rollback();
        return records.error();
    }
    QueryPage page;
    // The extra row shows that there is more. With a limit of 100 the query asks for 101; if all
    // come, the last is dropped and the cursor keeps the name of the 100th. Otherwise the page has
    // no cursor.
    if (records.value().size() > static_cast<std::size_t>(limit)) {
        records.value().resize(limit);
        page.cursor = QueryCursor{databaseID.value(),          scope,        cursorZone, query.recordType,
                                  records.value().back().name, owner.value()};
    }
    for (const StoredRecord& stored : records.value()) {
        auto record = _materialize(scope, stored);
        if (!record.isSuccess()) {
            _session->rollback();
            return record.error();
        }
        page.records.push_back(record.value());
    }
    return _finishRead(Outcome<QueryPage>(std::move(page)));
}

// Stores a new subscription; an existing one is refused, not replaced.
Outcome<Subscription> SqlBackend::saveSubscription(DatabaseScope scope, const Subscription& subscription)
{
    // Query subscriptions are served for the private scope and the always-true predicate alone,
    // because fetchPushes selects their records by owner and type and evaluates no predicate.
    if (subscription.subscriptionID.isEmpty() ||
        (subscription.kind == Subscription::Kind::Query &&
         (scope != DatabaseScope::Private || subscription.predicateFormat != Query::truePredicate()))) {
        return CloudError(CloudErrorCode::InvalidArguments, QStringLiteral("The subscription cannot be served"));
    }
    if (auto error = _beginWrite()) {
        return *error;
    }
    std::vector<SqlRow> rows;
    // A duplicate has the same ID or, for query subscriptions, the same type, predicate and
    // options under another ID. Requiring the kind to equal both $4 and $8 limits the second test
    // to query subscriptions; others are compared by ID alone.
    if (auto error = _session->run(
            QStringLiteral("SELECT id FROM subscriptions WHERE account = $1 AND scope = $2 AND (id = $3 OR (kind = $4 "
                           "AND kind = $8 AND record_type = $5 AND predicate = $6 AND options = $7))"),
            {account(), static_cast<std::int64_t>(scope), subscription.subscriptionID,
             static_cast<std::int64_t>(subscription.kind), subscription.recordType, subscription.predicateFormat,
             subscription.options, static_cast<std::int64_t>(Subscription::Kind::Query)},
            &rows)) {
        return _finishWrite(Outcome<Subscription>(*error));
    }
    if (!rows.empty()) {
        _session->rollback();
        // Names the subscription found, whose ID can differ from the one being saved.
        return CloudError(CloudErrorCode::ServerRejectedRequest,
                          QStringLiteral("subscription is duplicate of '%1'").arg(textOf(rows[0][0])));
    }
    // The desired keys go into one text column, joined by newlines, and are split at newlines when
    // read. A key must therefore not contain one.
    if (auto error = _session->run(
            QStringLiteral("INSERT INTO subscriptions (account, scope, id, kind, record_type, predicate, options, "
                           "desired_keys, content_available) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)"),
            {account(), static_cast<std::int64_t>(scope), subscription.subscriptionID,
             static_cast<std::int64_t>(subscription.kind), subscription.recordType, subscription.predicateFormat,
             subscription.options, subscription.desiredKeys.join(QLatin1Char('\n')),
             std::int64_t(subscription.shouldSendContentAvailable ? 1 : 0)})) {
        return _finishWrite(Outcome<Subscription>(*error));
    }
    return _finishWrite(Outcome<Subscription>(subscription));
}

Outcome<std::vector<Subscription>> SqlBackend::fetchAllSubscriptions(DatabaseScope scope)
{
    if (auto error = _session->beginRead()) {
        return *error;
    }
    std::vector<SqlRow> rows;
    if (auto error = _session->run(QStringLiteral("SELECT id, kind, record_type, predicate, options, desired_keys, "
                                                  "content_available FROM subscriptions WHERE account = $1 AND "
                                                  "scope = $2 ORDER BY id"),
                                   {account(), static_cast<std::int64_t>(scope)}, &rows)) {
        _session->rollback();
        return *error;
    }
    std::vector<Subscription> subscriptions;
    for (const SqlRow& row : rows) {
        Subscription subscription;
        subscription.subscriptionID = textOf(row[0]);
        subscription.kind = static_cast<Subscription::Kind>(integerOf(row[1]));
        subscription.recordType = textOf(row[2]);
        subscription.predicateFormat = textOf(row[3]);
        subscription.options = integerOf(row[4]);
        const QString keys = textOf(row[5]);
        // Splitting an empty text would give a list with one empty key instead of no keys.
        subscription.desiredKeys = keys.isEmpty() ? QStringList() : keys.split(QLatin1Char('\n'));
        subscription.shouldSendContentAvailable = integerOf(row[6]) != 0;
        subscriptions.push_back(std::move(subscription));
    }
    return _finishRead(Outcome<std::vector<Subscription>>(std::move(subscriptions)));
}

Outcome<QString> SqlBackend::deleteSubscription(DatabaseScope scope, const QString& subscriptionID)
{
    if (auto error = _beginWrite()) {
        return *error;
    }
    std::vector<SqlRow> rows;
    // RETURNING gives back a row only if one was deleted, which tells an unknown ID without a
    // query beforehand.
    if (auto error = _session->run(QStringLiteral("DELETE FROM subscriptions WHERE account = $1 AND scope = $2 AND "
                                                  "id = $3 RETURNING id"),
                                   {account(), static_cast<std::int64_t>(scope), subscriptionID}, &rows)) {
        return _finishWrite(Outcome<QString>(*error));
    }
    if (rows.empty()) {
        _session->rollback();
        return CloudError(CloudErrorCode::UnknownItem, QStringLiteral("Subscription not found"));
    }
    return _finishWrite(Outcome<QString>(subscriptionID));
}

// Finds a share by the token from its link, whoever owns it, together with the owner's profile. An
// empty optional means that no share has the token, for instance because the share was removed.
// Whether the account may read it is for the caller to settle.
Outcome<std::optional<SqlBackend::ShareRow>> SqlBackend::_findShare(const QString& token)
{
    std::vector<SqlRow> rows;
    if (auto error = _session->run(
            QStringLiteral(
                "SELECT s.owner, s.zone, s.name, s.root_name, s.permission, a.given_name, a.family_name, "
                "a.email, a.phone FROM shares s LEFT JOIN accounts a ON a.name = s.owner WHERE s.token = $1"),
            {token}, &rows)) {
        return *error;
    }
    if (rows.empty()) {
        return std::optional<ShareRow>();
    }
    return std::optional<ShareRow>(_shareRowFrom(rows[0]));
}

// Depends on the column order of the query in _findShare. The permission here is the share's
// public one, not that of a participant.
SqlBackend::ShareRow SqlBackend::_shareRowFrom(const SqlRow& row)
{
    ShareRow share;
    share.owner = textOf(row[0]);
    share.zone = textOf(row[1]);
    share.name = textOf(row[2]);
    share.rootName = textOf(row[3]);
    share.permission = static_cast<ParticipantPermission>(integerOf(row[4]));
    share.ownerIdentity.userRecordName = share.owner;
    share.ownerIdentity.givenName = optionalTextOf(row[5]);
    share.ownerIdentity.familyName = optionalTextOf(row[6]);
    share.ownerIdentity.emailAddress = optionalTextOf(row[7]);
    share.ownerIdentity.phoneNumber = optionalTextOf(row[8]);
    return share;
}

// Enters the account as an accepted participant. Someone new becomes a PublicUser with the share's
// public permission. Where a row exists its type stays, and its permission is renewed only for a
// PublicUser: a person invited with ReadWrite to a share that is publicly ReadOnly keeps
// ReadWrite.
std::optional<CloudError> SqlBackend::_joinShare(const ShareRow& share, const QString&, std::int64_t sequence)
{
    return _session->run(
        QStringLiteral("INSERT INTO participants (owner, zone, share_name, root_name, account, type, acceptance, "
                       "permission, seq, device) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT (owner, "
                       "zone, share_name, account) DO UPDATE SET acceptance = excluded.acceptance, seq = excluded.seq, "
                       "device = excluded.device, permission = CASE WHEN participants.type = $6 THEN "
                       "excluded.permission ELSE participants.permission END"),
        {share.owner, share.zone, share.name, share.rootName, account(),
         static_cast<std::int64_t>(ParticipantType::PublicUser),
         static_cast<std::int64_t>(ParticipantAcceptanceStatus::Accepted), static_cast<std::int64_t>(share.permission),
         sequence, device()});
}

// Marks the account's entry as Removed under the new number and keeps the row, so that the
// account's other readers find out in their next change read.
std::optional<CloudError> SqlBackend::_leaveShare(const ShareRow& share, std::int64_t sequence)
{
    return _session->run(QStringLiteral("UPDATE participants SET acceptance = $5, seq = $6, device = $7 WHERE "
                                        "owner = $1 AND zone = $2 AND share_name = $3 AND account = $4"),
                         {share.owner, share.zone, share.name, account(),
                          static_cast<std::int64_t>(ParticipantAcceptanceStatus::Removed), sequence, device()});
}

// Describes a share from the account's point of view, inside the caller's transaction. Someone
// with access gets the full share and, if asked for, the root record; anyone else gets an outline
// made from the link and the share's row.
Outcome<ShareMetadata> SqlBackend::_metadata(const ShareRow& share, const QString& url, bool shouldFetchRootRecord)
{
    ShareMetadata metadata;
    metadata.containerIdentifier = _configuration.containerIdentifier;
    const RecordZoneID zoneID =
        _zoneIDFor(share.owner == account() ? DatabaseScope::Private : DatabaseScope::Shared, share.owner, share.zone);
    const DatabaseScope scope = share.owner == account() ? DatabaseScope::Private : DatabaseScope::Shared;
    metadata.rootRecordID = RecordID(share.rootName, zoneID);
    metadata.ownerIdentity = share.ownerIdentity;
    std::vector<SqlRow> rows;
    if (auto error = _session->run(QStringLiteral("SELECT type, acceptance, permission FROM participants WHERE "
                                                  "owner = $1 AND zone = $2 AND share_name = $3 AND account = $4"),
                                   {share.owner, share.zone, share.name, account()}, &rows)) {
        return *error;
    }
    // The account's own entry is reported whatever its acceptance. Without one, it is described as
    // the public user it would become by joining, with the status left at Unknown.
    if (!rows.empty()) {
        metadata.participantType = static_cast<ParticipantType>(integerOf(rows[0][0]));
        metadata.participantStatus = static_cast<ParticipantAcceptanceStatus>(integerOf(rows[0][1]));
        metadata.participantPermission = static_cast<ParticipantPermission>(integerOf(rows[0][2]));
    } else {
        metadata.participantType = ParticipantType::PublicUser;
        metadata.participantPermission = share.permission;
    }
    // The share's name is also its share key, so this asks for access to the share record itself.
    auto access = _accessTo(share.owner, share.zone, share.name);
    if (!access.isSuccess()) {
        return access.error();
    }
    if (access.value().readable) {
        auto shareRecord = _loadRecord(share.owner, share.zone, share.name);
        // A share with a row in shares but none in records is corrupt; a failed load keeps its own
        // error.
        if (!shareRecord.isSuccess() || !shareRecord.value()) {
            return shareRecord.isSuccess() ? corrupt() : shareRecord.error();
        }
        auto record = _materialize(scope, *shareRecord.value());
        if (!record.isSuccess()) {
            return record.error();
        }
        // The cast holds because _materialize builds a Share for a row of the share type.
        metadata.share = std::static_pointer_cast<Share>(record.value());
        if (shouldFetchRootRecord) {
            auto root = _loadRecord(share.owner, share.zone, share.rootName);
            if (!root.isSuccess()) {
                return root.error();
            }
            // A root that is not there is no error; the metadata then comes without it.
            if (root.value()) {
                auto rootRecord = _materialize(scope, *root.value());
                if (!rootRecord.isSuccess()) {
                    return rootRecord.error();
                }
                metadata.rootRecord = rootRecord.value();
            }
        }
    } else {
        // The reader is not a participant yet, so the share shows its root, public permission and
        // link, but nobody who takes part in it.
        metadata.share = std::make_shared<Share>(RecordID(share.name, zoneID), metadata.rootRecordID);
        metadata.share->setPublicPermission(share.permission);
        metadata.share->setServerShareState(url, {}, std::nullopt);
    }
    return metadata;
}

// The link is taken apart before the transaction begins, so a text that is no share link does not
// reach the store.
Outcome<ShareMetadata> SqlBackend::fetchShareMetadata(const QString& url, bool shouldFetchRootRecord)
{
    const auto token = tokenOfURL(url);
    if (!token) {
        return CloudError(CloudErrorCode::InvalidArguments, QStringLiteral("Not a share link"));
    }
    if (auto error = _session->beginRead()) {
        return *error;
    }
    auto share = _findShare(*token);
    if (!share.isSuccess()) {
        _session->rollback();
        return share.error();
    }
    if (!share.value()) {
        _session->rollback();
        return CloudError(CloudErrorCode::UnknownItem, QStringLiteral("The share does not exist"));
    }
    return _finishRead(_metadata(*share.value(), url, shouldFetchRootRecord));
}

// Lets the account join a share by its link and returns the metadata with the root record.
// Accepting once more changes nothing and gives the same kind of answer.
Outcome<ShareMetadata> SqlBackend::acceptShare(const QString& url)
{
    const auto token = tokenOfURL(url);
    if (!token) {
        return CloudError(CloudErrorCode::InvalidArguments, QStringLiteral("Not a share link"));
    }
    if (auto error = _beginWrite()) {
        return *error;
    }
    // Gives the account a row with its profile first, so that the share's participant list can
    // show who joined.
    if (auto error = _ensureAccount()) {
        return _finishWrite(Outcome<ShareMetadata>(*error));
    }
    auto share = _findShare(*token);
    if (!share.isSuccess()) {
        return _finishWrite(Outcome<ShareMetadata>(share.error()));
    }
    if (!share.value()) {
        _session->rollback();
        return CloudError(CloudErrorCode::UnknownItem, QStringLiteral("The share does not exist"));
    }
    if (share.value()->owner == account()) {
        _session->rollback();
        return CloudError(CloudErrorCode::ServerRejectedRequest,
                          QStringLiteral("The owner of a share cannot accept it"));
    }
    std::vector<SqlRow> rows;
    if (auto error =
            _session->run(QStringLiteral("SELECT acceptance FROM participants WHERE owner = $1 AND zone = $2 "
                                         "AND share_name = $3 AND account = $4"),
                          {share.value()->owner, share.value()->zone, share.value()->name, account()}, &rows)) {
        return _finishWrite(Outcome<ShareMetadata>(*error));
    }
    // Pending and Accepted are told apart from everything else. A removed participant is neither,
    // and so counts like someone who was never there.
    const bool invited =
        !rows.empty() && integerOf(rows[0][0]) == static_cast<std::int64_t>(ParticipantAcceptanceStatus::Pending);
    const bool joined =
        !rows.empty() && integerOf(rows[0][0]) == static_cast<std::int64_t>(ParticipantAcceptanceStatus::Accepted);
    // An accepted participant keeps the row as it is, and no sequence number is used.
    if (!joined) {
        // An invitation is enough whatever the public permission is. Without one the link works
        // only if the share is open, and that also holds for someone who was removed.
        if (!invited && share.value()->permission == ParticipantPermission::None) {
            _session->rollback();
            return permission(QStringLiteral("The share is open to invited participants only"));
        }
        auto seq = _next();
        if (!seq.isSuccess()) {
            return _finishWrite(Outcome<ShareMetadata>(seq.error()));
        }
        if (auto error = _joinShare(*share.value(), *token, seq.value())) {
            return _finishWrite(Outcome<ShareMetadata>(*error));
        }
    }
    // Reads within the same transaction, so the entry just written already gives access to the
    // share and its root. If the metadata cannot be built, the joining is rolled back as well.
    return _finishWrite(_metadata(*share.value(), url, true));
}

// Works out which notifications the account's subscriptions call for since the given number. Rows
// written by this device are left out, so it hears only of changes made elsewhere. The counter's
// value is returned as the position reached.
Outcome<Backend::PushBatch> SqlBackend::fetchPushes(std::optional<std::int64_t> since)
{
    if (auto error = _session->beginRead()) {
        return *error;
    }
    auto counter = _counter();
    // Without a starting point there is nothing to compare with; the caller just gets the present
    // position and no notifications.
    if (!counter.isSuccess() || !since) {
        return _finishRead(counter.isSuccess() ? Outcome<PushBatch>(PushBatch{{}, counter.value()})
                                               : Outcome<PushBatch>(counter.error()));
    }
    auto subscriptions = [&]() -> Outcome<std::vector<SqlRow>> {
        std::vector<SqlRow> rows;
        if (auto error = _session->run(QStringLiteral("SELECT id, kind, scope, record_type, options, desired_keys "
                                                      "FROM subscriptions WHERE account = $1 ORDER BY id"),
                                       {account()}, &rows)) {
            return *error;
        }
        return rows;
    }();
    if (!subscriptions.isSuccess()) {
        _session->rollback();
        return subscriptions.error();
    }
    // The counter was read at the start of the same transaction, so it goes with what the queries
    // below can see.
    PushBatch batch{{}, counter.value()};
    std::vector<SqlRow> rows;
    for (const SqlRow& subscription : subscriptions.value()) {
        const QString subscriptionID = textOf(subscription[0]);
        const auto kind = static_cast<Subscription::Kind>(integerOf(subscription[1]));
        const auto scope = static_cast<DatabaseScope>(integerOf(subscription[2]));
        rows.clear();
        std::optional<CloudError> error;
        // A query subscription yields one notification for each matching record. The other kind
        // yields at most one, which says merely that something changed.
        if (kind == Subscription::Kind::Query) {
            const std::int64_t options = integerOf(subscription[4]);
            const QString keys = textOf(subscription[5]);
            const QStringList desired = keys.isEmpty() ? QStringList() : keys.split(QLatin1Char('\n'));
            auto records = _loadRecords(QStringLiteral("SELECT ") + kRecordColumns +
                                            QStringLiteral(" FROM records WHERE owner = $1 AND type = $2 AND "
                                                           "seq > $3 AND device <> $4 ORDER BY seq"),
                                        {account(), textOf(subscription[3]), *since, device()});
            if (!records.isSuccess()) {
                _session->rollback();
                return records.error();
            }
            for (const StoredRecord& stored : records.value()) {
                // With a start at 500, a record created at 510 and changed at 530 gives one
                // notification, as created. One created at 480 and changed at 530 is an update.
                const bool created = stored.createdSeq > *since;
                // Options are bit flags. A subscription that asks only for updates hears nothing
                // of a record that is also new since the start.
                if (!(options & (created ? Subscription::FiresOnRecordCreation : Subscription::FiresOnRecordUpdate))) {
                    continue;
                }
                CloudNotification notification;
                notification.type = CloudNotification::Type::Query;
                notification.subscriptionID = subscriptionID;
                notification.databaseScope = DatabaseScope::Private;
                notification.recordID =
                    RecordID(stored.name, _zoneIDFor(DatabaseScope::Private, account(), stored.zone));
                notification.queryNotificationReason =
                    created ? CloudNotification::Reason::RecordCreated : CloudNotification::Reason::RecordUpdated;
                // Fields that cannot be decoded do not hold back the notification; it goes out
                // without values. Desired keys that the record lacks are left out.
                if (auto values = RecordCoding::decode(stored.fields)) {
                    for (const QString& key : desired) {
                        if (auto found = values->find(key); found != values->end()) {
                            notification.recordFields.insert_or_assign(key, found->second);
                        }
                    }
                }
                batch.notifications.push_back(std::move(notification));
            }
            // Deletions are read from the tombstones and follow all creations and updates of this
            // subscription, whatever their numbers.
            if (options & Subscription::FiresOnRecordDeletion) {
                error = _session->run(QStringLiteral("SELECT name, zone FROM tombstones WHERE owner = $1 AND type = $2 "
                                                     "AND seq > $3 AND device <> $4 ORDER BY seq"),
                                      {account(), textOf(subscription[3]), *since, device()}, &rows);
                for (const SqlRow& row : rows) {
                    CloudNotification notification;
                    notification.type = CloudNotification::Type::Query;
                    notification.subscriptionID = subscriptionID;
                    notification.databaseScope = DatabaseScope::Private;
                    notification.recordID =
                        RecordID(textOf(row[0]), _zoneIDFor(DatabaseScope::Private, account(), textOf(row[1])));
                    notification.queryNotificationReason = CloudNotification::Reason::RecordDeleted;
                    batch.notifications.push_back(std::move(notification));
                }
            }
        } else {
            QString sql;
            // The statements select 1 with LIMIT 1, since it matters only whether a row exists.
            // The private one looks at records, tombstones and participants in the account's own
            // zones. The shared one looks at what the account reaches through its shares, and at
            // its own entries in them.
            if (scope == DatabaseScope::Private) {
                sql = QStringLiteral("SELECT 1 FROM records WHERE owner = $1 AND seq > $2 AND device <> $3 UNION ALL "
                                     "SELECT 1 FROM tombstones WHERE owner = $1 AND seq > $2 AND device <> $3 "
                                     "UNION ALL SELECT 1 FROM participants WHERE owner = $1 AND seq > $2 AND "
                                     "device <> $3 LIMIT 1");
            } else {
                sql = QStringLiteral(
                    "SELECT 1 FROM records r JOIN participants p ON p.owner = r.owner AND p.zone = r.zone AND "
                    "p.share_name = r.share_key WHERE p.account = $1 AND p.owner <> $1 AND r.seq > $2 AND "
                    "r.device <> $3 UNION ALL SELECT 1 FROM tombstones t JOIN participants p ON p.owner = t.owner AND "
                    "p.zone = t.zone AND p.share_name = t.share_key WHERE p.account = $1 AND p.owner <> $1 AND "
                    "t.seq > $2 AND t.device <> $3 UNION ALL SELECT 1 FROM participants WHERE account = $1 AND "
                    "owner <> $1 AND seq > $2 AND device <> $3 LIMIT 1");
            }
            // Both statements number their parameters alike: account, starting point, device.
            error = _session->run(sql, {account(), *since, device()}, &rows);
            if (!error && !rows.empty()) {
                CloudNotification notification;
                notification.type = CloudNotification::Type::Database;
                notification.subscriptionID = subscriptionID;
                notification.databaseScope = scope;
                batch.notifications.push_back(std::move(notification));
            }
        }
        // Collects the errors of both branches; the notifications gathered so far are dropped with
        // the transaction.
        if (error) {
            _session->rollback();
            return *error;
        }
    }
    return _finishRead(Outcome<PushBatch>(std::move(batch)));
}

// Deletes one of the account's zones in the way that readers see as UserDeletedZone rather than
// ZoneNotFound. The state lasts until the zone is saved again.
std::optional<CloudError> SqlBackend::deleteZoneOnServer(const RecordZoneID& zoneID)
{
    if (auto error = _beginWrite()) {
        return error;
    }
    std::vector<SqlRow> rows;
    if (auto error = _session->run(QStringLiteral("SELECT state FROM zones WHERE owner = $1 AND zone = $2"),
                                   {account(), zoneID.zoneName()}, &rows)) {
        _session->rollback();
        return error;
    }
    // A zone deleted before, in either way, is not deleted again. The default zone has no row and
    // so ends here too.
    if (rows.empty() || integerOf(rows[0][0]) != kZoneLive) {
        _session->rollback();
        return CloudError(CloudErrorCode::ZoneNotFound, QStringLiteral("Zone does not exist"));
    }
    if (auto error = _dropZone(zoneID.zoneName(), kZoneDeletedOnServer)) {
        _session->rollback();
        return error;
    }
    // The bool has no meaning; it only gives _finishWrite an outcome to commit, and errorIfAny
    // then keeps a failure of the commit.
    return _finishWrite(Outcome<bool>(true)).errorIfAny();
}

// Makes all tokens of the account stale at once by raising its epoch. A token that carries epoch 3
// no longer matches 4, and _checkToken answers ChangeTokenExpired.
std::optional<CloudError> SqlBackend::expireChangeTokens()
{
    if (auto error = _beginWrite()) {
        return error;
    }
    // Without a row the update would match nothing and the epoch would stay at 0.
    if (auto error = _ensureAccount()) {
        _session->rollback();
        return error;
    }
    if (auto error =
            _session->run(QStringLiteral("UPDATE accounts SET epoch = epoch + 1 WHERE name = $1"), {account()})) {
        _session->rollback();
        return error;
    }
    return _finishWrite(Outcome<bool>(true)).errorIfAny();
}

// Adds a participant to one of the account's own shares, or sets the status and permission of one
// who is there. The share is looked up under the account's name, so shares of others are not
// found.
std::optional<CloudError> SqlBackend::setParticipant(const RecordID& shareID, const QString& participant,
                                                     ParticipantAcceptanceStatus status,
                                                     ParticipantPermission permissionLevel)
{
    if (auto error = _beginWrite()) {
        return error;
    }
    std::vector<SqlRow> rows;
    if (auto error = _session->run(QStringLiteral("SELECT root_name FROM shares WHERE owner = $1 AND zone = $2 AND "
                                                  "name = $3"),
                                   {account(), shareID.zoneID().zoneName(), shareID.recordName()}, &rows)) {
        _session->rollback();
        return error;
    }
    // The owner cannot be given another status or permission this way, which keeps the row made by
    // _saveShare as it is.
    if (rows.empty() || participant == account()) {
        _session->rollback();
        return unknownItem();
    }
    auto seq = _next();
    if (!seq.isSuccess()) {
        _session->rollback();
        return seq.error();
    }
    // Someone new is entered as a PrivateUser, that is, as invited. An existing row keeps its
    // type, so a person who joined by the link stays a PublicUser. The new number brings the
    // change to that person's next read.
    if (auto error = _session->run(
            QStringLiteral("INSERT INTO participants (owner, zone, share_name, root_name, account, type, acceptance, "
                           "permission, seq, device) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10) ON CONFLICT "
                           "(owner, zone, share_name, account) DO UPDATE SET acceptance = excluded.acceptance, "
                           "permission = excluded.permission, seq = excluded.seq, device = excluded.device"),
            {account(), shareID.zoneID().zoneName(), shareID.recordName(), rows[0][0], participant,
             static_cast<std::int64_t>(ParticipantType::PrivateUser), static_cast<std::int64_t>(status),
             static_cast<std::int64_t>(permissionLevel), seq.value(), device()})) {
        _session->rollback();
        return error;
    }
    return _finishWrite(Outcome<bool>(true)).errorIfAny();
}

// Stores the status that fetchAccount reports. The row is made first if needed, since the update
// alone would change nothing for a new account.
std::optional<CloudError> SqlBackend::setAccountStatus(AccountStatus status)
{
    if (auto error = _beginWrite()) {
        return error;
    }
    if (auto error = _ensureAccount()) {
        _session->rollback();
        return error;
    }
    if (auto error = _session->run(QStringLiteral("UPDATE accounts SET status = $2 WHERE name = $1"),
                                   {account(), static_cast<std::int64_t>(status)})) {
        _session->rollback();
        return error;
    }
    return _finishWrite(Outcome<bool>(true)).errorIfAny();
}

} // namespace platform::cloud
