/*
 * Drives a view's animations with a hand-moved clock and checks how the model value and the
 * presented value part and meet again. The fixture centres one card in a window; a test changes it
 * in an animation group or through the animator, moves time on with advance(), then reads the
 * presented frame, the widget's geometry or its effect. Model values change at once, presented
 * ones as time passes. Completions arrive through the main queue, so a test has to drain it before
 * counting them.
 */
#include "platform/ui/view/View.h"

#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/view/LayerEffect.h"
#include "platform/ui/view/ViewAnimator.h"
#include "tests/platform/ui/view/TestView.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ManualAnimationScope.h"

#include <gtest/gtest.h>

namespace {

using platform::ui::AnimationContext;
using platform::ui::progressAt;
using platform::ui::TimingCurve;
using platform::ui::View;
using tests::TestView;

// Values part-way through an animation are compared within this tolerance; the values an animation
// ends on have to match exactly.
constexpr double kTolerance = 1.0e-6;
// The card rests 125 points down when centred, 50 high in a 300-point window.
constexpr double kCentredTop = 125;

class ViewAnimationTest : public ::testing::Test {
protected:
    // Lays the card out once before any group, so its top starts at (300 - 50) / 2 + 40 = 165. The
    // vertical centre constraint goes into the card's slot, where tests find it to change its
    // constant.
    ViewAnimationTest()
    {
        window.setFrame(QRectF(0, 0, 400, 300));
        card = new TestView;
        window.addSubview(*card);
        card->pinSize(QSizeF(100, 50));
        const auto centre = card->center(window);
        card->setCenterYConstraint(centre.centerY);
        card->centerYConstraint()->setConstant(40);
        window.layoutSubtreeIfNeeded();
    }
    // Completions still queued would count into a later test's fixture.
    ~ViewAnimationTest() override { tests::drainMainQueue(); }

    // A group of the duration on the curve with the changes; counts its completions.
    void runGroup(double duration, TimingCurve curve, const std::function<void()>& changes)
    {
        // Duration and curve are set before the changes, so that they are in force when the
        // changes are made. The completion writes through this, so the fixture has to live until
        // the queue is drained.
        AnimationContext::runAnimationGroup(
            [&](AnimationContext& context) {
                context.setDuration(duration);
                context.setTimingCurve(curve);
                changes();
            },
            [this] { ++completions; });
    }

    double presentedTop() const { return card->presentationFrame().y(); }

    // Declared before the window, so it is in place when the views are built and outlasts them:
    // members are destroyed in reverse order.
    tests::ManualAnimationScope animation;
    TestView window;
    TestView* card = nullptr;
    int completions = 0;
};

TEST_F(ViewAnimationTest, AStoredCentreConstantAnimatesWhileItsModelChangesAtOnce)
{
    struct Case {
        const char* name;
        double duration;
        bool laysOutInGroup;
    };
    // The second case leaves the layout to the group, whose frame must still be up to date when it
    // returns. With duration 0 nothing moves over time, yet the completion still waits for the
    // main queue.
    const Case cases[] = {
        {"laid out in the group", 0.2, true}, {"laid out at the group's end", 0.2, false}, {"duration 0", 0, true}};
    for (const Case& c : cases) {
        // The case before left the constant at 30. Set back outside a group, the card stands at
        // 165 again without any time passing.
        completions = 0;
        card->centerYConstraint()->setConstant(40);
        window.layoutSubtreeIfNeeded();
        ASSERT_EQ(presentedTop(), kCentredTop + 40) << c.name;

        runGroup(c.duration, TimingCurve::EaseOut, [&] {
            card->centerYConstraint()->setConstant(30);
            if (c.laysOutInGroup) {
                window.setNeedsLayout();
                window.layoutSubtreeIfNeeded();
            }
        });
        EXPECT_EQ(card->centerYConstraint()->constant(), 30) << c.name;
        EXPECT_EQ(card->frame().y(), kCentredTop + 30) << c.name;
        EXPECT_EQ(completions, 0) << c.name;

        if (c.duration > 0) {
            EXPECT_EQ(presentedTop(), kCentredTop + 40) << c.name;
            // Time advances in milliseconds while durations are in seconds, so this is half of
            // 0.2. The card travels from 165 to 155 and stands at 165 less 10 times the curve's
            // progress.
            animation.advance(100);
            const double midway = kCentredTop + 40 - 10 * progressAt(TimingCurve::EaseOut, 0.5);
            EXPECT_NEAR(presentedTop(), midway, kTolerance) << c.name;
            // Widgets sit on whole pixels, so the geometry is rounded while the presented frame
            // keeps its fraction.
            EXPECT_EQ(card->geometry().y(), qRound(midway)) << c.name;
            // Another pass of the window leaves the moving card where it is.
            window.setNeedsLayout();
            window.layoutSubtreeIfNeeded();
            EXPECT_NEAR(presentedTop(), midway, kTolerance) << c.name;
            tests::drainMainQueue();
            EXPECT_EQ(completions, 0) << c.name;
            animation.advance(100);
        }
        EXPECT_EQ(presentedTop(), kCentredTop + 30) << c.name;
        EXPECT_EQ(card->geometry().y(), kCentredTop + 30) << c.name;
        EXPECT_EQ(completions, 0) << c.name;
        tests::drainMainQueue();
        EXPECT_EQ(completions, 1) << c.name;
        animation.advance(100);
        tests::drainMainQueue();
        EXPECT_EQ(completions, 1) << c.name;
    }
}

TEST_F(ViewAnimationTest, ALaterGroupTakesOverFromWhereTheCardStands)
{
    runGroup(0.2, TimingCurve::Linear, [&] { card->centerYConstraint()->setConstant(0); });
    animation.advance(100);
    ASSERT_NEAR(presentedTop(), kCentredTop + 20, kTolerance);

    int laterCompletions = 0;
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(0.2);
            context.setTimingCurve(TimingCurve::Linear);
            card->centerYConstraint()->setConstant(40);
        },
        [&] { ++laterCompletions; });
    // The new group starts from the presented 145, not from the old target of 125. Being replaced
    // also ends the first group, so its completion comes although the card never got there.
    EXPECT_NEAR(presentedTop(), kCentredTop + 20, kTolerance);
    tests::drainMainQueue();
    EXPECT_EQ(completions, 1);

    animation.advance(100);
    EXPECT_NEAR(presentedTop(), kCentredTop + 30, kTolerance);
    animation.advance(100);
    EXPECT_EQ(presentedTop(), kCentredTop + 40);
    tests::drainMainQueue();
    EXPECT_EQ(laterCompletions, 1);
}

