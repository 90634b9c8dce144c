#pragma once

// How much a constraint matters, on the platform's priority scale from 1 to
// 1000. A required constraint always holds; among the others, each priority
// is a level of its own: the solver satisfies a priority as well as it can
// before it looks at any lower one, so one constraint at 751 beats any number
// at 750, and any number at 751 yield to one at 752.
namespace platform::layout::Strength {

inline constexpr double required = 1000;
inline constexpr double defaultHigh = 750;
inline constexpr double windowSizeStayPut = 500;
inline constexpr double defaultLow = 250;
// The priority of the constraints that squeeze a view to its fitting size.
inline constexpr double fittingSizeCompression = 50;
inline constexpr double lowest = 1;

// The strength brought into the scale; what is not a number counts as lowest.
constexpr double clip(double strength)
{
    if (strength >= required) {
        return required;
    }
    return strength >= lowest ? strength : lowest;
}

} // namespace platform::layout::Strength
