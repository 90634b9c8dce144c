/*
 * Owns one prepared SQLite statement and converts between Value and SQLite's storage types. The
 * usual course is bind, then step until Done while reading columns after each Row, then reset
 * before binding again. Parameters count from 1 and columns from 0. A statement that failed to
 * prepare holds a null pointer, which makes bind return false and step return Error.
 */
#include "platform/sql/Statement.h"

#include <sqlite3.h>

#include <utility>

namespace platform::sql {

Statement::Statement(sqlite3* database, sqlite3_stmt* statement) : _database(database), _statement(statement) {}

// The source is left with null pointers, so that one object alone finalizes the statement;
// finalizing null does nothing.
Statement::Statement(Statement&& other) noexcept
    : _database(std::exchange(other._database, nullptr))
    , _statement(std::exchange(other._statement, nullptr))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    // Without this check, a move onto itself would finalize the statement and then keep the dead
    // pointer.
    if (this != &other) {
        sqlite3_finalize(_statement);
        _database = std::exchange(other._database, nullptr);
        _statement = std::exchange(other._statement, nullptr);
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(_statement); }

bool Statement::bind(int index, const Value& value)
{
    if (!_statement) {
        return false;
    }
    const int result = std::visit(
        [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, Null>) {
                return sqlite3_bind_null(_statement, index);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
                return sqlite3_bind_int64(_statement, index, v);
            } else if constexpr (std::is_same_v<T, double>) {
                return sqlite3_bind_double(_statement, index, v);
            } else if constexpr (std::is_same_v<T, QString>) {
                // The converted text is gone when this branch returns, so SQLITE_TRANSIENT makes
                // SQLite take its own copy.
                const QByteArray utf8 = v.toUtf8();
                // A non-null pointer even for "": a null one would bind NULL.
                return sqlite3_bind_text64(_statement, index, utf8.constData(),
                                           static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            } else {
                // This last branch takes what is left, the byte array; a further type in Value
                // needs a branch of its own above.
                if (v.isEmpty()) {
                    // sqlite3_bind_blob with no bytes binds NULL; an empty blob is a value.
                    return sqlite3_bind_zeroblob(_statement, index, 0);
                }
                return sqlite3_bind_blob64(_statement, index, v.constData(), static_cast<sqlite3_uint64>(v.size()),
                                           SQLITE_TRANSIENT);
            }
        },
        value);
    return result == SQLITE_OK;
}

Statement::StepResult Statement::step()
{
    if (!_statement) {
        return StepResult::Error;
    }
    switch (sqlite3_step(_statement)) {
    case SQLITE_ROW:
        return StepResult::Row;
    case SQLITE_DONE:
        return StepResult::Done;
    // Busy, constraint and other failures all end here; errorMessage tells them apart.
    default:
        return StepResult::Error;
    }
}

bool Statement::execute()
{
    // Rows are stepped over and dropped, since a statement that returns some is finished only at
    // Done.
    StepResult result = step();
    while (result == StepResult::Row) {
        result = step();
    }
    return result == StepResult::Done;
}

void Statement::reset()
{
    if (_statement) {
        // sqlite3_reset keeps the bound values, so they are cleared separately; a parameter not
        // bound next time is then NULL. Its result repeats the last step's error and is ignored.
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
}

int Statement::columnCount() const { return _statement ? sqlite3_column_count(_statement) : 0; }

// This and the readers below need a current row, so the last step must have returned Row.
bool Statement::isNull(int column) const { return sqlite3_column_type(_statement, column) == SQLITE_NULL; }

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(_statement, column); }

double Statement::real(int column) const { return sqlite3_column_double(_statement, column); }

std::optional<QString> Statement::text(int column) const
{
    // The type is asked first, because reading as text may convert the value and leave its type
    // undefined.
    if (isNull(column)) {
        return std::nullopt;
    }
    // The text is fetched before its size, as the size is that of the converted form: the integer
    // 42 becomes "42", 2 bytes.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(_statement, column));
    const int size = sqlite3_column_bytes(_statement, column);
    return bytes ? QString::fromUtf8(bytes, size) : QStringLiteral("");
}

std::optional<QByteArray> Statement::blob(int column) const
{
    if (isNull(column)) {
        return std::nullopt;
    }
    const void* bytes = sqlite3_column_blob(_statement, column);
    const int size = sqlite3_column_bytes(_statement, column);
    // A zero-length blob reads as a null pointer; it is still a present, empty value.
    return bytes ? QByteArray(static_cast<const char*>(bytes), size) : QByteArray("");
}

Value Statement::value(int column) const
{
    // Goes by what the row stores, not by the declared column type. Booleans and dates kept as
    // integers therefore come back as std::int64_t. The text and blob cases can dereference the
    // result because NULL has its own type.
    switch (sqlite3_column_type(_statement, column)) {
    case SQLITE_INTEGER:
        return integer(column);
    case SQLITE_FLOAT:
        return real(column);
    case SQLITE_TEXT:
        return *text(column);
    case SQLITE_BLOB:
        return *blob(column);
    default:
        return Null{};
    }
}

QString Statement::errorMessage() const
{
    // The message belongs to the connection, so a later call through another statement can replace
    // it.
    return _database ? QString::fromUtf8(sqlite3_errmsg(_database)) : QStringLiteral("no database");
}

} // namespace platform::sql
