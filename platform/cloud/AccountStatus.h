#pragma once

#include <cstdint>

namespace platform::cloud {

// Whether this device may use the cloud: as the account check answers.
enum class AccountStatus : std::int64_t { CouldNotDetermine = 0, Available = 1, Restricted = 2, NoAccount = 3 };

} // namespace platform::cloud
