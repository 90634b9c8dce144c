/*
 * Converts between coordinates, map points and ground metres, and fits map rectangles to a view.
 * Coordinates become fractions of the world from 0 to 1, then are multiplied by worldSize; the way
 * back undoes the same steps.
 */
#include "platform/location/MapProjection.h"

#include <QSizeF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::location {

namespace {

constexpr double kEarthRadius = 6378137.0;
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
constexpr double kFullCircle = 360;
constexpr double kHalfCircle = 180;

} // namespace

QPointF MapProjection::mapPointForCoordinate(const Coordinate& coordinate)
{
    const double latitude = std::clamp(coordinate.latitude, -maximumLatitude, maximumLatitude) / kDegreesPerRadian;
    const double x = (coordinate.longitude + kHalfCircle) / kFullCircle;
    // The equator gives log(tan(pi/4)) = 0 and so y = 0.5, the middle; northern latitudes give a
    // smaller y. The clamp above keeps the poles from running to infinity.
    const double y = 0.5 - std::log(std::tan(std::numbers::pi / 4 + latitude / 2)) / (2 * std::numbers::pi);
    return {x * worldSize, y * worldSize};
}

Coordinate MapProjection::coordinateForMapPoint(const QPointF& point)
{
    const double x = point.x() / worldSize;
    const double y = point.y() / worldSize;
    const double latitude = 2 * std::atan(std::exp((0.5 - y) * 2 * std::numbers::pi)) - std::numbers::pi / 2;
    return {latitude * kDegreesPerRadian, x * kFullCircle - kHalfCircle};
}

double MapProjection::metersPerMapPointAtLatitude(double latitude)
{
    const double clamped = std::clamp(latitude, -maximumLatitude, maximumLatitude) / kDegreesPerRadian;
    // About 0.149 metres at the equator and half that at 60 degrees, where the cosine is 0.5.
    return 2 * std::numbers::pi * kEarthRadius * std::cos(clamped) / worldSize;
}

QRectF MapProjection::boundingMapRectForCircle(const Coordinate& center, double radiusInMeters)
{
    const QPointF middle = mapPointForCoordinate(center);
    // A negative radius counts as zero. The scale at the centre's latitude is used for the whole
    // circle.
    const double half = std::max(0.0, radiusInMeters) / metersPerMapPointAtLatitude(center.latitude);
    return {middle.x() - half, middle.y() - half, 2 * half, 2 * half};
}

QRectF MapProjection::mapRectThatFits(const QRectF& mapRect, const QSizeF& viewport, double padding)
{
    const double innerWidth = viewport.width() - 2 * padding;
    const double innerHeight = viewport.height() - 2 * padding;
    if (innerWidth <= 0 || innerHeight <= 0 || mapRect.isEmpty()) {
        return mapRect;
    }
    // Map points per view point: the larger of the two, so that the rectangle fits both ways.
    const double scale = std::max(mapRect.width() / innerWidth, mapRect.height() / innerHeight);
    // A 1000 by 500 rectangle in a 400 by 300 view with padding 50 has 300 by 200 to fill: the
    // scale is 1000 / 300 = 3.33, and about 1333 by 1000 map points are shown.
    const QSizeF shown(viewport.width() * scale, viewport.height() * scale);
    const QPointF middle = mapRect.center();
    return {middle.x() - shown.width() / 2, middle.y() - shown.height() / 2, shown.width(), shown.height()};
}

} // namespace platform::location
