#pragma once

#include <QString>

namespace platform::cloud {

// The cloud's tables, one text for both stores: what a server database
// holds besides the PostgreSQL server's roles and rules.
class SqlSchema {
public:
    enum class Dialect { SQLite, PostgreSQL };

    // Creates what is missing; safe to run again.
    static QString tables(Dialect dialect);
};

} // namespace platform::cloud
