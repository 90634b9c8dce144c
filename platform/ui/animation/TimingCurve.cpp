#include "platform/ui/animation/TimingCurve.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

constexpr double kEaseInControl = 0.42;
constexpr double kEaseOutControl = 0.58;
// Newton steps nearly always land within the tolerance in a few iterations;
// bisection takes over where the slope is too flat for them.
constexpr int kNewtonIterations = 8;
constexpr int kBisectionIterations = 60;
constexpr double kTolerance = 1.0e-7;
constexpr double kFlatSlope = 1.0e-6;

// One coordinate of a cubic Bézier from 0 to 1 with the given inner control points.
double bezier(double t, double first, double second)
{
    const double u = 1 - t;
    return 3 * u * u * t * first + 3 * u * t * t * second + t * t * t;
}

double bezierSlope(double t, double first, double second)
{
    const double u = 1 - t;
    return 3 * u * u * first + 6 * u * t * (second - first) + 3 * t * t * (1 - second);
}

// The curve's parameter at which its x coordinate is x.
double parameterFor(double x, double x1, double x2)
{
    double t = x;
    for (int i = 0; i < kNewtonIterations; ++i) {
        const double error = bezier(t, x1, x2) - x;
        if (std::abs(error) < kTolerance) {
            return t;
        }
        const double slope = bezierSlope(t, x1, x2);
        if (std::abs(slope) < kFlatSlope) {
            break;
        }
        t -= error / slope;
    }
    double low = 0;
    double high = 1;
    t = x;
    for (int i = 0; i < kBisectionIterations; ++i) {
        const double value = bezier(t, x1, x2);
        if (std::abs(value - x) < kTolerance) {
            break;
        }
        (value < x ? low : high) = t;
        t = (low + high) / 2;
    }
    return t;
}

double cubic(double x, double x1, double y1, double x2, double y2)
{
    return bezier(parameterFor(x, x1, x2), y1, y2);
}

} // namespace

double progressAt(TimingCurve curve, double time)
{
    const double t = std::clamp(time, 0.0, 1.0);
    if (t == 0 || t == 1) {
        return t;
    }
    switch (curve) {
    case TimingCurve::EaseIn:
        return cubic(t, kEaseInControl, 0, 1, 1);
    case TimingCurve::EaseOut:
        return cubic(t, 0, 0, kEaseOutControl, 1);
    case TimingCurve::EaseInOut:
        return cubic(t, kEaseInControl, 0, kEaseOutControl, 1);
    case TimingCurve::Linear:
        break;
    }
    return t;
}

} // namespace platform::ui
