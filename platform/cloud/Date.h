#pragma once

#include <compare>
#include <cstdint>

namespace platform::cloud {

// An instant as the cloud stores it: milliseconds since the Unix epoch in
// UTC, the precision the store and the records use, so a date survives a
// round trip through the cloud unchanged.
class Date {
public:
    constexpr explicit Date(std::int64_t milliseconds)
        : _milliseconds(milliseconds)
    {
    }

    constexpr std::int64_t milliseconds() const { return _milliseconds; }
    constexpr auto operator<=>(const Date&) const = default;

private:
    std::int64_t _milliseconds;
};

} // namespace platform::cloud
