#pragma once

#include "platform/calendar/TimeZone.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

// Dates as ISO 8601 texts of the shape "2020-01-31T09:15:40+01:00", in the
// proleptic Gregorian calendar whatever the user's calendar and locale are, so
// that texts exchanged with other programs read the same everywhere. Safe to
// call from any thread.
class Iso8601DateFormat {
public:
    // The instant of a text "yyyy-MM-ddTHH:mm:ss" followed by "Z" or an offset
    // "+HH:MM", "+HHMM" or "+HH" (or with "-"); nothing for any other text or
    // for fields out of range (month 13, 30 February, hour 24, an offset
    // beyond 18 hours).
    static std::optional<std::int64_t> parse(const QString& text);
    // The date to the second in the zone's offset at that date ("Z" for UTC
    // offsets of 0), seconds of the offset dropped; "" for dates outside the
    // years 0000 to 9999.
    static QString format(std::int64_t date, const TimeZone& zone = TimeZone::system());
};

} // namespace platform
