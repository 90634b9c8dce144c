// The PostgreSQL server keeps accounts apart by itself, whatever a client
// sends it; passwords stay out of sight; a lost connection is a network error.
#include "tests/platform/cloud/CloudDevice.h"
#include "tests/platform/cloud/PostgresCloudServer.h"

#include "platform/cloud/PostgresSession.h"
#include "platform/cloud/Share.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

namespace tests::cloud {
namespace {

using namespace platform::cloud;

const auto kPrivate = DatabaseScope::Private;

// Each test starts with Alice owning a Reminders zone that holds a share, its root and an unshared
// record, and with Bob owning nothing and having accepted nothing. Bob's role exists on the server
// because SetUp opens his account, which bobDirectly() relies on.
class PostgresSafetyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = PostgresCloudServer::start();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use the
        // server and both devices without checking them again.
        ASSERT_TRUE(server);
        alice = std::make_unique<CloudDevice>(server->open(QStringLiteral("alice"), QStringLiteral("mac")));
        bob = std::make_unique<CloudDevice>(server->open(QStringLiteral("bob"), QStringLiteral("mac")));
        // createZone gives back an error or nothing, so ASSERT_FALSE demands success; the saves
        // are tested the same way.
        ASSERT_FALSE(alice->createZone(QStringLiteral("Reminders")));
        auto root = reminderRecord(QStringLiteral("shared"), QStringLiteral("Shared"));
        auto share = std::make_shared<Share>(*root);
        // The share is open to the public for writing, the widest case: until Bob accepts it, his
        // direct queries must still find none of its rows.
        share->setPublicPermission(ParticipantPermission::ReadWrite);
        ASSERT_FALSE(
            alice->save({root, share, reminderRecord(QStringLiteral("secret"), QStringLiteral("Secret"))}).error);
    }

    // Bob's own connection to the server, as a client that ignores the layer.
    std::unique_ptr<PostgresSession> bobDirectly()
    {
        QString error;
        auto session = PostgresSession::open(server->server().connection(QStringLiteral("bob")), &error);
        // EXPECT and not ASSERT, because a fatal assertion cannot stand in a function that returns
        // a value. The caller has to test the pointer itself.
        EXPECT_TRUE(session) << error.toStdString();
        return session;
    }

    // Members are destroyed in reverse order, so declaring the server first lets both devices go
    // before the server they are connected to.
    std::unique_ptr<PostgresCloudServer> server;
    std::unique_ptr<CloudDevice> alice;
    std::unique_ptr<CloudDevice> bob;
};

TEST_F(PostgresSafetyTest, TheServerKeepsAnotherAccountsRowsFromAClientThatAsksDirectly)
{
    auto session = bobDirectly();
    ASSERT_TRUE(session);
    struct Case {
        const char* sql;
        // Nothing here means that the statement must succeed; the rows it returned are then what
        // shows whether it reached anything.
        std::optional<CloudErrorCode> code;
        std::size_t rows;
    };
    // Two kinds of refusal are expected. Reading, updating or deleting rows that Bob may not see
    // succeeds and touches nothing, and RETURNING makes that visible as 0 rows, even for the
    // UPDATE of participants that has no WHERE. Inserting rows under Alice's name, changing his
    // own account row and reading the password catalog fail with PermissionFailure instead.
    const Case cases[] = {
        {"SELECT name FROM records", std::nullopt, 0},
        {"SELECT name FROM shares", std::nullopt, 0},
        {"SELECT token FROM shares WHERE owner = 'alice'", std::nullopt, 0},
        {"SELECT account FROM participants", std::nullopt, 0},
        {"UPDATE records SET fields = '\\x00'::bytea WHERE owner = 'alice' RETURNING name", std::nullopt, 0},
        {"DELETE FROM zones WHERE owner = 'alice' RETURNING zone", std::nullopt, 0},
        {"UPDATE participants SET acceptance = 2 RETURNING account", std::nullopt, 0},
        {"INSERT INTO records VALUES ('alice', 'Reminders', 'forged', 'Reminder', '\\x00'::bytea, 1, 1, 'x', NULL, "
         "NULL, 0, 0)",
         CloudErrorCode::PermissionFailure, 0},
        {"INSERT INTO participants VALUES ('alice', 'Reminders', 'any', 'shared', 'bob', 4, 2, 3, 1, 'x')",
         CloudErrorCode::PermissionFailure, 0},
        {"UPDATE accounts SET given_name = 'Mallory' WHERE name = 'bob'", CloudErrorCode::PermissionFailure, 0},
        {"SELECT rolpassword FROM pg_authid", CloudErrorCode::PermissionFailure, 0},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.sql);
        std::vector<SqlRow> rows;
        auto error = session->run(QString::fromLatin1(testCase.sql), {}, &rows);
        // Comparing optionals covers both outcomes in one check: an unexpected error and a missing
        // one both differ from the expected value.
        EXPECT_EQ(error ? std::optional(error->code()) : std::nullopt, testCase.code)
            << (error ? error->description().toStdString() : std::string());
        EXPECT_EQ(rows.size(), testCase.rows);
    }
    // Alice's rows are all still there.
    EXPECT_TRUE(alice->fetchOne(kPrivate, RecordID(QStringLiteral("secret"), remindersZone())));
    // SetUp creates one zone and two are expected, so one of them is there without the test's
    // doing. A DELETE that got through would lower the count.
    EXPECT_EQ(alice->zones(kPrivate).size(), 2u);
}

