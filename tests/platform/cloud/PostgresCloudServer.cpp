/*
 * Runs a temporary PostgreSQL server for tests and opens backends on it for an account and a
 * device. A server comes from start, and open then makes sure the account exists before connecting
 * to it. Failures are recorded as test failures and returned as null, without ending the test, so
 * the result needs a check before use.
 */
#include "tests/platform/cloud/PostgresCloudServer.h"

#include "platform/cloud/PostgresBackend.h"

#include <gtest/gtest.h>

namespace tests::cloud {

using namespace platform::cloud;

std::unique_ptr<PostgresCloudServer> PostgresCloudServer::start()
{
    QString error;
    auto server = TemporaryPostgresServer::start(&error);
    if (!server) {
        ADD_FAILURE() << "The PostgreSQL server did not start: " << error.toStdString();
        return nullptr;
    }
    return std::unique_ptr<PostgresCloudServer>(new PostgresCloudServer(std::move(server)));
}

PostgresCloudServer::PostgresCloudServer(std::unique_ptr<TemporaryPostgresServer> server)
    : _server(std::move(server))
{
}

std::shared_ptr<SqlBackend> PostgresCloudServer::open(const QString& account, const QString& device)
{
    QString error;
    if (!_server->ensureAccount(account, profileOf(account), &error)) {
        ADD_FAILURE() << "The account " << account.toStdString() << " cannot be made: " << error.toStdString();
        return nullptr;
    }
    // The account's own connection is used, and the same profile as in ensureAccount goes into the
    // configuration.
    auto backend = PostgresBackend::open(
        _server->connection(account),
        SqlBackend::Configuration{containerIdentifier(), {account, device, profileOf(account)}}, &error);
    EXPECT_TRUE(backend) << error.toStdString();
    // A null backend stays null through the conversion to shared ownership.
    return std::shared_ptr<SqlBackend>(std::move(backend));
}

} // namespace tests::cloud
