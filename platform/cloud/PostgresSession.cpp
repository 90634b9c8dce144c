/*
 * Wraps one libpq connection: statements go out, rows come back as sql::Value, and failures become
 * CloudErrors that say whether a retry makes sense. run() prepares each SQL text once per
 * connection and binds parameters; exec() sends plain SQL. A failure that means the connection is
 * gone sets _lost, and the next beginWrite() or beginRead() reconnects. Statements do not
 * reconnect by themselves, since a new connection in mid-transaction would silently drop the work
 * done before.
 */
#include "platform/cloud/PostgresSession.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <limits>

namespace platform::cloud {

namespace {

constexpr double kConflictRetryAfterSeconds = 1.0;
constexpr double kUnavailableRetryAfterSeconds = 5.0;
// Type numbers of PostgreSQL's built-in types, as PQftype reports them; libpq-fe.h has no names
// for them.
constexpr unsigned kInt8 = 20;
constexpr unsigned kInt2 = 21;
constexpr unsigned kInt4 = 23;
constexpr unsigned kBool = 16;
constexpr unsigned kFloat8 = 701;
constexpr unsigned kBytea = 17;

// Quotes a value for a libpq connection string, where it's becomes 'it\'s'. Backslashes are
// doubled first, so the ones added before quotes stay single. An empty value becomes '', which
// still parses.
QByteArray quoted(const QString& value)
{
    QByteArray text = value.toUtf8();
    text.replace('\\', "\\\\").replace('\'', "\\'");
    return '\'' + text + '\'';
}

// Needs the result before PQclear and the connection before its next command, because the SQLSTATE
// lives in the one and the message in the other.
CloudError errorOf(const PGresult* result, pg_conn* connection)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString message = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
    const QByteArray sqlState = state ? QByteArray(state) : QByteArray();
    // The server names every error it sends; one without a name is libpq's
    // own, about the connection (a server gone leaves the status "ok" until
    // the next command).
    if (PQstatus(connection) != CONNECTION_OK || sqlState.isEmpty() || sqlState.startsWith("08")) {
        return CloudError(CloudErrorCode::NetworkFailure, QStringLiteral("The cloud server was lost: ") + message);
    }
    // Serialization failure, deadlock and lock not available: the transaction lost to another one
    // and may succeed if repeated, hence the short wait.
    if (sqlState == "40001" || sqlState == "40P01" || sqlState == "55P03") {
        return CloudError(CloudErrorCode::ZoneBusy, QStringLiteral("The cloud server is busy: ") + message,
                          kConflictRetryAfterSeconds);
    }
    // Insufficient privilege, which the row rules give for a forbidden write and cloud_join_share
    // raises itself. No retry time, as repeating would not help.
    if (sqlState == "42501") {
        return CloudError(CloudErrorCode::PermissionFailure, QStringLiteral("The cloud server refused: ") + message);
    }
    return CloudError(CloudErrorCode::ServiceUnavailable, QStringLiteral("The cloud server failed: ") + message,
                      kUnavailableRetryAfterSeconds);
}

// Results arrive as text because run() asks for format 0. Integers of the three widths become
// int64, booleans 1 or 0. Types without a case come back as strings, among them numeric, which is
// what SUM over a BIGINT column yields.
sql::Value valueOf(const PGresult* result, int row, int column)
{
    // Has to be asked first, since PQgetvalue gives an empty string for NULL too.
    if (PQgetisnull(result, row, column)) {
        return sql::Null();
    }
    const char* text = PQgetvalue(result, row, column);
    switch (PQftype(result, column)) {
    case kInt8:
    case kInt4:
    case kInt2:
        return static_cast<std::int64_t>(std::strtoll(text, nullptr, 10));
    case kBool:
        return static_cast<std::int64_t>(text[0] == 't' ? 1 : 0);
    case kFloat8:
        return std::strtod(text, nullptr);
    case kBytea: {
        std::size_t length = 0;
        // Turns the escaped text back into raw bytes in a buffer of libpq's, which is copied and
        // then freed.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
        QByteArray data(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length));
        PQfreemem(bytes);
        return data;
    }
    default:
        return QString::fromUtf8(text, PQgetlength(result, row, column));
    }
}

} // namespace

QByteArray PostgresConnection::connectionString() const
{
    QByteArray text = "host=" + quoted(host) + " port=" + QByteArray::number(port) + " dbname=" + quoted(database) +
                      " user=" + quoted(user) + " connect_timeout=5";
    // Without a file named here, libpq looks for the password in its usual places.
    if (!passwordFile.isEmpty()) {
        text += " passfile=" + quoted(passwordFile);
    }
    return text;
}

std::unique_ptr<PostgresSession> PostgresSession::open(const PostgresConnection& settings, QString* error)
{
    // Returns an object even when connecting failed, so the failure branch has to read the message
    // and then finish it.
    pg_conn* connection = PQconnectdb(settings.connectionString().constData());
    if (PQstatus(connection) != CONNECTION_OK) {
        *error = QString::fromUtf8(PQerrorMessage(connection)).trimmed();
        PQfinish(connection);
        return nullptr;
    }
    return std::unique_ptr<PostgresSession>(new PostgresSession(connection));
}

PostgresSession::PostgresSession(pg_conn* connection)
    : _connection(connection)
{
}

PostgresSession::~PostgresSession()
{
    PQfinish(_connection);
}

// Remembers a lost connection, because PQstatus can go on saying "ok" after the server has gone.
CloudError PostgresSession::_failure(const PGresult* result)
{
    CloudError error = errorOf(result, _connection);
    if (error.code() == CloudErrorCode::NetworkFailure) {
        _lost = true;
    }
    return error;
}

