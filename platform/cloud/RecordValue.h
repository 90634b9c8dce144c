#pragma once

#include "platform/cloud/Date.h"

#include <QString>

#include <cstdint>
#include <variant>
#include <vector>

namespace platform::cloud {

// The kinds of value a record holds under a key: a string, a 64-bit
// integer, a double, a date, or a list of integers. There is no "nil"
// alternative: an absent key is the absence of a value.
using RecordValue = std::variant<QString, std::int64_t, double, Date, std::vector<std::int64_t>>;

} // namespace platform::cloud
