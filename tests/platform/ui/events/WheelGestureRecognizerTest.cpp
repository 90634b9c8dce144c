/*
 * Feeds wheel events to a recognizer and compares the scroll events it reports with the expected
 * list. The helpers build a QWheelEvent, send() passes it on, and the callback stores each result
 * in events. Two kinds of time matter: the manual clock decides how long a burst has been idle,
 * while running the event loop gives the idle check a chance to look at that clock. A test that
 * expects an end must therefore advance the clock first and then run the loop.
 */
#include "platform/ui/events/WheelGestureRecognizer.h"

#include "tests/support/EventLoop.h"
#include "tests/support/ManualClockScope.h"

#include <gtest/gtest.h>

#include <QPointingDevice>
#include <QWheelEvent>

#include <vector>

namespace {

using namespace platform::ui;
using namespace std::chrono_literals;

constexpr std::int64_t kStart = 1'700'000'000'000;
// Taken from the recognizer, so the waits below stay right at the limit if it changes.
constexpr std::int64_t kIdle = WheelGestureRecognizer::kIdleMilliseconds;
// Long enough for the idle check to run a few times.
constexpr auto kSeveralChecks = 80ms;

// A plain copy of what a ScrollEvent reports, so that whole sequences can be compared with one ==.
struct Recorded {
    ScrollPhase phase;
    QPointF delta;
    bool precise;
    bool inverted;

    bool operator==(const Recorded&) const = default;
};

// Lets a failed comparison print readable events; the phase appears as its number.
std::ostream& operator<<(std::ostream& out, const Recorded& event)
{
    return out << "{phase " << static_cast<int>(event.phase) << ", " << event.delta.x() << ", " << event.delta.y()
               << (event.precise ? ", precise" : "") << (event.inverted ? ", inverted" : "") << "}";
}

class WheelGestureRecognizerTest : public ::testing::Test {
protected:
    // A phase-less event as a touchpad sends it over X11: fine angles only.
    void touchpad(QPoint angle, bool inverted = false) { send(angle, QPoint(), Qt::NoScrollPhase, inverted); }
    void wheelStep(QPoint angle, const QPointingDevice* device = QPointingDevice::primaryPointingDevice())
    {
        send(angle, QPoint(), Qt::NoScrollPhase, false, device);
    }
    void phased(Qt::ScrollPhase phase, QPoint pixels, bool inverted = false)
    {
        // Eight angle units go with one pixel, so pixels (3, -4) carry the angle (24, -32) and
        // both describe the same distance.
        send(pixels * 8, pixels, phase, inverted);
    }

    void send(QPoint angle, QPoint pixels, Qt::ScrollPhase phase, bool inverted,
              const QPointingDevice* device = QPointingDevice::primaryPointingDevice())
    {
        const QWheelEvent event(QPointF(10, 10), QPointF(10, 10), pixels, angle, Qt::NoButton, Qt::NoModifier, phase,
                                inverted, Qt::MouseEventNotSynthesized, device);
        recognizer.handleWheelEvent(event);
    }

    static Recorded precise(ScrollPhase phase, double x, double y, bool inverted = false)
    {
        return {phase, QPointF(x, y), true, inverted};
    }

    // Counts over the whole list, so a second end makes it false again. A test with several
    // gestures has to clear events between them.
    bool endedOnce() const
    {
        return std::count_if(events.begin(), events.end(),
                             [](const Recorded& event) { return event.phase == ScrollPhase::Ended; }) == 1;
    }

