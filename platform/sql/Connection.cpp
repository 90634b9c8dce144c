/*
 * Opens an SQLite file, sets it up and runs SQL on it, either as plain text through exec or as
 * Statement objects through prepare and cached. A transaction starts with begin, which takes the
 * write lock at once, and ends in commit or rollback. Errors are not stored here: errorMessage and
 * lastErrorIsDamage ask the SQLite handle, so they must be called before another call on the
 * connection replaces the answer.
 */
#include "platform/sql/Connection.h"

#include <sqlite3.h>

#include <QFile>

#include <chrono>
#include <thread>

namespace platform::sql {

namespace {

constexpr int kBusyTimeoutMilliseconds = 5000;
// How often a busy switch to WAL mode is tried again while the timeout lasts.
constexpr std::chrono::milliseconds kBusyRetryInterval{10};
// Foreign key checks and the synchronous level belong to the connection, not the file, so they are
// set at each open.
constexpr const char* kOpenPragmas = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;";

} // namespace

std::unique_ptr<Connection> Connection::open(const QString& path, QString* error)
{
    sqlite3* database = nullptr;
    const QByteArray nativePath = QFile::encodeName(path);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int result = sqlite3_open_v2(nativePath.constData(), &database, flags, nullptr);
    // The handle is wrapped before the result is checked: SQLite usually returns one on failure
    // too, and it holds the error text and must still be closed.
    std::unique_ptr<Connection> connection(new Connection(database));
    if (result != SQLITE_OK) {
        if (error) {
            *error = database ? connection->errorMessage() : QString::fromUtf8(sqlite3_errstr(result));
        }
        return nullptr;
    }
    sqlite3_busy_timeout(database, kBusyTimeoutMilliseconds);
    // The first statement reads the file header, so a file that is not a
    // database fails here rather than on first use. Switching to WAL mode
    // while another process creates or opens the same file answers "busy"
    // without waiting on the busy handler, so that wait is made here.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMilliseconds);
    bool opened = connection->exec(QString::fromLatin1(kOpenPragmas));
    // The low byte is the primary code: 261, busy during recovery, & 0xff gives 5, SQLITE_BUSY.
    // exec stops at the first statement that fails, so the whole text is run again.
    while (!opened && (sqlite3_errcode(database) & 0xff) == SQLITE_BUSY &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(kBusyRetryInterval);
        opened = connection->exec(QString::fromLatin1(kOpenPragmas));
    }
    if (!opened) {
        if (error) {
            *error = connection->errorMessage();
        }
        return nullptr;
    }
    return connection;
}

Connection::Connection(sqlite3* database) : _database(database) {}

Connection::~Connection()
{
    // Members are destroyed after this body, so without the clear the cached statements would
    // still be open here and SQLite would put off the close.
    _cache.clear();
    sqlite3_close_v2(_database);
}

Statement& Connection::cached(const QString& sql)
{
    auto found = _cache.find(sql);
    // An entry that failed to prepare is tried again, as its table may exist by now. Map entries
    // do not move, so references handed out earlier survive later insertions.
    if (found == _cache.end() || !found->second.isValid()) {
        found = _cache.insert_or_assign(sql, prepare(sql)).first;
    }
    found->second.reset();
    return found->second;
}

Statement Connection::prepare(const QString& sql)
{
    sqlite3_stmt* statement = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    // Compiles just the first statement of the text; use exec for several.
    if (sqlite3_prepare_v2(_database, utf8.constData(), static_cast<int>(utf8.size()), &statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    return Statement(_database, statement);
}

bool Connection::exec(const QString& sql)
{
    return sqlite3_exec(_database, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Connection::begin() { return exec(QStringLiteral("BEGIN IMMEDIATE")); }

bool Connection::commit() { return exec(QStringLiteral("COMMIT")); }

void Connection::rollback()
{
    // SQLite ends the transaction itself after some errors. A ROLLBACK would then fail and replace
    // the error message.
    if (!sqlite3_get_autocommit(_database)) {
        exec(QStringLiteral("ROLLBACK"));
    }
}

std::int64_t Connection::userVersion()
{
    Statement statement = prepare(QStringLiteral("PRAGMA user_version"));
    return statement.step() == Statement::StepResult::Row ? statement.integer(0) : 0;
}

bool Connection::setUserVersion(std::int64_t version)
{
    // PRAGMA takes no parameters; the version is a number we produced, never outside text.
    return exec(QStringLiteral("PRAGMA user_version=%1").arg(version));
}

std::int64_t Connection::lastInsertRowId() const { return sqlite3_last_insert_rowid(_database); }

int Connection::changes() const { return sqlite3_changes(_database); }

bool Connection::lastErrorIsDamage() const
{
    // Extended codes keep the primary one in the low byte: 779, a corrupt index, & 0xff gives 11,
    // SQLITE_CORRUPT.
    const int code = sqlite3_errcode(_database) & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

bool Connection::quickCheck(QString* problem)
{
    Statement statement = prepare(QStringLiteral("PRAGMA quick_check(1)"));
    if (statement.step() != Statement::StepResult::Row) {
        if (problem) {
            *problem = errorMessage();
        }
        return false;
    }
    const QString answer = statement.text(0).value_or(QString());
    if (answer == QLatin1String("ok")) {
        return true;
    }
    if (problem) {
        *problem = answer;
    }
    return false;
}

std::set<QString> Connection::columnNames(const QString& table)
{
    std::set<QString> names;
    Statement statement = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    statement.bind(1, table);
    while (statement.step() == Statement::StepResult::Row) {
        names.insert(statement.text(0).value_or(QString()));
    }
    return names;
}

QString Connection::errorMessage() const
{
    return _database ? QString::fromUtf8(sqlite3_errmsg(_database)) : QStringLiteral("out of memory");
}

} // namespace platform::sql
