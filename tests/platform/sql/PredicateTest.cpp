/*
 * Runs predicates as real SQL against a three-row SQLite table and compares the ids that come
 * back. Each predicate is turned into a WHERE text plus a list of values, which are bound
 * separately before the statement is stepped. The nulls in the table matter most, because SQL and
 * object comparisons disagree about them.
 */
#include "platform/sql/Connection.h"
#include "platform/sql/Predicate.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace platform::sql;

namespace {

// Rows: id, n (number or nil), s (text or nil).
//   1: n=1,   s="a"
//   2: n=5,   s=nil
//   3: n=nil, s="b"
class PredicateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        connection = Connection::open(_dir.filePath("p.sqlite"), &error);
        ASSERT_TRUE(connection);
        ASSERT_TRUE(connection->exec("CREATE TABLE t (id INTEGER PRIMARY KEY, n INTEGER, s TEXT);"
                                     "INSERT INTO t VALUES (1, 1, 'a'), (2, 5, NULL), (3, NULL, 'b');"));
    }

    // Converts the predicate with "n" and "s" as the permitted attributes, then collects the ids.
    // ORDER BY makes the result comparable with a plain list.
    std::vector<std::int64_t> matching(const Predicate& predicate)
    {
        QString where;
        std::vector<Value> bindings;
        QString error;
        EXPECT_TRUE(predicate.toSql({"n", "s"}, &where, &bindings, &error)) << error.toStdString();
        Statement statement = connection->prepare("SELECT id FROM t WHERE " + where + " ORDER BY id");
        for (size_t i = 0; i < bindings.size(); ++i) {
            // SQL parameters count from 1, so bindings[0] goes to parameter 1.
            statement.bind(static_cast<int>(i + 1), bindings[i]);
        }
        std::vector<std::int64_t> ids;
        while (statement.step() == Statement::StepResult::Row) {
            ids.push_back(statement.integer(0));
        }
        return ids;
    }

    // Declared before the connection and so destroyed after it: the database is closed before its
    // folder is removed.
    QTemporaryDir _dir;
    std::unique_ptr<Connection> connection;
};

using C = Predicate::Comparison;
using Ids = std::vector<std::int64_t>;

} // namespace

TEST_F(PredicateTest, ComparisonsFollowObjectRulesForNil)
{
    struct Case {
        const char* name;
        Predicate predicate;
        Ids expected;
    };
    // Plain SQL gives NULL for a comparison with NULL, and WHERE drops such a row. So "n != 1"
    // would find only row 2, yet row 3 is expected too; likewise NOT (n < 5) must turn the
    // unmatched row 3 into a match.
    const Case cases[] = {
        {"n == 1", Predicate::equal("n", std::int64_t{1}), {1}},
        {"n == nil", Predicate::isNil("n"), {3}},
        {"n != nil", Predicate::isNotNil("n"), {1, 2}},
        {"n != 1 holds for nil", Predicate::notEqual("n", std::int64_t{1}), {2, 3}},
        {"n < 5 never holds for nil", Predicate::compare("n", C::Less, std::int64_t{5}), {1}},
        {"NOT (n < 5) holds for nil", Predicate::negation(Predicate::compare("n", C::Less, std::int64_t{5})), {2, 3}},
        {"n >= nil holds for nothing", Predicate::compare("n", C::GreaterOrEqual, Null{}), {}},
        {"AND", Predicate::allOf({Predicate::isNotNil("s"), Predicate::isNotNil("n")}), {1}},
        {"OR", Predicate::anyOf({Predicate::isNil("s"), Predicate::equal("s", QString("b"))}), {2, 3}},
        {"empty AND", Predicate::allOf({}), {1, 2, 3}},
        {"empty OR", Predicate::anyOf({}), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matching(c.predicate), c.expected) << c.name;
    }
}

TEST_F(PredicateTest, UnknownAttributesAreRefusedAndValuesAreBound)
{
    QString where;
    std::vector<Value> bindings;
    QString error;
    // The attribute name would become part of the SQL text, where it cannot be bound, so a name
    // outside the list must make the conversion fail.
    EXPECT_FALSE(Predicate::equal("n\" OR 1=1 --", std::int64_t{1}).toSql({"n"}, &where, &bindings, &error));
    EXPECT_FALSE(error.isEmpty());

    // Pasted between quotes, this would read s = 'a' OR '1'='1' and match all three rows. Bound,
    // it is one string that no row holds.
    const QString hostile = "a' OR '1'='1";
    EXPECT_EQ(matching(Predicate::equal("s", hostile)), Ids{});
}
