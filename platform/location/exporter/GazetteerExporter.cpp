// Writes the application's gazetteer file from the cities that libgeonames
// carries (GeoNames' cities with 15,000 people or more). A build-time tool
// only: nothing of the application links it or the library.
//
// Usage: TarnGazetteerExporter OUTPUT

#include <geonames.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Five decimals of a degree are about one metre at the equator.
constexpr int kCoordinateDigits = 5;

// Holds its own copies of the strings, so a record outlives the library object it was read from.
struct City {
    std::string name;
    std::string state;
    std::string country;
    std::string countryCode;
    double latitude;
    double longitude;
    unsigned population;
    std::string timeZone;
};

// Tabs and line breaks would split the record.
std::string clean(const char* text)
{
    // Null becomes an empty field, which keeps the later columns in their places.
    std::string value = text ? text : "";
    std::replace_if(
        value.begin(), value.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return value;
}

std::string coordinate(double degrees)
{
    char buffer[32];
    // Fixed notation pads with zeros and uses no exponent: 2.3488 becomes "2.34880".
    std::snprintf(buffer, sizeof buffer, "%.*f", kCoordinateDigits, degrees);
    return buffer;
}

} // namespace

int main(int argc, char** argv)
{
    // Wrong usage exits with 2, failures of the work itself with 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    const int count = geonames_get_n_cities();
    // Checked before the output is opened, so an empty list leaves an existing file untouched.
    if (count <= 0) {
        std::fprintf(stderr, "gazetteer: libgeonames lists no cities\n");
        return 1;
    }
    std::vector<City> cities;
    cities.reserve(static_cast<std::size_t>(count));
    for (int index = 0; index < count; ++index) {
        GeonamesCity* city = geonames_get_city(index);
        if (!city) {
            continue;
        }
        cities.push_back({clean(geonames_city_get_name(city)), clean(geonames_city_get_state(city)),
                          clean(geonames_city_get_country(city)), clean(geonames_city_get_country_code(city)),
                          geonames_city_get_latitude(city), geonames_city_get_longitude(city),
                          geonames_city_get_population(city), clean(geonames_city_get_timezone(city))});
        // Freed only after every field has been copied out.
        geonames_city_free(city);
    }
    // Largest population first; the stable sort keeps the library's order among equals, so the
    // same data gives the same file.
    std::stable_sort(cities.begin(), cities.end(),
                     [](const City& a, const City& b) { return a.population > b.population; });

    // Binary mode keeps line ends as a bare "\n" on every platform. A failed open is not reported
    // here: it marks the stream as failed, the writes then do nothing, and the check after closing
    // catches it.
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << "# Places from GeoNames (https://www.geonames.org), licensed under CC BY 4.0.\n"
        << "# name, admin area, country, country code, latitude, longitude, population, time zone\n"
        << "TarnGazetteer\t1\n";
    for (const City& city : cities) {
        // The order of the fields must match the column list in the header written above.
        out << city.name << '\t' << city.state << '\t' << city.country << '\t' << city.countryCode << '\t'
            << coordinate(city.latitude) << '\t' << coordinate(city.longitude) << '\t' << city.population << '\t'
            << city.timeZone << '\n';
    }
    // Closing flushes the last buffered data, so it has to come before the check; left to the
    // destructor, a full disk at that point would go unnoticed.
    out.close();
    if (!out) {
        std::fprintf(stderr, "gazetteer: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
