#pragma once

namespace platform::ui {

// The pace of an animation: how far its change has gone at a point of its duration.
enum class TimingCurve { Linear, EaseIn, EaseOut, EaseInOut };

// The fraction of the change made at a fraction of the duration, both from
// 0 to 1 (values outside are clamped), on the platform's cubic Bézier curves:
// ease-in (0.42, 0, 1, 1), ease-out (0, 0, 0.58, 1), ease-in-out (0.42, 0, 0.58, 1).
double progressAt(TimingCurve curve, double time);

} // namespace platform::ui
