// What the store beneath the embedded server may do never reaches a caller
// as its own error codes.
#include "tests/platform/cloud/CloudDevice.h"
#include "tests/platform/cloud/CloudServer.h"

#include "platform/cloud/EmbeddedBackend.h"

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tests::cloud {
namespace {

using namespace platform::cloud;

const auto kPrivate = DatabaseScope::Private;

TEST(ServerSafetyTest, ABusyEmbeddedFileIsZoneBusyWithARetryAfter)
{
    EmbeddedCloudServer server;
    CloudDevice alice(server.open(QStringLiteral("alice"), QStringLiteral("mac")));
    ASSERT_FALSE(alice.createZone(QStringLiteral("Reminders")));

    // Given another process holding the file's write lock
    sqlite3* other = nullptr;
    // The lock must be taken on the very file the server uses, so its path comes from the
    // backend's own function. encodeName gives the bytes that the C interface of SQLite needs.
    const QByteArray path =
        QFile::encodeName(EmbeddedBackend::databasePath(server.directory(), CloudServer::containerIdentifier()));
    ASSERT_EQ(sqlite3_open(path.constData(), &other), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait until the first write and
    // block nobody. SQLite locks by connection, so a second one in this process stands in for
    // another process.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    auto busy = alice.save({reminderRecord(QStringLiteral("r1"), QStringLiteral("x"))});
    ASSERT_TRUE(busy.error);
    EXPECT_EQ(busy.error->code(), CloudErrorCode::ZoneBusy);
    // value_or(0) makes a missing delay fail just as a delay of zero does.
    EXPECT_GT(busy.error->retryAfterSeconds().value_or(0), 0);

    // Ending the transaction frees the lock, after which the same save has to succeed.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_FALSE(alice.save({reminderRecord(QStringLiteral("r1"), QStringLiteral("x"))}).error);
}

TEST(ServerSafetyTest, AFileThatIsNotAServerIsRefusedWhenOpened)
{
    EmbeddedCloudServer server;
    QFile file(EmbeddedBackend::databasePath(server.directory(), CloudServer::containerIdentifier()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file must have content: SQLite takes an empty file for a new database, while 4096 bytes
    // without its header are not a database.
    file.write(QByteArray(4096, 'x'));
    file.close();
    QString error;
    EXPECT_FALSE(EmbeddedBackend::open(server.directory(),
                                       SqlBackend::Configuration{CloudServer::containerIdentifier(),
                                                                 {QStringLiteral("alice"), QStringLiteral("mac"), {}}},
                                       &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace tests::cloud
