#pragma once

#include "platform/ui/animation/TimingCurve.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform::ui {

class AnimationGroup;

// A group of animated changes. Inside runAnimationGroup the model values the
// view layer keeps (frames from the layout, alpha, translation, constraint
// constants) change at once, and their presentation moves from where it
// stands to them over the group's duration on its timing curve. Main thread only.
class AnimationContext {
public:
    static constexpr double defaultDuration = 0.25;

    using Changes = std::function<void(AnimationContext& context)>;
    using Completion = std::function<void()>;

    // Runs the changes in a new group nested in the current one, if any. The
    // completion runs once, on the main queue, when every animation started
    // in the group and in groups nested in it has finished or been replaced:
    // never before this call returns, even at duration 0 or when nothing changed.
    static void runAnimationGroup(const Changes& changes, Completion completion = {});

    // The innermost group whose changes are being made, or null outside any.
    static AnimationContext* current();
    // Whether a model change made now animates: within a group of positive duration.
    static bool animatesChanges();

    // Runs at the end of every group's changes while the group is still
    // current. The view layer lays out there what the changes left in need
    // of layout, so that the frames animate with them.
    static void setCommitHandler(std::function<void()> handler);

    // Seconds; changes made after a change of duration animate with the new one.
    double duration() const { return _duration; }
    void setDuration(double seconds);
    // Ease-in-out unless set.
    TimingCurve timingCurve() const { return _timingCurve; }
    void setTimingCurve(TimingCurve curve) { _timingCurve = curve; }

    // The clock's time when the group began, in milliseconds; its animations start there.
    std::int64_t startTime() const { return _startTime; }
    const std::shared_ptr<AnimationGroup>& group() const { return _group; }

    AnimationContext(const AnimationContext&) = delete;
    AnimationContext& operator=(const AnimationContext&) = delete;

private:
    explicit AnimationContext(std::shared_ptr<AnimationGroup> group);

    std::shared_ptr<AnimationGroup> _group;
    double _duration = defaultDuration;
    TimingCurve _timingCurve = TimingCurve::EaseInOut;
    std::int64_t _startTime;
};

} // namespace platform::ui
