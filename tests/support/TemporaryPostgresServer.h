#pragma once

#include "platform/cloud/PostgresSession.h"
#include "platform/cloud/UserIdentity.h"

#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace tests {

// A real PostgreSQL server of the installed binaries in a temporary
// directory, on a local socket only (no TCP), with the cloud's schema in
// its database. PostgreSQL refuses to run as root, so under root the server
// runs as the unprivileged system user "postgres" of the Debian package.
// Every role gets a random password, kept only in a password file of mode
// 0600 that the connections name. Stopped when destroyed.
class TemporaryPostgresServer {
public:
    // Nothing, with the reason in error, when the binaries are missing or
    // the server does not start.
    static std::unique_ptr<TemporaryPostgresServer> start(QString* error);
    ~TemporaryPostgresServer();
    TemporaryPostgresServer(const TemporaryPostgresServer&) = delete;
    TemporaryPostgresServer& operator=(const TemporaryPostgresServer&) = delete;

    // The connection of an account's role (the administrator's with none).
    platform::cloud::PostgresConnection connection(const QString& account = QString()) const;
    // Stops the server at once, as a lost server looks to its clients; false,
    // with the reason, when pg_ctl fails.
    bool stop(QString* error);
    // Starts the stopped server again on the same socket, with its data.
    bool restart(QString* error);
    // Makes the account's role once; true when it exists.
    bool ensureAccount(const QString& account, const platform::cloud::UserIdentity& profile, QString* error);

private:
    TemporaryPostgresServer() = default;
    bool _start(QString* error);
    // pg_ctl start on the directory's socket, waiting until it accepts connections.
    bool _launch(QString* error);
    bool _run(const QString& program, const QStringList& arguments, QString* error);

    QTemporaryDir _directory;
    QString _binaries;
    QString _passwordFile;
    QSet<QString> _accounts;
    bool _running = false;
};

} // namespace tests
