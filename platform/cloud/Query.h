#pragma once

#include <QString>

namespace platform::cloud {

// Which records a query asks for: every record of a type. The predicate is
// the always-true one; the backends refuse any other.
struct Query {
    QString recordType;
    QString predicateFormat = truePredicate();

    static QString truePredicate() { return QStringLiteral("TRUEPREDICATE"); }
};

} // namespace platform::cloud
