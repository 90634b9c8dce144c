#pragma once

#include <compare>
#include <cstdint>

// An instant: milliseconds since the Unix epoch in UTC. Store, records, sync
// and comparisons all use this one precision.
class KTDate {
public:
    constexpr explicit KTDate(std::int64_t milliseconds)
        : _milliseconds(milliseconds)
    {
    }

    // Now, from the process clock (a manual one in tests).
    static KTDate now();

    constexpr std::int64_t milliseconds() const { return _milliseconds; }
    constexpr KTDate addingMilliseconds(std::int64_t delta) const { return KTDate(_milliseconds + delta); }

    constexpr auto operator<=>(const KTDate&) const = default;

private:
    std::int64_t _milliseconds;
};
