/*
 * Keeps the list of running animations and moves each one on with every driver frame. animate()
 * takes the timing from the current context and registers with its group; frame() steps the
 * entries, drops the finished ones and reports them to their groups, which may then post
 * completions. Each change of the list has to be followed by updateDriver(), so that the driver
 * runs only while there is something to move.
 */
#include "platform/ui/animation/Animator.h"

#include "platform/core/Clock.h"
#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/animation/AnimationGroup.h"
#include "platform/ui/animation/TimerAnimationDriver.h"

#include <algorithm>

namespace platform::ui {

namespace {

constexpr double kMillisecondsPerSecond = 1000;

} // namespace

Animator& Animator::shared()
{
    // Never destroyed: the driver's timer must not outlive the application object.
    static Animator* animator = new Animator;
    return *animator;
}

Animator::Animator()
    : _driver(std::make_unique<TimerAnimationDriver>())
{
}

void Animator::setDriver(std::unique_ptr<AnimationDriver> driver)
{
    // The old driver stops before it is destroyed; the new one starts only if animations are left
    // to run.
    _driver->stop();
    _driver = driver ? std::move(driver) : std::make_unique<TimerAnimationDriver>();
    updateDriver();
}

void Animator::animate(const void* target, int property, Step step)
{
    if (!AnimationContext::animatesChanges()) {
        return;
    }
    // Replacing an animation of the same group cannot finish that group here, as it is not closed
    // while its changes run.
    cancel(target, property);
    const AnimationContext& context = *AnimationContext::current();
    context.group()->begin();
    // The start is the group's, not the present moment, so its animations stay in step; 0.25 s is
    // stored as 250 ms.
    _animations.push_back(Animation{target, property, context.startTime(), context.duration() * kMillisecondsPerSecond,
                                    context.timingCurve(), std::move(step), context.group()});
    updateDriver();
}

void Animator::cancel(const void* target, int property)
{
    const auto found = std::find_if(_animations.begin(), _animations.end(), [&](const Animation& animation) {
        return animation.target == target && animation.property == property;
    });
    if (found != _animations.end()) {
        end(found);
        updateDriver();
    }
}

void Animator::cancelAll(const void* target)
{
    for (auto it = _animations.begin(); it != _animations.end();) {
        if (it->target == target) {
            // Erasing invalidates the iterator, so the position is kept as an index; the next
            // entry has then moved into it.
            const auto index = it - _animations.begin();
            end(it);
            it = _animations.begin() + index;
        } else {
            ++it;
        }
    }
    updateDriver();
}

bool Animator::isAnimating(const void* target, int property) const
{
    return std::any_of(_animations.begin(), _animations.end(), [&](const Animation& animation) {
        return animation.target == target && animation.property == property;
    });
}

void Animator::frame()
{
    const std::int64_t now = Clock::now();
    std::vector<std::shared_ptr<AnimationGroup>> ended;
    for (auto it = _animations.begin(); it != _animations.end();) {
        const double elapsed = static_cast<double>(now - it->startTime);
        // With a duration of 250 ms, 100 ms after the start gives 0.4, and a late frame at 300 ms
        // gives 1.2 and finishes.
        const double time = it->durationMilliseconds > 0 ? elapsed / it->durationMilliseconds : 1;
        const bool finished = time >= 1;
        // A step that started or cancelled an animation would change the vector under this loop's
        // iterator.
        it->step(finished ? 1 : progressAt(it->curve, time));
        if (finished) {
            ended.push_back(std::move(it->group));
            it = _animations.erase(it);
        } else {
            ++it;
        }
    }
    // Groups end once the list is consistent again: ending posts completions only.
    for (const auto& group : ended) {
        group->end();
    }
    updateDriver();
}

void Animator::end(std::vector<Animation>::iterator animation)
{
    // The group is taken out first because erasing destroys the entry that holds it.
    std::shared_ptr<AnimationGroup> group = std::move(animation->group);
    _animations.erase(animation);
    group->end();
}

void Animator::updateDriver()
{
    if (_animations.empty()) {
        if (_driver->isRunning()) {
            _driver->stop();
        }
    } else if (!_driver->isRunning()) {
        _driver->start([this] { frame(); });
    }
}

} // namespace platform::ui
