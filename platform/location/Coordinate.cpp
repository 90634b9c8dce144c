/*
 * Spherical geometry for points and regions given in degrees: validity, great-circle distance, and
 * regions sized in metres. Distance and containment both take the longitude difference the short
 * way round, so they keep working across the 180 degree meridian.
 */
#include "platform/location/Coordinate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::location {

namespace {

constexpr double kEarthRadius = 6371008.8;
constexpr double kMaximumLatitude = 90;
constexpr double kMaximumLongitude = 180;
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
// Keeps the longitude extent finite next to the poles.
constexpr double kSmallestCosine = 1e-6;

double radians(double degrees)
{
    return degrees / kDegreesPerRadian;
}

// The signed difference of two longitudes, within -180...180.
double longitudeDifference(double from, double to)
{
    // fmod leaves a value between -360 and 360, and at most one turn then brings it into range:
    // from 170 to -170 gives -340, which becomes 20.
    double difference = std::fmod(to - from, 2 * kMaximumLongitude);
    if (difference > kMaximumLongitude) {
        difference -= 2 * kMaximumLongitude;
    } else if (difference < -kMaximumLongitude) {
        difference += 2 * kMaximumLongitude;
    }
    return difference;
}

} // namespace

bool Coordinate::isValid() const
{
    return std::isfinite(latitude) && std::isfinite(longitude) && std::abs(latitude) <= kMaximumLatitude &&
           std::abs(longitude) <= kMaximumLongitude;
}

double Coordinate::distanceTo(const Coordinate& other) const
{
    const double latitudeChange = radians(other.latitude - latitude);
    const double longitudeChange = radians(longitudeDifference(longitude, other.longitude));
    const double a = std::pow(std::sin(latitudeChange / 2), 2) + std::cos(radians(latitude)) *
                                                                     std::cos(radians(other.latitude)) *
                                                                     std::pow(std::sin(longitudeChange / 2), 2);
    // Rounding can lift the root slightly above 1 for nearly opposite points, where asin would
    // return NaN.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

CoordinateRegion CoordinateRegion::withDistance(const Coordinate& center, double latitudinalMeters,
                                                double longitudinalMeters)
{
    const double metresPerDegree = kEarthRadius / kDegreesPerRadian;
    // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees north, 111,195
    // metres each way gives about 1 degree of latitude but 2 of longitude.
    const double cosine = std::max(kSmallestCosine, std::cos(radians(center.latitude)));
    return {center, std::min(2 * kMaximumLatitude, latitudinalMeters / metresPerDegree),
            std::min(4 * kMaximumLongitude, longitudinalMeters / (metresPerDegree * cosine))};
}

bool CoordinateRegion::contains(const Coordinate& coordinate) const
{
    // Points on the edge count as inside. Only longitude wraps.
    return std::abs(coordinate.latitude - center.latitude) <= latitudeDelta / 2 &&
           std::abs(longitudeDifference(center.longitude, coordinate.longitude)) <= longitudeDelta / 2;
}

} // namespace platform::location
