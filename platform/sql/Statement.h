#pragma once

#include "platform/sql/Value.h"

#include <QString>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::sql {

// A prepared statement owned by its Statement (finalized on destruction).
// Values are only ever bound, never spliced into the SQL text.
class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    bool isValid() const { return _statement != nullptr; }

    // Binds a value to a 1-based parameter index. Returns false on failure.
    bool bind(int index, const Value& value);

    enum class StepResult { Row, Done, Error };
    StepResult step();
    // Runs the statement to its end; true when it finished without error.
    bool execute();
    // Clears bindings and rewinds, so the statement can run again.
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::optional<QString> text(int column) const;
    std::optional<QByteArray> blob(int column) const;
    Value value(int column) const;

    // The last error of the owning connection.
    QString errorMessage() const;

private:
    friend class Connection;
    Statement(sqlite3* database, sqlite3_stmt* statement);

    sqlite3* _database = nullptr;
    sqlite3_stmt* _statement = nullptr;
};

} // namespace platform::sql
