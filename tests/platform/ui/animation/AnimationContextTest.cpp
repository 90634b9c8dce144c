/*
 * Drives animation groups by hand and checks what a value shows on the way and when each group
 * reports its end. A test sets a value inside a group, advances the manual clock, and then drains
 * the main queue, because completions are queued and not called directly. A value asks the current
 * context whether changes animate; if so it registers a step function with the shared animator,
 * otherwise it takes the new value at once. The animator, the context and the queue are shared, so
 * leftovers from one test could reach the next.
 */
#include "platform/ui/animation/AnimationContext.h"

#include "platform/ui/animation/Animator.h"
#include "platform/ui/animation/ManualAnimationDriver.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ManualAnimationScope.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::ui::AnimationContext;
using platform::ui::Animator;
using platform::ui::TimingCurve;

// Together with the target's address this names an animation, so setting the same value again
// replaces the running one.
constexpr int kProperty = 1;
constexpr double kTolerance = 1.0e-6;

// A value animated the way the views animate theirs: the model changes at
// once, the presentation through the animator's steps.
struct AnimatedValue {
    double model = 0;
    double presented = 0;
    // The raw progress of each step, kept so that a test can check that the last one was exactly
    // 1.
    std::vector<double> steps;

    void set(double value)
    {
        model = value;
        // Starts from what is shown, not from the model, which already holds the previous target.
        // A value interrupted at 50 on its way to 100 goes on from 50 without a jump.
        const double from = presented;
        if (AnimationContext::animatesChanges()) {
            // The step keeps a pointer to this value, so the value must outlive its animation or
            // be cancelled before it goes.
            Animator::shared().animate(this, kProperty, [this, from, value](double progress) {
                steps.push_back(progress);
                // At the end the target is assigned and not computed, so no rounding is left and
                // tests can compare exactly.
                presented = progress >= 1 ? value : from + (value - from) * progress;
            });
        } else {
            // A running animation has to end first, or its next step would overwrite the value set
            // here.
            Animator::shared().cancel(this, kProperty);
            presented = value;
        }
    }
};

class AnimationContextTest : public ::testing::Test {
protected:
    // Completions still queued would count into a later test's fixture.
    ~AnimationContextTest() override { tests::drainMainQueue(); }

    // Runs a group of the duration and curve in which the value changes; counts completions.
    void runGroup(AnimatedValue& value, double target, double duration, TimingCurve curve = TimingCurve::Linear)
    {
        AnimationContext::runAnimationGroup(
            [&](AnimationContext& context) {
                // The duration comes before the change, because set() asks at that moment whether
                // changes animate.
                context.setDuration(duration);
                context.setTimingCurve(curve);
                value.set(target);
            },
            [this] { ++completions; });
    }

    tests::ManualAnimationScope animation;
    int completions = 0;
};

TEST_F(AnimationContextTest, CompletionRunsOnceLaterEvenWhenNothingAnimates)
{
    struct Case {
        const char* name;
        double duration;
        bool changes;
    };
    const Case cases[] = {
        {"duration 0", 0, true}, {"nothing changed", 0.2, false}, {"no changes at duration 0", 0, false}};
    for (const Case& c : cases) {
        completions = 0;
        AnimatedValue value;
        AnimationContext::runAnimationGroup(
            [&](AnimationContext& context) {
                context.setDuration(c.duration);
                if (c.changes) {
                    value.set(30);
                }
            },
            [this] { ++completions; });
        // Still 0 right after the group returns: even with nothing to wait for, the completion
        // arrives through the queue. The second drain below shows that it is not delivered twice.
        EXPECT_EQ(completions, 0) << c.name;
        if (c.changes) {
            EXPECT_EQ(value.presented, 30) << c.name;
        }
        tests::drainMainQueue();
        EXPECT_EQ(completions, 1) << c.name;
        tests::drainMainQueue();
        EXPECT_EQ(completions, 1) << c.name;
    }
}