std::optional<CloudError> PostgresSession::_reconnectIfLost()
{
    if (!_lost && PQstatus(_connection) == CONNECTION_OK) {
        return std::nullopt;
    }
    // Prepared statements live in the server's session and end with it, so the map is emptied too;
    // otherwise run() would execute names the new session does not know.
    PQreset(_connection);
    _prepared.clear();
    if (PQstatus(_connection) != CONNECTION_OK) {
        _lost = true;
        return CloudError(CloudErrorCode::NetworkUnavailable, QStringLiteral("The cloud server cannot be reached"));
    }
    _lost = false;
    return std::nullopt;
}

// Runs a single statement with $1-style parameters and appends any rows to *rows, leaving those
// already there. Pass null when the rows do not matter.
std::optional<CloudError> PostgresSession::run(const QString& sql, const std::vector<sql::Value>& parameters,
                                               std::vector<SqlRow>* rows)
{
    auto found = _prepared.find(sql);
    if (found == _prepared.end()) {
        // Named by the map's size: cloud0, then cloud1. Entries are only added one by one or
        // cleared together with the connection, so a name is not used twice. A rollback does not
        // undo a prepared statement, so the map stays right.
        const QByteArray name = "cloud" + QByteArray::number(static_cast<qulonglong>(_prepared.size()));
        PGresult* prepared = PQprepare(_connection, name.constData(), sql.toUtf8().constData(),
                                       static_cast<int>(parameters.size()), nullptr);
        if (PQresultStatus(prepared) != PGRES_COMMAND_OK) {
            CloudError error = _failure(prepared);
            PQclear(prepared);
            return error;
        }
        PQclear(prepared);
        found = _prepared.emplace(sql, name).first;
    }
    // Owns the bytes that values points to. It gets its full size up front and must live until
    // PQexecPrepared returns.
    std::vector<QByteArray> storage(parameters.size());
    std::vector<const char*> values(parameters.size(), nullptr);
    std::vector<int> lengths(parameters.size(), 0);
    std::vector<int> formats(parameters.size(), 0);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const sql::Value& value = parameters[i];
        if (std::holds_alternative<sql::Null>(value)) {
            // The pointer stays null, which libpq sends as SQL NULL. An empty string has a
            // non-null pointer and stays an empty string.
            continue;
        }
        if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            storage[i] = QByteArray::number(static_cast<qlonglong>(*integer));
        } else if (const auto* number = std::get_if<double>(&value)) {
            // 17 significant digits bring a double back unchanged.
            storage[i] = QByteArray::number(*number, 'g', std::numeric_limits<double>::max_digits10);
        } else if (const auto* text = std::get_if<QString>(&value)) {
            storage[i] = text->toUtf8();
        } else {
            storage[i] = std::get<QByteArray>(value);
            // Bytes go in binary format, so they need no escaping and may contain zeros; the
            // length then tells where they end.
            formats[i] = 1;
        }
        values[i] = storage[i].constData();
        lengths[i] = static_cast<int>(storage[i].size());
    }
    PGresult* result = PQexecPrepared(_connection, found->second.constData(), static_cast<int>(parameters.size()),
                                      values.data(), lengths.data(), formats.data(), 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        CloudError error = _failure(result);
        PQclear(result);
        return error;
    }
    if (rows && status == PGRES_TUPLES_OK) {
        const int count = PQntuples(result);
        const int columns = PQnfields(result);
        rows->reserve(rows->size() + count);
        for (int row = 0; row < count; ++row) {
            SqlRow values;
            values.reserve(columns);
            for (int column = 0; column < columns; ++column) {
                values.push_back(valueOf(result, row, column));
            }
            rows->push_back(std::move(values));
        }
    }
    PQclear(result);
    return std::nullopt;
}

// Takes several statements in one string, as the schema scripts need; the first that fails stops
// the rest and its error is returned.
std::optional<CloudError> PostgresSession::exec(const QString& sql)
{
    PGresult* result = PQexec(_connection, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    std::optional<CloudError> error;
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        error = _failure(result);
    }
    PQclear(result);
    return error;
}

// READ COMMITTED lets a writer that waited for the lock see what the one before it committed, as
// each statement takes a new snapshot. Under REPEATABLE READ the wait would end in a serialization
// failure instead.
std::optional<CloudError> PostgresSession::beginWrite()
{
    if (auto error = _reconnectIfLost()) {
        return error;
    }
    // Writers queue on the counter's row from their first statement, as
    // SQLite's immediate transactions do, so that what a writer checks
    // (a change tag, a zone) still holds when it writes.
    if (auto error = exec(QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED"))) {
        return error;
    }
    // FOR UPDATE requires the UPDATE right on counter, which the rules grant to the accounts'
    // role.
    if (auto error = exec(QStringLiteral("SELECT 1 FROM counter WHERE id = 1 FOR UPDATE"))) {
        rollback();
        return error;
    }
    return std::nullopt;
}

// One snapshot serves the whole transaction, so several queries agree with each other even while
// others write.
std::optional<CloudError> PostgresSession::beginRead()
{
    if (auto error = _reconnectIfLost()) {
        return error;
    }
    return exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"));
}

// PostgreSQL answers COMMIT in a failed transaction by rolling back without an error, so a caller
// must not come here after a statement failed.
std::optional<CloudError> PostgresSession::commit()
{
    return exec(QStringLiteral("COMMIT"));
}

void PostgresSession::rollback()
{
    // The result is dropped on purpose: if the connection is gone, the server ends the transaction
    // itself, and exec() has already noted the loss.
    exec(QStringLiteral("ROLLBACK"));
}

} // namespace platform::cloud
