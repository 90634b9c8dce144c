#pragma once

#include "platform/cloud/SqlSession.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>

struct pg_conn;
struct pg_result;

namespace platform::cloud {

// Where a PostgreSQL server is and who connects to it. The password is not
// part of it: libpq reads it from the password file (mode 0600) named here.
struct PostgresConnection {
    // A host name, or the directory of the server's local socket.
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString passwordFile;

    // The libpq connection string, its values quoted.
    QByteArray connectionString() const;
};

// A session on a PostgreSQL server through libpq, its statements prepared
// once and reused. Connection failures are "network unavailable" (and the
// next transaction connects again), a lost answer "network failure",
// conflicts between writers "zone busy" with a retry-after, refused rights
// "permission failure", every other failure "service unavailable": never
// a raw SQLSTATE. The password is neither logged nor kept.
class PostgresSession final : public SqlSession {
public:
    // Connects; nothing, with the server's reason in error, when it fails.
    static std::unique_ptr<PostgresSession> open(const PostgresConnection& connection, QString* error);
    ~PostgresSession() override;

    std::optional<CloudError> run(const QString& sql, const std::vector<sql::Value>& parameters,
                                  std::vector<SqlRow>* rows = nullptr) override;
    std::optional<CloudError> beginWrite() override;
    std::optional<CloudError> beginRead() override;
    std::optional<CloudError> commit() override;
    void rollback() override;

    // Runs SQL text without parameters or results.
    std::optional<CloudError> exec(const QString& sql);
    pg_conn* handle() const { return _connection; }

private:
    explicit PostgresSession(pg_conn* connection);
    // The error of a failed command; a lost connection is marked for the
    // next transaction to connect again.
    CloudError _failure(const pg_result* result);
    std::optional<CloudError> _reconnectIfLost();

    pg_conn* _connection;
    std::map<QString, QByteArray> _prepared;
    bool _lost = false;
};

} // namespace platform::cloud
