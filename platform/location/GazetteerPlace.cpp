/*
 * Turns a place into address lines: Hamburg in Hamburg, Germany gives just "Germany", while Munich
 * in Bavaria, Germany gives both lines.
 */
#include "platform/location/GazetteerPlace.h"

namespace platform::location {

QStringList GazetteerPlace::formattedAddressLines() const
{
    QStringList lines;
    if (!adminArea.isEmpty() && adminArea != name) {
        lines.append(adminArea);
    }
    if (!country.isEmpty()) {
        lines.append(country);
    }
    return lines;
}

} // namespace platform::location
