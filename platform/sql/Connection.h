#pragma once

#include "platform/sql/Statement.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <set>

struct sqlite3;

namespace platform::sql {

// One SQLite connection, owned and used by one thread at a time. Opened in
// WAL mode with foreign keys on; durability is NORMAL synchronous, which in
// WAL mode never corrupts and keeps every committed change across a crash of
// the program.
class Connection {
public:
    // Opens (creating when missing) the database file; nothing, with the
    // reason in error, when it cannot be opened or is not a database.
    static std::unique_ptr<Connection> open(const QString& path, QString* error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // A statement for the SQL text; invalid (see errorMessage) on failure.
    Statement prepare(const QString& sql);
    // A statement kept prepared for reuse, reset and cleared of bindings;
    // valid until the connection closes. Used for the statements a hot path
    // runs again and again.
    Statement& cached(const QString& sql);
    // Runs SQL text without parameters (schema, pragmas, transactions).
    bool exec(const QString& sql);

    bool begin();
    bool commit();
    void rollback();

    std::int64_t userVersion();
    bool setUserVersion(std::int64_t version);

    std::int64_t lastInsertRowId() const;
    int changes() const;
    QString errorMessage() const;
    // Whether the last failure came from a damaged file (corrupt pages, or
    // not a database at all) rather than from the statement or the disk.
    bool lastErrorIsDamage() const;

    // Runs SQLite's quick structural check of the whole file; true when it
    // finds nothing wrong, else false with the first problem in problem.
    bool quickCheck(QString* problem);
    // The names of the table's columns; empty when there is no such table.
    std::set<QString> columnNames(const QString& table);
    sqlite3* handle() const { return _database; }

private:
    explicit Connection(sqlite3* database);

    sqlite3* _database;
    std::map<QString, Statement> _cache;
};

} // namespace platform::sql