TEST_F(ViewAnimationTest, AlphaHoldsAnEffectOnlyWhileBelowOne)
{
    // No effect, or one of another type, counts as fully opaque.
    const auto opacity = [&]() -> double {
        auto* effect = qobject_cast<platform::ui::LayerEffect*>(card->graphicsEffect());
        return effect ? effect->opacity() : 1;
    };
    card->setAlpha(0.5);
    EXPECT_EQ(opacity(), 0.5);
    card->setAlpha(1);
    EXPECT_EQ(card->graphicsEffect(), nullptr);

    // Outside a group the animator animates over the default duration.
    card->animator().setAlpha(0);
    // The model is already 0 while the card is still presented opaque, so there is no effect yet.
    // Half after 125 ms and 0 after 250 ms pin the default duration to a quarter of a second.
    EXPECT_EQ(card->alpha(), 0);
    EXPECT_EQ(card->presentationAlpha(), 1);
    EXPECT_EQ(card->graphicsEffect(), nullptr);
    animation.advance(125);
    EXPECT_NEAR(card->presentationAlpha(), 0.5, kTolerance);
    EXPECT_NEAR(opacity(), 0.5, kTolerance);
    animation.advance(125);
    EXPECT_EQ(card->presentationAlpha(), 0);
    EXPECT_EQ(opacity(), 0);

    runGroup(0.2, TimingCurve::Linear, [&] { card->setAlpha(1); });
    animation.advance(100);
    EXPECT_NEAR(opacity(), 0.5, kTolerance);
    animation.advance(100);
    EXPECT_EQ(card->graphicsEffect(), nullptr);
    tests::drainMainQueue();
    EXPECT_EQ(completions, 1);
}

TEST_F(ViewAnimationTest, TranslationMovesOnlyThePresentationAndHiddenAndZChangeAtOnce)
{
    TestView& other = *new TestView;
    window.addSubview(other);
    other.setFrame(QRectF(10, 10, 50, 50));
    window.show();

    runGroup(0.2, TimingCurve::Linear, [&] {
        card->setTranslation(QPointF(-8, 0));
        other.setHidden(true);
        card->setZPosition(-1);
    });
    EXPECT_EQ(card->translation(), QPointF(-8, 0));
    EXPECT_FALSE(other.isVisible());
    EXPECT_EQ(window.subviews().front(), card);

    animation.advance(100);
    EXPECT_EQ(card->presentationTranslation(), QPointF(-4, 0));
    EXPECT_EQ(card->geometry().x(), 146);
    animation.advance(100);
    EXPECT_EQ(card->geometry().x(), 142);
    // Layout works on the model frame, x 150. The translation is added on top and has to survive
    // the pass: 150 - 8 = 142.
    window.setNeedsLayout();
    window.layoutSubtreeIfNeeded();
    EXPECT_EQ(card->frame().x(), 150);
    EXPECT_EQ(card->geometry().x(), 142);
}

TEST_F(ViewAnimationTest, AViewThatGoesMidwayEndsItsAnimations)
{
    runGroup(0.2, TimingCurve::Linear, [&] {
        card->setAlpha(0);
        card->centerYConstraint()->setConstant(0);
    });
    animation.advance(50);
    // Deleted with 150 ms to go, the card takes both animations with it: the driver stops and the
    // group reports its one completion.
    delete card;
    card = nullptr;
    EXPECT_FALSE(animation.driver().isRunning());
    tests::drainMainQueue();
    EXPECT_EQ(completions, 1);
}

} // namespace
