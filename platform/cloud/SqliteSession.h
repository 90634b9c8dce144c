#pragma once

#include "platform/cloud/SqlSession.h"
#include "platform/sql/Connection.h"

#include <QString>

#include <map>
#include <memory>

namespace platform::cloud {

// A session on a SQLite file that several processes share: WAL journal,
// writers queued by immediate transactions, a short wait on a busy file.
// A file still busy after the wait is "zone busy" with a retry-after; every
// other failure of the file is "service unavailable", never SQLite's code.
class SqliteSession final : public SqlSession {
public:
    // Opens the file; nothing, with the reason in error, when it cannot be used.
    static std::unique_ptr<SqliteSession> open(const QString& path, QString* error);

    std::optional<CloudError> run(const QString& sql, const std::vector<sql::Value>& parameters,
                                  std::vector<SqlRow>* rows = nullptr) override;
    std::optional<CloudError> beginWrite() override;
    std::optional<CloudError> beginRead() override;
    std::optional<CloudError> commit() override;
    void rollback() override;

    // Runs SQL text without parameters (the schema).
    std::optional<CloudError> exec(const QString& sql);
    sql::Connection& connection() { return *_connection; }

private:
    explicit SqliteSession(std::unique_ptr<sql::Connection> connection);
    CloudError _lastError() const;
    const QString& _translated(const QString& sql);

    std::unique_ptr<sql::Connection> _connection;
    std::map<QString, QString> _translations;
};

} // namespace platform::cloud
