#pragma once

#include <QByteArray>

#include <cmath>

namespace tests {

// One NMEA sentence with its checksum, as a receiver sends it.
inline QByteArray nmeaSentence(const QByteArray& body)
{
    char checksum = 0;
    for (const char c : body) {
        checksum ^= c;
    }
    return '$' + body + '*' +
           QByteArray::number(static_cast<unsigned char>(checksum), 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// One fix at the coordinate: a GGA sentence (position, fix quality, HDOP) and
// an RMC sentence (position and date) of the same time of day.
inline QByteArray nmeaFix(double latitude, double longitude, const char* hdop = "1.0", const char* time = "101500.00")
{
    const auto degrees = [](double value, int width) {
        const double absolute = std::abs(value);
        const int whole = static_cast<int>(absolute);
        return QByteArray::number(whole).rightJustified(width, '0') +
               QByteArray::number((absolute - whole) * 60, 'f', 4).rightJustified(7, '0');
    };
    const QByteArray position =
        degrees(latitude, 2) + (latitude < 0 ? ",S," : ",N,") + degrees(longitude, 3) + (longitude < 0 ? ",W" : ",E");
    return nmeaSentence("GPGGA," + QByteArray(time) + ',' + position + ",1,08," + hdop + ",35.0,M,47.0,M,,") +
           nmeaSentence("GPRMC," + QByteArray(time) + ",A," + position + ",0.0,0.0,100326,,,A");
}

} // namespace tests