TEST_F(AnimationContextTest, PresentationFollowsTheCurveAndTheGroupEndsWithIt)
{
    AnimatedValue value;
    // Only the shown value is set, so the animation runs from 40 to 30.
    value.presented = 40;
    runGroup(value, 30, 0.2, TimingCurve::EaseOut);
    EXPECT_EQ(value.model, 30);
    EXPECT_EQ(value.presented, 40);
    EXPECT_TRUE(animation.driver().isRunning());

    animation.advance(100);
    // 100 ms is half of the 0.2 s, so the value has covered 10 times the curve's progress at 0.5.
    EXPECT_NEAR(value.presented, 40 - 10 * platform::ui::progressAt(TimingCurve::EaseOut, 0.5), kTolerance);
    tests::drainMainQueue();
    EXPECT_EQ(completions, 0);

    // 250 ms in total overshoots the 200 ms, yet the last step must be exactly 1 and the driver
    // must stop.
    animation.advance(150);
    EXPECT_EQ(value.presented, 30);
    EXPECT_EQ(value.steps.back(), 1);
    EXPECT_FALSE(animation.driver().isRunning());
    EXPECT_EQ(completions, 0);
    tests::drainMainQueue();
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimationContextTest, ANewAnimationStartsWhereTheOldOneStoodAndEndsItsGroup)
{
    AnimatedValue value;
    runGroup(value, 100, 0.2);
    animation.advance(100);
    ASSERT_NEAR(value.presented, 50, kTolerance);

    int secondCompletions = 0;
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(0.1);
            context.setTimingCurve(TimingCurve::Linear);
            value.set(0);
        },
        [&] { ++secondCompletions; });
    // The second group took over the value, so the first has nothing left to wait for and
    // completes, though it only got halfway.
    tests::drainMainQueue();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(secondCompletions, 0);

    animation.advance(50);
    // The new run goes from 50 to 0 in 100 ms, so 50 ms leave 25.
    EXPECT_NEAR(value.presented, 25, kTolerance);
    animation.advance(50);
    EXPECT_EQ(value.presented, 0);
    tests::drainMainQueue();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(secondCompletions, 1);
}

TEST_F(AnimationContextTest, AnOuterGroupWaitsForItsNestedGroups)
{
    AnimatedValue outer;
    AnimatedValue inner;
    int innerCompletions = 0;
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(0.1);
            outer.set(1);
            AnimationContext::runAnimationGroup(
                [&](AnimationContext& nested) {
                    EXPECT_EQ(AnimationContext::current(), &nested);
                    nested.setDuration(0.3);
                    inner.set(1);
                },
                [&] { ++innerCompletions; });
            EXPECT_EQ(AnimationContext::current(), &context);
        },
        [this] { ++completions; });
    EXPECT_EQ(AnimationContext::current(), nullptr);

    // At 150 ms the outer value (100 ms) is done but the nested one (300 ms) is not, so the outer
    // completion must hold back. The next 150 ms finish both.
    animation.advance(150);
    tests::drainMainQueue();
    EXPECT_EQ(outer.presented, 1);
    EXPECT_EQ(completions, 0);

    animation.advance(150);
    tests::drainMainQueue();
    EXPECT_EQ(innerCompletions, 1);
    EXPECT_EQ(completions, 1);
}

TEST_F(AnimationContextTest, ChangesOutsideAGroupEndTheAnimationAndApplyAtOnce)
{
    AnimatedValue value;
    runGroup(value, 100, 0.2);
    animation.advance(50);
    // No group is current here, so set() takes the cancelling branch, and that cancellation lets
    // the group complete.
    value.set(7);
    EXPECT_EQ(value.presented, 7);
    EXPECT_FALSE(animation.driver().isRunning());
    tests::drainMainQueue();
    EXPECT_EQ(completions, 1);

    // A target that goes ends its animations the same way.
    AnimatedValue other;
    runGroup(other, 5, 0.2);
    // Time is not advanced at all: cancelling alone must release the group.
    Animator::shared().cancelAll(&other);
    tests::drainMainQueue();
    EXPECT_EQ(completions, 2);
}

} // namespace
