#pragma once

#include <cstdint>

namespace platform::cloud {

// How a save meets the server's version of a record: only when the record
// was read from the latest version (its change tag matches), by writing the
// keys changed on the client over the server's values, or by replacing all.
enum class SavePolicy : std::int64_t { IfServerRecordUnchanged = 0, ChangedKeys = 1, AllKeys = 2 };

} // namespace platform::cloud
