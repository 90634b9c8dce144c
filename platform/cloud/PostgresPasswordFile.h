#pragma once

#include "platform/cloud/PostgresSession.h"

#include <QString>

namespace platform::cloud {

// libpq's password file: one line per server, database and role, readable
// by the user alone (0600). The password stays in it and nowhere else; the
// connection names the file, libpq reads it.
class PostgresPasswordFile {
public:
    // The profile's file in its configuration directory.
    static QString defaultPath();

    // Writes (or replaces) the connection's line; false when the file cannot
    // be written, leaving the old one as it was.
    static bool store(const QString& path, const PostgresConnection& connection, const QString& password);
};

} // namespace platform::cloud
