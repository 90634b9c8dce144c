/*
 * Chooses the server a test runs against and gives test accounts predictable profiles. The
 * embedded kind opens its backends on one temporary directory, so devices opened from one server
 * object share their data.
 */
#include "tests/platform/cloud/CloudServer.h"

#include "platform/cloud/EmbeddedBackend.h"
#include "tests/platform/cloud/PostgresCloudServer.h"

#include <gtest/gtest.h>

namespace tests::cloud {

using namespace platform::cloud;

std::unique_ptr<CloudServer> CloudServer::start(Kind kind)
{
    if (kind == Kind::PostgreSQL) {
        return PostgresCloudServer::start();
    }
    return std::make_unique<EmbeddedCloudServer>();
}

QString CloudServer::kindName(Kind kind)
{
    return kind == Kind::Embedded ? QStringLiteral("Embedded") : QStringLiteral("PostgreSQL");
}

UserIdentity CloudServer::profileOf(const QString& account)
{
    UserIdentity profile;
    profile.userRecordName = account;
    if (!account.isEmpty()) {
        // "alice" becomes Alice Tester; an empty account keeps the name fields unset.
        profile.givenName = account.left(1).toUpper() + account.mid(1);
        profile.familyName = QStringLiteral("Tester");
        profile.emailAddress = account + QStringLiteral("@example.org");
    }
    return profile;
}

EmbeddedCloudServer::EmbeddedCloudServer() = default;

std::shared_ptr<SqlBackend> EmbeddedCloudServer::open(const QString& account, const QString& device)
{
    QString error;
    auto backend = EmbeddedBackend::open(
        _directory.path(), SqlBackend::Configuration{containerIdentifier(), {account, device, profileOf(account)}},
        &error);
    // An expectation rather than an assertion, because GoogleTest's fatal assertions need a void
    // function. A failed open therefore still returns, with a null pointer.
    EXPECT_TRUE(backend) << error.toStdString();
    return std::shared_ptr<SqlBackend>(std::move(backend));
}

} // namespace tests::cloud
