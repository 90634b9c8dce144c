#pragma once

#include "tests/platform/cloud/CloudServer.h"
#include "tests/support/TemporaryPostgresServer.h"

#include <memory>

namespace tests::cloud {

// The PostgreSQL server of a test (a TemporaryPostgresServer); each account
// opened on it gets its role first.
class PostgresCloudServer final : public CloudServer {
public:
    // Fails the test (and gives nothing) when the server does not start.
    static std::unique_ptr<PostgresCloudServer> start();

    std::shared_ptr<platform::cloud::SqlBackend> open(const QString& account, const QString& device) override;
    Kind kind() const override { return Kind::PostgreSQL; }
    TemporaryPostgresServer& server() { return *_server; }

private:
    explicit PostgresCloudServer(std::unique_ptr<TemporaryPostgresServer> server);

    std::unique_ptr<TemporaryPostgresServer> _server;
};

} // namespace tests::cloud
