#pragma once

#include "platform/location/Coordinate.h"

#include <QPointF>
#include <QRectF>

namespace platform::location {

// The spherical Web-Mercator projection of the map view. Map points run
// from (0, 0) at 180° W, 85.05° N to (worldSize, worldSize) at 180° E,
// 85.05° S, x to the east and y to the south. A map rectangle is a QRectF
// in map points.
class MapProjection {
public:
    MapProjection() = delete;

    // The width and height of the whole world in map points.
    static constexpr double worldSize = 268435456.0;
    // The latitude where the square world ends, north and south.
    static constexpr double maximumLatitude = 85.0511287798066;

    // Latitudes beyond the square world are clamped to its edge.
    static QPointF mapPointForCoordinate(const Coordinate& coordinate);
    static Coordinate coordinateForMapPoint(const QPointF& point);
    // How many metres of the ground a map point covers at the latitude, east
    // to west and north to south alike.
    static double metersPerMapPointAtLatitude(double latitude);

    // The square of map points that holds a circle of the radius (metres) around the centre.
    static QRectF boundingMapRectForCircle(const Coordinate& center, double radiusInMeters);
    // The rectangle of the same centre whose shape is that of the viewport,
    // inset by the padding on every side, and that holds the rectangle
    // there: the map rectangle a view of the viewport's size then shows.
    static QRectF mapRectThatFits(const QRectF& mapRect, const QSizeF& viewport, double padding);
};

} // namespace platform::location
