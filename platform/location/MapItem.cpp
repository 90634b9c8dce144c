/*
 * Copies a gazetteer place into a map item, working out its address lines once.
 */
#include "platform/location/MapItem.h"

#include "platform/location/GazetteerPlace.h"

namespace platform::location {

MapItem MapItem::fromPlace(const GazetteerPlace& place)
{
    return {place.name, {place.coordinate, place.formattedAddressLines(), place.timeZone}};
}

} // namespace platform::location
