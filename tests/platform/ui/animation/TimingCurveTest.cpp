/*
 * Compares the progress of four timing curves with an independently computed Bezier curve, then
 * checks the ends and the direction of travel. The reference takes control points and a time,
 * finds the curve parameter whose x equals that time, and returns y there.
 */
#include "platform/ui/animation/TimingCurve.h"

#include <gtest/gtest.h>

namespace {

using platform::ui::progressAt;
using platform::ui::TimingCurve;

constexpr double kTolerance = 1.0e-5;

struct ControlPoints {
    double x1, y1, x2, y2;
};

// The curve's value at a time, found by bisection on its parameter: a
// reference independent of the solver under test.
double reference(const ControlPoints& p, double time)
{
    // One coordinate of a cubic Bezier whose end points are fixed at 0 and 1, so the term of the
    // first end point vanishes and the last is t * t * t.
    const auto bezier = [](double t, double first, double second) {
        const double u = 1 - t;
        return 3 * u * u * t * first + 3 * u * t * t * second + t * t * t;
    };
    // Halving works because x never falls as the parameter grows while x1 and x2 lie within 0 and
    // 1. A hundred rounds go beyond the precision of a double.
    double low = 0;
    double high = 1;
    for (int i = 0; i < 100; ++i) {
        const double middle = (low + high) / 2;
        (bezier(middle, p.x1, p.x2) < time ? low : high) = middle;
    }
    return bezier((low + high) / 2, p.y1, p.y2);
}

TEST(TimingCurveTest, FollowsThePlatformsBezierCurves)
{
    const std::pair<TimingCurve, ControlPoints> curves[] = {{TimingCurve::Linear, {0, 0, 1, 1}},
                                                            {TimingCurve::EaseIn, {0.42, 0, 1, 1}},
                                                            {TimingCurve::EaseOut, {0, 0, 0.58, 1}},
                                                            {TimingCurve::EaseInOut, {0.42, 0, 0.58, 1}}};
    for (const auto& [curve, points] : curves) {
        // Twenty additions of 0.05 may land slightly above 1, so the limit leaves room for the
        // final step.
        for (double time = 0; time <= 1.0001; time += 0.05) {
            EXPECT_NEAR(progressAt(curve, time), reference(points, time), kTolerance)
                << "curve " << static_cast<int>(curve) << " at " << time;
        }
    }
    // The values the animations of the views are tested against.
    EXPECT_NEAR(progressAt(TimingCurve::EaseOut, 0.5), 0.684643, kTolerance);
    // Ease-in is ease-out turned around, so the two midpoints add up to 1: 0.315357 + 0.684643.
    EXPECT_NEAR(progressAt(TimingCurve::EaseIn, 0.5), 0.315357, kTolerance);
}

TEST(TimingCurveTest, StartsAtZeroEndsAtOneAndClampsOutside)
{
    for (const TimingCurve curve :
         {TimingCurve::Linear, TimingCurve::EaseIn, TimingCurve::EaseOut, TimingCurve::EaseInOut}) {
        // The ends are compared exactly, since an animation must start and finish on its values
        // and not merely near them.
        EXPECT_EQ(progressAt(curve, 0), 0);
        EXPECT_EQ(progressAt(curve, 1), 1);
        EXPECT_EQ(progressAt(curve, -0.5), 0);
        EXPECT_EQ(progressAt(curve, 2), 1);
        // Each sample becomes the floor for the next, so a curve that steps back anywhere on this
        // grid fails.
        double previous = 0;
        for (double time = 0.01; time < 1; time += 0.01) {
            const double progress = progressAt(curve, time);
            EXPECT_GE(progress, previous) << "curve " << static_cast<int>(curve) << " at " << time;
            previous = progress;
        }
    }
}

} // namespace
