/*
 * Checks that values pass through bound statements into SQLite and back without changing type or
 * content, and that failures show up in results. The fixture opens a fresh database with one table
 * for each test. Most tests go through a helper that inserts a value and reads the same row again.
 * The last test needs no table and tries to open paths that cannot be databases.
 */
#include "platform/sql/Connection.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace platform::sql;

namespace {

class StatementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        QString error;
        connection = Connection::open(_dir.filePath("test.sqlite"), &error);
        ASSERT_TRUE(connection) << error.toStdString();
        // Column v has no declared type, so SQLite applies no conversion and stores each value in
        // the type it was bound with.
        ASSERT_TRUE(connection->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v)"));
    }

    // Finds the new row by the connection's last insert id, so nothing else may insert between the
    // two statements. Every call leaves one more row in the table.
    Value roundTrip(const Value& value)
    {
        Statement insert = connection->prepare("INSERT INTO t (v) VALUES (?)");
        EXPECT_TRUE(insert.bind(1, value));
        EXPECT_TRUE(insert.execute());
        Statement select = connection->prepare("SELECT v FROM t WHERE id = ?");
        select.bind(1, connection->lastInsertRowId());
        EXPECT_EQ(select.step(), Statement::StepResult::Row);
        return select.value(0);
    }

    // Must stay ahead of the connection: members are destroyed in reverse, so the database closes
    // before the folder is deleted.
    QTemporaryDir _dir;
    std::unique_ptr<Connection> connection;
};

} // namespace

TEST_F(StatementTest, NullAndEmptyValuesStayApart)
{
    EXPECT_TRUE(std::holds_alternative<Null>(roundTrip(Null{})));
    EXPECT_TRUE(std::holds_alternative<Null>(roundTrip(Value(Null{}))));

    const Value emptyText = roundTrip(QString(""));
    ASSERT_TRUE(std::holds_alternative<QString>(emptyText));
    EXPECT_TRUE(std::get<QString>(emptyText).isEmpty());

    const Value nullQString = roundTrip(QString());
    EXPECT_TRUE(std::holds_alternative<QString>(nullQString)) << "a present string stays present even when null";

    const Value emptyBlob = roundTrip(QByteArray());
    ASSERT_TRUE(std::holds_alternative<QByteArray>(emptyBlob)) << "an empty blob must not become NULL";
    EXPECT_TRUE(std::get<QByteArray>(emptyBlob).isEmpty());
}

TEST_F(StatementTest, ValuesRoundTripExactly)
{
    // INT64_MAX has no exact double, so a detour through floating point would show here.
    EXPECT_EQ(std::get<std::int64_t>(roundTrip(std::int64_t{INT64_MAX})), INT64_MAX);
    EXPECT_EQ(std::get<double>(roundTrip(52.520008)), 52.520008);
    EXPECT_EQ(std::get<QString>(roundTrip(QString("Grüße \u202E ✓"))), QString("Grüße \u202E ✓"));
    // The length is given because the first byte is zero; without it the array would end there and
    // be empty.
    const QByteArray bytes("\x00\x01\xff", 3);
    EXPECT_EQ(std::get<QByteArray>(roundTrip(bytes)), bytes);
}

TEST_F(StatementTest, BoundTextCannotChangeTheStatement)
{
    const QString hostile = "x'); DROP TABLE t; --";
    EXPECT_EQ(std::get<QString>(roundTrip(hostile)), hostile);
    Statement count = connection->prepare("SELECT count(*) FROM t");
    ASSERT_EQ(count.step(), Statement::StepResult::Row);
    // One row from the round trip: the table still exists and the text ran nothing.
    EXPECT_EQ(count.integer(0), 1);
}

TEST_F(StatementTest, FailuresAreReportedNotHidden)
{
    // Preparing returns a statement even for a missing table; the failure shows in isValid() and
    // again when it is stepped.
    Statement bad = connection->prepare("SELECT * FROM missing");
    EXPECT_FALSE(bad.isValid());
    EXPECT_EQ(bad.step(), Statement::StepResult::Error);
    EXPECT_FALSE(connection->exec("INSERT INTO missing VALUES (1)"));
    EXPECT_TRUE(connection->errorMessage().contains("missing"));
}

TEST_F(StatementTest, RollbackDiscardsTheTransaction)
{
    ASSERT_TRUE(connection->begin());
    // The helper reads its row back inside the transaction, so the insert did happen before the
    // rollback removes it.
    roundTrip(std::int64_t{1});
    connection->rollback();
    Statement count = connection->prepare("SELECT count(*) FROM t");
    ASSERT_EQ(count.step(), Statement::StepResult::Row);
    EXPECT_EQ(count.integer(0), 0);
}

TEST(Connection, AFileThatIsNotADatabaseDoesNotOpen)
{
    QTemporaryDir dir;
    QFile file(dir.filePath("garbage.sqlite"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    // Closing flushes the buffered bytes, so the open below meets the full 4096 bytes and not an
    // empty file, which SQLite would accept as a new database.
    file.close();
    QString error;
    EXPECT_FALSE(Connection::open(file.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
    // SQLite can create a missing file but not the folders above it.
    EXPECT_FALSE(Connection::open(dir.filePath("no/such/folder/db.sqlite"), &error));
}
