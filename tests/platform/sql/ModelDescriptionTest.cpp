/*
 * Loads model descriptions from JSON files in a temporary folder and uses them to bring SQLite
 * files up to date. The fixture writes the description and opens the store, always at the same two
 * paths, so a test can close a store and find its rows again. The tests cover a migration from
 * version 1 to 3, a store newer than the model, and descriptions that must not load. Refusals are
 * checked by a false result, mostly together with the error text.
 */
#include "platform/sql/ModelDescription.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

using namespace platform::sql;

namespace {

// No version is written out: the first test expects 3, which is the highest "since" among the
// attributes.
const char* kModel = R"({
  "name": "Test",
  "entities": [{
    "name": "Item",
    "indexes": [["key", "stamp"]],
    "attributes": [
      {"name": "key", "type": "string"},
      {"name": "stamp", "type": "date"},
      {"name": "extra", "type": "binary", "since": 2},
      {"name": "flag", "type": "boolean", "since": 3}
    ]
  }]
})";

class ModelDescriptionTest : public ::testing::Test {
protected:
    // The file is closed when the local QFile goes, so its bytes are on disk before the caller
    // loads the path. WriteOnly truncates, so a later call replaces the earlier description.
    QString write(const QByteArray& json)
    {
        QFile file(_dir.filePath("model.momd"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
        return file.fileName();
    }

    std::unique_ptr<Connection> open()
    {
        QString error;
        return Connection::open(_dir.filePath("store.sqlite"), &error);
    }

    QTemporaryDir _dir;
};

} // namespace

TEST_F(ModelDescriptionTest, MigratesAnOlderFileInPlaceKeepingItsRows)
{
    QString error;
    const auto model = ModelDescription::load(write(kModel), &error);
    ASSERT_TRUE(model) << error.toStdString();
    EXPECT_EQ(model->version(), 3);

    {
        // This connection lives only in the inner block, so the migration below works on a store
        // reopened from disk.
        auto connection = open();
        // The table is built as of version 1, before "extra" (2) and "flag" (3), which is why both
        // read as null after the migration.
        ASSERT_TRUE(connection->exec(model->createTableSql(*model->entity("Item"), 1)));
        ASSERT_TRUE(connection->setUserVersion(1));
        ASSERT_TRUE(connection->exec("INSERT INTO Item (key, stamp) VALUES ('a', 10), ('b', 20)"));
    }
    auto connection = open();
    ASSERT_TRUE(model->migrator().migrate(*connection, &error)) << error.toStdString();
    EXPECT_EQ(connection->userVersion(), 3);
    Statement rows = connection->prepare("SELECT key, stamp, extra, flag FROM Item ORDER BY key");
    ASSERT_EQ(rows.step(), Statement::StepResult::Row);
    EXPECT_EQ(rows.text(0), QString("a"));
    EXPECT_EQ(rows.integer(1), 10);
    EXPECT_TRUE(rows.isNull(2));
    EXPECT_TRUE(rows.isNull(3));
    ASSERT_EQ(rows.step(), Statement::StepResult::Row);
    EXPECT_EQ(rows.text(0), QString("b"));
    EXPECT_EQ(rows.step(), Statement::StepResult::Done);

    EXPECT_TRUE(model->migrator().migrate(*connection, &error)) << "migrating again changes nothing";
}

TEST_F(ModelDescriptionTest, AFileFromANewerModelIsRefused)
{
    QString error;
    const auto model = ModelDescription::load(write(kModel), &error);
    ASSERT_TRUE(model);
    auto connection = open();
    ASSERT_TRUE(connection->setUserVersion(9));
    EXPECT_FALSE(model->migrator().migrate(*connection, &error));
    EXPECT_TRUE(error.contains("newer"));
}

TEST_F(ModelDescriptionTest, InvalidDescriptionsAreRefused)
{
    // After the text that is no JSON come an empty entity list, a space in an entity name, a quote
    // in an attribute name, an unknown type, a duplicate attribute and an index on an undeclared
    // attribute.
    const QByteArray invalid[] = {
        "not json",
        R"({"entities": []})",
        R"({"entities": [{"name": "Bad Name", "attributes": []}]})",
        R"({"entities": [{"name": "T", "attributes": [{"name": "x\"; DROP", "type": "string"}]}]})",
        R"({"entities": [{"name": "T", "attributes": [{"name": "x", "type": "colour"}]}]})",
        R"({"entities": [{"name": "T", "attributes": [{"name": "x", "type": "string"}, {"name": "x", "type": "date"}]}]})",
        R"({"entities": [{"name": "T", "indexes": [["y"]], "attributes": [{"name": "x", "type": "string"}]}]})",
    };
    for (const QByteArray& json : invalid) {
        // A fresh string for each description, so an earlier message cannot satisfy the check
        // below.
        QString error;
        EXPECT_FALSE(ModelDescription::load(write(json), &error)) << json.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
    QString error;
    EXPECT_FALSE(ModelDescription::load(_dir.filePath("absent.momd"), &error));
}