TEST_F(PostgresSafetyTest, PasswordsStayInThePasswordFileAndReachTheServerOnlyAsVerifiers)
{
    const auto connection = server->server().connection(QStringLiteral("bob"));
    // This is a substring search, so any keyword or path with "password" in it would fail too. The
    // connection carries the secret's place separately, as passwordFile.
    EXPECT_FALSE(connection.connectionString().contains("password"));
    // The owner's read and write bits are masked out and nothing may remain: mode 0600 leaves no
    // bits, while 0640 would leave ReadGroup and fail. Qt reports the owner's and the current
    // user's rights apart, hence the four flags.
    EXPECT_EQ(QFileInfo(connection.passwordFile).permissions() &
                  ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFileDevice::Permissions());
    QString error;
    // connection() without an account gives a session that may read pg_authid, which Bob's role is
    // refused.
    auto administrator = PostgresSession::open(server->server().connection(), &error);
    ASSERT_TRUE(administrator) << error.toStdString();
    std::vector<SqlRow> rows;
    ASSERT_FALSE(
        administrator->run(QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = 'bob'"), {}, &rows));
    ASSERT_EQ(rows.size(), 1u);
    // PostgreSQL begins a stored SCRAM verifier with this prefix; a plain password or an MD5 hash
    // would not match. std::get throws if the column is not text, for example when the role has no
    // password.
    EXPECT_TRUE(std::get<QString>(rows[0][0]).startsWith(QStringLiteral("SCRAM-SHA-256$")));
}

// The connection is lost when the server ends its backend, or when the
// server stops (and starts again on its socket, its data kept).
TEST_F(PostgresSafetyTest, ALostConnectionIsANetworkErrorAndTheNextRequestConnectsAgain)
{
    QString error;
    // This session is not Alice's, so it survives the ending of her backend. It does not survive
    // the stop of the server, so the case that uses it has to come first.
    auto administrator = PostgresSession::open(server->server().connection(), &error);
    ASSERT_TRUE(administrator) << error.toStdString();
    struct Case {
        const char* loss;
        // Both functions return true on success: lose breaks Alice's connection, and restore makes
        // the server reachable again, which takes nothing when just her backend was ended.
        std::function<bool()> lose;
        std::function<bool()> restore;
    };
    const Case cases[] = {
        {"backend ended",
         [&] {
             return !administrator->run(
                 QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'alice'"), {});
         },
         [] { return true; }},
        {"server restarted", [&] { return server->server().stop(&error); },
         [&] { return server->server().restart(&error); }},
    };
    // Gives each case a record name of its own, r1 and then r2, so the second case does not save
    // over the record of the first.
    int saved = 0;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.loss);
        ASSERT_TRUE(test.lose()) << error.toStdString();
        const auto record = reminderRecord(QStringLiteral("r%1").arg(++saved), QStringLiteral("x"));
        // Alice's device is not told of the loss; this request is the first to meet it. It must
        // report the failure and not hide it behind a silent second try.
        auto lost = alice->save({record});
        ASSERT_TRUE(lost.error);
        EXPECT_EQ(lost.error->code(), CloudErrorCode::NetworkFailure) << lost.error->description().toStdString();
        ASSERT_TRUE(test.restore()) << error.toStdString();
        // The same device saves the same record with no call to reconnect in between. Success
        // shows that the failed request left neither the connection nor the record unusable.
        EXPECT_FALSE(alice->save({record}).error);
    }
}

} // namespace
} // namespace tests::cloud
