#pragma once

#include "platform/location/Coordinate.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform::location {

// A populated place of the gazetteer.
struct GazetteerPlace {
    QString name;
    // The first-level division (state, region, province); may be empty.
    QString adminArea;
    QString country;
    // ISO 3166-1 alpha-2.
    QString countryCode;
    Coordinate coordinate;
    std::uint32_t population = 0;
    // An IANA zone name; may be empty.
    QString timeZone;

    // The address under the name: the admin area (unless it only repeats
    // the name, or is empty) and the country.
    QStringList formattedAddressLines() const;
};

} // namespace platform::location
