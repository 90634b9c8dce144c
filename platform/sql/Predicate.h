#pragma once

#include "platform/sql/Value.h"

#include <QString>

#include <memory>
#include <set>
#include <vector>

namespace platform::sql {

// A filter over the attributes of one entity: comparisons of an attribute
// with a value or with nil, joined by AND, OR and NOT. It becomes a WHERE
// clause whose values are all bound parameters and whose attribute names
// must belong to the entity. Comparisons follow object-predicate rules:
// "== nil" and "!= nil" test presence, "!=" against a value holds for nil,
// and ordering comparisons never hold for nil.
class Predicate {
public:
    enum class Comparison { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual };

    static Predicate compare(const QString& key, Comparison comparison, Value value);
    static Predicate equal(const QString& key, Value value) { return compare(key, Comparison::Equal, std::move(value)); }
    static Predicate notEqual(const QString& key, Value value)
    {
        return compare(key, Comparison::NotEqual, std::move(value));
    }
    static Predicate isNil(const QString& key) { return equal(key, Null{}); }
    static Predicate isNotNil(const QString& key) { return notEqual(key, Null{}); }
    static Predicate allOf(std::vector<Predicate> predicates);
    static Predicate anyOf(std::vector<Predicate> predicates);
    static Predicate negation(Predicate predicate);

    // The WHERE clause text (without "WHERE") and its bindings in order, or
    // false with the reason when an attribute is not one of keys.
    bool toSql(const std::set<QString>& keys, QString* sql, std::vector<Value>* bindings, QString* error) const;

private:
    struct Node;
    explicit Predicate(std::shared_ptr<const Node> node);

    std::shared_ptr<const Node> _node;
};

// An ordering by one attribute.
struct SortDescriptor {
    QString key;
    bool ascending = true;
};

} // namespace platform::sql