    // The order of these members matters: the recognizer comes last, so the clock and the list its
    // callback writes to exist before it and outlive it.
    tests::ManualClockScope clock{kStart};
    std::vector<Recorded> events;
    WheelGestureRecognizer recognizer{[this](const ScrollEvent& event) {
        events.push_back({event.phase(), QPointF(event.scrollingDeltaX(), event.scrollingDeltaY()),
                          event.hasPreciseScrollingDeltas(), event.isDirectionInvertedFromDevice()});
    }};
};

TEST_F(WheelGestureRecognizerTest, PhasedEventsKeepTheirPhases)
{
    phased(Qt::ScrollBegin, QPoint(0, 0), true);
    phased(Qt::ScrollUpdate, QPoint(3, -4), true);
    phased(Qt::ScrollUpdate, QPoint(0, -6), true);
    phased(Qt::ScrollEnd, QPoint(0, 0), true);
    phased(Qt::ScrollMomentum, QPoint(0, -2), true);

    const std::vector<Recorded> expected{
        precise(ScrollPhase::Began, 0, 0, true),    precise(ScrollPhase::Changed, 3, -4, true),
        precise(ScrollPhase::Changed, 0, -6, true), precise(ScrollPhase::Ended, 0, 0, true),
        precise(ScrollPhase::None, 0, -2, true),
    };
    EXPECT_EQ(events, expected) << "momentum has no phase";
    // The loop runs once with the clock still and once after the idle time, so neither may add a
    // second end.
    tests::runFor(kSeveralChecks);
    clock.clock().advance(kIdle);
    tests::runFor(kSeveralChecks);
    EXPECT_EQ(events, expected) << "phased gestures end themselves";
}

// Given a burst of phase-less touchpad events, When they stop, Then it is one
// gesture that ends once the clock has moved on by the idle time.
TEST_F(WheelGestureRecognizerTest, PhaseLessBurstIsOneGestureEndingAfterIdle)
{
    // Fine angles are divided by eight: 24 becomes a delta of 3. The first event of a burst gives
    // two records, a Began with no movement and then a Changed with the delta.
    touchpad(QPoint(0, 24));
    // One millisecond short of the limit. The same gap follows the next event too, so the gesture
    // lives on only if each event restarts the idle time.
    clock.clock().advance(kIdle - 1);
    tests::runFor(kSeveralChecks);
    touchpad(QPoint(-16, 40));
    clock.clock().advance(kIdle - 1);
    tests::runFor(kSeveralChecks);
    touchpad(QPoint(0, 16));

    const std::vector<Recorded> moving{
        precise(ScrollPhase::Began, 0, 0),
        precise(ScrollPhase::Changed, 0, 3),
        precise(ScrollPhase::Changed, -2, 5),
        precise(ScrollPhase::Changed, 0, 2),
    };
    EXPECT_EQ(events, moving) << "each event within the idle time of the last continues the gesture";

    tests::runFor(kSeveralChecks);
    clock.clock().advance(kIdle - 1);
    tests::runFor(kSeveralChecks);
    EXPECT_EQ(events, moving) << "time passes on the clock, not on the wall";

    // This brings the time since the last event to exactly kIdle, which is already enough to end
    // the gesture.
    clock.clock().advance(1);
    ASSERT_TRUE(tests::runUntil([&] { return events.size() == moving.size() + 1; }));
    EXPECT_EQ(events.back(), precise(ScrollPhase::Ended, 0, 0));
    tests::runFor(kSeveralChecks);
    EXPECT_EQ(events.size(), moving.size() + 1) << "ended once";

    touchpad(QPoint(0, 8));
    // Three more than the moving list: the Ended of the first burst, then Began and Changed of the
    // new one.
    EXPECT_EQ(events.size(), moving.size() + 3) << "the next burst is a new gesture";
    EXPECT_EQ(events[moving.size() + 1].phase, ScrollPhase::Began);
}

TEST_F(WheelGestureRecognizerTest, MouseWheelStepsStayPhaseLess)
{
    // An angle of 120 is one whole step, so -240 gives -2. These deltas count steps and are not
    // marked precise.
    wheelStep(QPoint(0, 120));
    wheelStep(QPoint(0, -240));
    wheelStep(QPoint(120, 0));
    // A high-resolution wheel: an eighth and three quarters of a step.
    wheelStep(QPoint(0, -15));
    // Angles of 15 and 90 are finer than a step too, yet must not start a gesture as the 4, 8, 24
    // and 40 in the other tests do. They give -15 / 120 = -0.125 and 90 / 120 = 0.75.
    wheelStep(QPoint(0, 90));
    const std::vector<Recorded> expected{
        {ScrollPhase::None, QPointF(0, 1), false, false},    {ScrollPhase::None, QPointF(0, -2), false, false},
        {ScrollPhase::None, QPointF(1, 0), false, false},    {ScrollPhase::None, QPointF(0, -0.125), false, false},
        {ScrollPhase::None, QPointF(0, 0.75), false, false},
    };
    EXPECT_EQ(events, expected) << "deltas in steps";
    clock.clock().advance(kIdle);
    tests::runFor(kSeveralChecks);
    EXPECT_EQ(events, expected) << "no gesture to end";
}

TEST_F(WheelGestureRecognizerTest, TouchpadIsKnownByDevicePixelsOrFineAngles)
{
    const QPointingDevice touchpadDevice(QStringLiteral("touchpad"), 42, QInputDevice::DeviceType::TouchPad,
                                         QPointingDevice::PointerType::Finger,
                                         QInputDevice::Capability::Position | QInputDevice::Capability::Scroll, 2, 0);
    // Each case has one sign of a touchpad. The first turns 120 into 120 / 8 = 15 instead of one
    // step, the second takes the 9 pixels over the angle, and the third gives 4 / 8 = 0.5.
    const struct {
        const char* name;
        QPoint angle;
        QPoint pixels;
        const QPointingDevice* device;
        QPointF delta;
    } cases[] = {
        {"a touchpad device, even in whole steps", QPoint(0, 120), QPoint(), &touchpadDevice, QPointF(0, 15)},
        {"pixel deltas", QPoint(0, 120), QPoint(0, 9), QPointingDevice::primaryPointingDevice(), QPointF(0, 9)},
        {"angles finer than a step", QPoint(4, 0), QPoint(), QPointingDevice::primaryPointingDevice(), QPointF(0.5, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        send(c.angle, c.pixels, Qt::NoScrollPhase, false, c.device);
        const std::vector<Recorded> expected{precise(ScrollPhase::Began, 0, 0),
                                             precise(ScrollPhase::Changed, c.delta.x(), c.delta.y())};
        EXPECT_EQ(events, expected);
        // The gesture must end before the next case, which would otherwise continue it and report
        // no Began.
        clock.clock().advance(kIdle);
        ASSERT_TRUE(tests::runUntil([&] { return endedOnce(); }));
    }
}

TEST_F(WheelGestureRecognizerTest, WholeStepInsideABurstContinuesIt)
{
    touchpad(QPoint(0, 40));
    // On its own this event would be a phase-less single step. Within the burst it is measured
    // like its neighbours, 120 / 8 = 15, so the delta does not change its unit midway.
    wheelStep(QPoint(0, 120));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events.back(), precise(ScrollPhase::Changed, 0, 15));
}

TEST_F(WheelGestureRecognizerTest, PhasedEventEndsARunningBurstFirst)
{
    touchpad(QPoint(0, 40));
    // The running burst has to be closed before the new Began, so that the receiver sees one
    // gesture at a time.
    phased(Qt::ScrollBegin, QPoint(0, 0));
    const std::vector<Recorded> expected{
        precise(ScrollPhase::Began, 0, 0),
        precise(ScrollPhase::Changed, 0, 5),
        precise(ScrollPhase::Ended, 0, 0),
        precise(ScrollPhase::Began, 0, 0),
    };
    EXPECT_EQ(events, expected);
    clock.clock().advance(kIdle);
    tests::runFor(kSeveralChecks);
    EXPECT_EQ(events, expected) << "the burst does not end twice";
}

TEST_F(WheelGestureRecognizerTest, BurstCarriesTheInversionThroughItsEnd)
{
    touchpad(QPoint(0, 40), true);
    touchpad(QPoint(0, 8), true);
    // No wheel event accompanies the end, so the recognizer has to remember the inversion from the
    // burst.
    clock.clock().advance(kIdle);
    ASSERT_TRUE(tests::runUntil([&] { return endedOnce(); }));
    const std::vector<Recorded> expected{
        precise(ScrollPhase::Began, 0, 0, true),
        precise(ScrollPhase::Changed, 0, 5, true),
        precise(ScrollPhase::Changed, 0, 1, true),
        precise(ScrollPhase::Ended, 0, 0, true),
    };
    EXPECT_EQ(events, expected);
}

TEST_F(WheelGestureRecognizerTest, ClockSetBackDoesNotHoldTheGestureOpen)
{
    touchpad(QPoint(0, 40));
    // One hour back, which puts the last event in the future. Waiting for the clock to pass that
    // event again would hold the gesture open for an hour.
    clock.clock().advance(-3'600'000);
    // Lets the idle check meet the earlier time before the clock moves on. After that, kIdle is
    // enough, although the clock is still far behind the event.
    tests::runFor(kSeveralChecks);
    EXPECT_FALSE(endedOnce());
    clock.clock().advance(kIdle);
    EXPECT_TRUE(tests::runUntil([&] { return endedOnce(); }, 2s));
}

} // namespace
