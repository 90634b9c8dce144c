#pragma once

namespace platform::location {

// A point on the Earth in degrees (WGS 84): latitude north positive,
// longitude east positive.
struct Coordinate {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const Coordinate&) const = default;

    // Whether both lie in their ranges (-90...90, -180...180) and are numbers.
    bool isValid() const;
    // The great-circle distance in metres, on a sphere of the Earth's mean radius.
    double distanceTo(const Coordinate& other) const;
};

// A region around a centre: its extent in degrees of latitude and longitude.
struct CoordinateRegion {
    Coordinate center;
    double latitudeDelta = 0;
    double longitudeDelta = 0;

    // The region that spans the distances (north to south, west to east, in
    // metres) around the centre.
    static CoordinateRegion withDistance(const Coordinate& center, double latitudinalMeters, double longitudinalMeters);
    bool contains(const Coordinate& coordinate) const;
};

} // namespace platform::location
