#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace platform {

// A time zone by its identifier. Values are immutable and safe to share
// between threads.
class TimeZone {
public:
    // The system's time zone as it stands at this call.
    static TimeZone system();
    static TimeZone utc();
    // The zone of an identifier such as "Europe/Berlin", or nothing when the
    // identifier is unknown.
    static std::optional<TimeZone> named(const QString& identifier);

    QString identifier() const;
    // The zone's offset from UTC at the date (milliseconds since the epoch),
    // daylight saving included.
    int secondsFromGMT(std::int64_t date) const;

    // The ICU zone behind the value, for the classes of this layer.
    struct Data;
    explicit TimeZone(std::shared_ptr<const Data> data);

private:
    std::shared_ptr<const Data> _data;
};

} // namespace platform
