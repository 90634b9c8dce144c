#pragma once

#include "platform/location/Coordinate.h"

#include <cstdint>
#include <optional>

namespace platform::location {

// One position fix.
struct Location {
    Coordinate coordinate;
    // The radius of uncertainty in metres, when the source tells it.
    std::optional<double> horizontalAccuracy;
    // Milliseconds since the Unix epoch (UTC).
    std::int64_t timestamp = 0;
};

} // namespace platform::location
