#pragma once

#include "platform/location/Coordinate.h"

#include <QString>

namespace platform::location {

// A point of interest the map marks: where and what.
struct Annotation {
    Coordinate coordinate;
    QString title;
    bool operator==(const Annotation&) const = default;
};

} // namespace platform::location
