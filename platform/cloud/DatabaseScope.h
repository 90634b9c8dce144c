#pragma once

#include <cstdint>

namespace platform::cloud {

// Which of an account's databases: its own records, or those others share with it.
enum class DatabaseScope : std::int64_t { Private = 2, Shared = 3 };

} // namespace platform::cloud
