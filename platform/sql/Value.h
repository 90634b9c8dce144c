#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>

namespace platform::sql {

// A value bound to or read from a statement. Null is its own alternative, so
// an absent string or blob never turns into an empty one.
using Null = std::monostate;
using Value = std::variant<Null, std::int64_t, double, QString, QByteArray>;

} // namespace platform::sql
