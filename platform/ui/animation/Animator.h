#pragma once

#include "platform/ui/animation/TimingCurve.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

class AnimationDriver;
class AnimationGroup;

// Runs the presentation side of animations. An animation moves one property
// of a target, over the duration and curve of the group it was started in,
// by calling its step with the eased progress on every frame of the driver,
// the last time with exactly 1. Main thread only.
class Animator {
public:
    // Applies a presentation value at a progress from 0 to 1. A step must not
    // start or end animations.
    using Step = std::function<void(double progress)>;

    static Animator& shared();

    // Installs the source of frames; null installs the timer driver of the
    // running application. Running animations go on with the new driver.
    void setDriver(std::unique_ptr<AnimationDriver> driver);
    AnimationDriver& driver() const { return *_driver; }

    // Starts the property's animation in the current group, ending any
    // animation of the same property first. Outside a group of positive
    // duration (AnimationContext::animatesChanges) it does nothing.
    void animate(const void* target, int property, Step step);
    // Ends the property's animation, if any, without another step.
    void cancel(const void* target, int property);
    // Ends every animation of the target; owners call it when they go.
    void cancelAll(const void* target);
    bool isAnimating(const void* target, int property) const;
    bool isRunning() const { return !_animations.empty(); }

    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

private:
    struct Animation {
        const void* target;
        int property;
        std::int64_t startTime;
        double durationMilliseconds;
        TimingCurve curve;
        Step step;
        std::shared_ptr<AnimationGroup> group;
    };

    Animator();

    void frame();
    void end(std::vector<Animation>::iterator animation);
    void updateDriver();

    std::unique_ptr<AnimationDriver> _driver;
    std::vector<Animation> _animations;
};

} // namespace platform::ui
