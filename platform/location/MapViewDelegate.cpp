/*
 * Answers null for delegates that do not override the pin request.
 */
#include "platform/location/MapViewDelegate.h"

namespace platform::location {

PinAnnotationView* MapViewDelegate::viewForAnnotation(MapView&, const Annotation&)
{
    return nullptr;
}

} // namespace platform::location
