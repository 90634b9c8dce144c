/*
 * Builds filter trees and writes them out as SQL text with bound values. The factory functions
 * each make one node, which is not changed afterwards, so copies of a predicate can share it.
 * toSql walks the tree from the top and appends to the caller's text and bindings as it goes.
 */
#include "platform/sql/Predicate.h"

namespace platform::sql {

// Comparison nodes use key, comparison and value; the other kinds use children, of which Not has
// exactly one.
struct Predicate::Node {
    enum class Kind { Comparison, All, Any, Not };
    Kind kind = Kind::Comparison;
    QString key;
    Comparison comparison = Comparison::Equal;
    Value value;
    std::vector<Predicate> children;
};

namespace {

QString operatorText(Predicate::Comparison comparison)
{
    switch (comparison) {
    case Predicate::Comparison::Equal:
        // IS and IS NOT give true or false for NULL as well: in a row without a value, "= 5" would
        // be unknown, while IS 5 is false and IS NOT 5 is true.
        return QStringLiteral("IS");
    case Predicate::Comparison::NotEqual:
        return QStringLiteral("IS NOT");
    case Predicate::Comparison::Less:
        return QStringLiteral("<");
    case Predicate::Comparison::LessOrEqual:
        return QStringLiteral("<=");
    case Predicate::Comparison::Greater:
        return QStringLiteral(">");
    case Predicate::Comparison::GreaterOrEqual:
        return QStringLiteral(">=");
    }
    return {};
}

} // namespace

Predicate::Predicate(std::shared_ptr<const Node> node) : _node(std::move(node)) {}

Predicate Predicate::compare(const QString& key, Comparison comparison, Value value)
{
    auto node = std::make_shared<Node>();
    node->key = key;
    node->comparison = comparison;
    node->value = std::move(value);
    return Predicate(std::move(node));
}

Predicate Predicate::allOf(std::vector<Predicate> predicates)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::All;
    node->children = std::move(predicates);
    return Predicate(std::move(node));
}

Predicate Predicate::anyOf(std::vector<Predicate> predicates)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Any;
    node->children = std::move(predicates);
    return Predicate(std::move(node));
}

Predicate Predicate::negation(Predicate predicate)
{
    auto node = std::make_shared<Node>();
    node->kind = Node::Kind::Not;
    node->children.push_back(std::move(predicate));
    return Predicate(std::move(node));
}

// Text and bindings are appended, not replaced, and both pointers must be set; error may be null.
// After false they may hold a partial result, to be thrown away.
bool Predicate::toSql(const std::set<QString>& keys, QString* sql, std::vector<Value>* bindings, QString* error) const
{
    switch (_node->kind) {
    case Node::Kind::Comparison: {
        // Checked before the key enters the text, where it is quoted but not escaped. The names in
        // keys must therefore be plain ones.
        if (!keys.contains(_node->key)) {
            if (error) {
                *error = QStringLiteral("Unknown attribute '%1'").arg(_node->key);
            }
            return false;
        }
        const QString column = QLatin1Char('"') + _node->key + QLatin1Char('"');
        if (std::holds_alternative<Null>(_node->value)) {
            // NULL is written as a literal without a placeholder, so nothing is bound. An ordering
            // against it becomes the constant 0, which NOT turns into true.
            const bool ordering = _node->comparison != Comparison::Equal && _node->comparison != Comparison::NotEqual;
            *sql += ordering ? QStringLiteral("0")
                             : column + QLatin1Char(' ') + operatorText(_node->comparison) + QStringLiteral(" NULL");
            return true;
        }
        // For age < 30 and a row without an age, the test is 0 AND NULL, which is 0, so NOT gives
        // 1 and the row matches.
        const bool ordering = _node->comparison != Comparison::Equal && _node->comparison != Comparison::NotEqual;
        // Ordering comparisons spell out "not nil" so that they are plainly
        // false for nil, also under NOT, instead of SQL's unknown.
        const QString comparison = column + QLatin1Char(' ') + operatorText(_node->comparison) + QStringLiteral(" ?");
        *sql += ordering ? QStringLiteral("(%1 IS NOT NULL AND %2)").arg(column, comparison) : comparison;
        // Added together with its "?", so the bindings follow the order of the placeholders.
        bindings->push_back(_node->value);
        return true;
    }
    case Node::Kind::All:
    case Node::Kind::Any: {
        // An empty AND holds for each row and an empty OR for none.
        if (_node->children.empty()) {
            *sql += _node->kind == Node::Kind::All ? QStringLiteral("1") : QStringLiteral("0");
            return true;
        }
        // The parentheses keep nested groups apart, as AND binds tighter than OR: a = 1 and (b is
        // nil or c = 2) gives ("a" IS ? AND ("b" IS NULL OR "c" IS ?)), with bindings 1 and 2.
        const QString joiner = _node->kind == Node::Kind::All ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
        *sql += QLatin1Char('(');
        for (size_t index = 0; index < _node->children.size(); ++index) {
            if (index > 0) {
                *sql += joiner;
            }
            if (!_node->children[index].toSql(keys, sql, bindings, error)) {
                return false;
            }
        }
        *sql += QLatin1Char(')');
        return true;
    }
    case Node::Kind::Not:
        *sql += QStringLiteral("NOT (");
        if (!_node->children.front().toSql(keys, sql, bindings, error)) {
            return false;
        }
        *sql += QLatin1Char(')');
        return true;
    }
    return false;
}

} // namespace platform::sql
