/*
 * Checks the map projection and the distances on the ground against known figures. A coordinate
 * becomes a point on a square world and back again, a circle becomes a rectangle fitted to a view,
 * and distances confirm that the fitted rectangle still spans the right number of metres.
 */
#include "platform/location/Coordinate.h"
#include "platform/location/MapProjection.h"

#include <gtest/gtest.h>

#include <QSizeF>

namespace {

using platform::location::Coordinate;
using platform::location::CoordinateRegion;
using platform::location::MapProjection;

TEST(MapProjectionTest, CoordinatesRoundTripAndClampAtTheSquareWorldsEdge)
{
    for (const Coordinate coordinate :
         {Coordinate{0, 0}, Coordinate{48.85341, 2.3488}, Coordinate{-33.86, 151.21}, Coordinate{85, -179.9}}) {
        const Coordinate back = MapProjection::coordinateForMapPoint(MapProjection::mapPointForCoordinate(coordinate));
        EXPECT_NEAR(back.latitude, coordinate.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, coordinate.longitude, 1e-9);
    }
    EXPECT_EQ(MapProjection::mapPointForCoordinate({0, 0}),
              QPointF(MapProjection::worldSize / 2, MapProjection::worldSize / 2));
    // The vertical axis runs southward, so the north pole is at 0 and the south pole at worldSize.
    // Both are clamped to the edge, unlike latitude 85, which is still inside it and survives the
    // round trip above.
    EXPECT_NEAR(MapProjection::mapPointForCoordinate({90, -180}).y(), 0, 1e-6);
    EXPECT_NEAR(MapProjection::mapPointForCoordinate({-90, 180}).y(), MapProjection::worldSize, 1e-6);
}

// The picker frames a 500 m radius in a 300 × 240 map with 20 points of padding:
// the 200 points between the ring's top and bottom span the circle's 1,000 m.
TEST(MapProjectionTest, AFittedCircleFillsTheSpaceInsideThePadding)
{
    const Coordinate paris{48.85341, 2.3488};
    const QRectF circle = MapProjection::boundingMapRectForCircle(paris, 500);
    EXPECT_DOUBLE_EQ(circle.width(), circle.height());
    // Padding leaves 260 by 200 points, so the height limits the square circle. It fills 200 of
    // the 240 points, and the rectangle shown is 1.2 times as high as the circle's.
    const QRectF shown = MapProjection::mapRectThatFits(circle, QSizeF(300, 240), 20);
    EXPECT_NEAR(shown.width() / shown.height(), 300.0 / 240.0, 1e-9);
    EXPECT_EQ(shown.center(), circle.center());
    const double pointsPerMapPoint = 240 / shown.height();
    const Coordinate ringTop =
        MapProjection::coordinateForMapPoint(shown.topLeft() + QPointF(0, 20 / pointsPerMapPoint));
    const Coordinate ringBottom =
        MapProjection::coordinateForMapPoint(shown.topLeft() + QPointF(0, 220 / pointsPerMapPoint));
    // On the ground (a sphere of the mean radius, where the projection takes the equator's) within 0.2 %.
    EXPECT_NEAR(Coordinate(ringTop.latitude, paris.longitude).distanceTo({ringBottom.latitude, paris.longitude}), 1000,
                2);
}

TEST(CoordinateTest, DistancesAndRegions)
{
    EXPECT_NEAR(Coordinate(52.52437, 13.41053).distanceTo({48.85341, 2.3488}), 878000, 2000);
    // One degree along the equator, measured across the 180 degree meridian; the plain difference
    // of the longitudes would be 359 degrees.
    EXPECT_NEAR(Coordinate(0, 179.5).distanceTo({0, -179.5}), 111195, 100);
    // The distances are full spans, so the region reaches 5 km each way. The first point is about
    // 3 km north and 2 km east of the centre, the second nearly 11 km north.
    const CoordinateRegion region = CoordinateRegion::withDistance({48.85341, 2.3488}, 10000, 10000);
    EXPECT_TRUE(region.contains({48.88, 2.38}));
    EXPECT_FALSE(region.contains({48.95, 2.3488}));
    EXPECT_FALSE(Coordinate(95, 0).isValid());
    // NaN compares false with both bounds, so a check that only looks for values outside the range
    // would accept it.
    EXPECT_FALSE(Coordinate(std::nan(""), 0).isValid());
}

} // namespace
