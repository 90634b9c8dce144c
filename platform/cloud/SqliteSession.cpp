/*
 * Runs the backend's SQL on one SQLite connection. A statement arrives with PostgreSQL's parameter
 * marks, is rewritten once and remembered, then bound, stepped to its end and reset. Failures pass
 * through one place that turns the connection's last error into a cloud error, so it must be asked
 * before another call on that connection.
 */
#include "platform/cloud/SqliteSession.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace platform::cloud {

namespace {

// A device waits this long for another's write before it is told to retry.
constexpr int kBusyTimeoutMilliseconds = 1000;
// In seconds, unlike the timeout above, because it is handed to the caller as the error's
// retry-after.
constexpr double kBusyRetryAfterSeconds = 1.0;
constexpr double kUnavailableRetryAfterSeconds = 5.0;

} // namespace

// The constructor is private, so make_unique cannot reach it and the object is built with new.
std::unique_ptr<SqliteSession> SqliteSession::open(const QString& path, QString* error)
{
    auto connection = sql::Connection::open(path, error);
    if (!connection) {
        return nullptr;
    }
    sqlite3_busy_timeout(connection->handle(), kBusyTimeoutMilliseconds);
    return std::unique_ptr<SqliteSession>(new SqliteSession(std::move(connection)));
}

SqliteSession::SqliteSession(std::unique_ptr<sql::Connection> connection)
    : _connection(std::move(connection))
{
}

// The low byte is SQLite's primary code: an extended one such as 517 (5 + 2 * 256) gives 5,
// SQLITE_BUSY, and still counts as busy.
CloudError SqliteSession::_lastError() const
{
    const int code = sqlite3_errcode(_connection->handle()) & 0xff;
    const QString message = _connection->errorMessage();
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
        return CloudError(CloudErrorCode::ZoneBusy, QStringLiteral("The cloud store is busy: ") + message,
                          kBusyRetryAfterSeconds);
    }
    return CloudError(CloudErrorCode::ServiceUnavailable, QStringLiteral("The cloud store failed: ") + message,
                      kUnavailableRetryAfterSeconds);
}

// The statements are written with PostgreSQL's numbered parameters; SQLite
// reads "?N" as the same numbered parameter.
const QString& SqliteSession::_translated(const QString& sql)
{
    // "$12" becomes "?12", as the pattern takes all the digits. It also matches inside quoted SQL
    // text, so literals must not hold a dollar sign followed by a digit. The returned reference
    // stays valid because map entries do not move when others are added.
    auto found = _translations.find(sql);
    if (found == _translations.end()) {
        static const QRegularExpression parameter(QStringLiteral("\\$(\\d+)"));
        QString translated = sql;
        translated.replace(parameter, QStringLiteral("?\\1"));
        found = _translations.emplace(sql, translated).first;
    }
    return found->second;
}

std::optional<CloudError> SqliteSession::run(const QString& sql, const std::vector<sql::Value>& parameters,
                                             std::vector<SqlRow>* rows)
{
    sql::Statement& statement = _connection->cached(_translated(sql));
    if (!statement.isValid()) {
        return _lastError();
    }
    // SQLite counts parameters from 1: parameters[0] is bound to $1.
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (!statement.bind(static_cast<int>(i) + 1, parameters[i])) {
            return _lastError();
        }
    }
    for (;;) {
        switch (statement.step()) {
        case sql::Statement::StepResult::Row:
            if (rows) {
                SqlRow row;
                const int columns = statement.columnCount();
                row.reserve(columns);
                for (int column = 0; column < columns; ++column) {
                    row.push_back(statement.value(column));
                }
                rows->push_back(std::move(row));
            }
            // Leaves only the switch; the loop goes on to the next row.
            break;
        case sql::Statement::StepResult::Done:
            statement.reset();
            return std::nullopt;
        case sql::Statement::StepResult::Error: {
            // Taken before the reset, while the connection still reports this failure. Rows
            // already appended stay in rows.
            CloudError error = _lastError();
            statement.reset();
            return error;
        }
        }
    }
}

std::optional<CloudError> SqliteSession::exec(const QString& sql)
{
    if (!_connection->exec(sql)) {
        return _lastError();
    }
    return std::nullopt;
}

// IMMEDIATE asks for the write lock at once, so a busy file shows up here and not halfway through
// the writes.
std::optional<CloudError> SqliteSession::beginWrite()
{
    return exec(QStringLiteral("BEGIN IMMEDIATE"));
}

std::optional<CloudError> SqliteSession::beginRead()
{
    return exec(QStringLiteral("BEGIN"));
}

std::optional<CloudError> SqliteSession::commit()
{
    return exec(QStringLiteral("COMMIT"));
}

// The result is dropped: the interface gives rollback no way to report a failure.
void SqliteSession::rollback()
{
    _connection->exec(QStringLiteral("ROLLBACK"));
}

} // namespace platform::cloud
