#pragma once

#include "platform/location/Coordinate.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace platform::location {

struct GazetteerPlace;

// Where a place is and its address.
struct Placemark {
    Coordinate coordinate;
    // The lines of the address below the name, as shown; empty when unknown.
    QStringList formattedAddressLines;
    // An IANA zone name; empty when unknown.
    QString timeZone;
};

// A place a search found or the user chose.
struct MapItem {
    std::optional<QString> name;
    Placemark placemark;

    static MapItem fromPlace(const GazetteerPlace& place);
};

} // namespace platform::location
