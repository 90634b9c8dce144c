#include "platform/ui/events/WheelGestureRecognizer.h"

#include "platform/core/Clock.h"

#include <QPointingDevice>
#include <QTimer>
#include <QWheelEvent>

namespace platform::ui {

namespace {

constexpr int kIdleCheckIntervalMilliseconds = 20;
// Qt's angles are in eighths of a degree; one wheel step is 15 degrees and
// scrolls 15 points, so eight units make a point.
constexpr int kAngleUnitsPerStep = 120;
constexpr double kAngleUnitsPerPoint = 8;
// High-resolution wheels report fractions of a step down to an eighth.
constexpr int kAngleUnitsPerWheelFraction = kAngleUnitsPerStep / 8;

bool isTouchpad(const QWheelEvent& event)
{
    const QPointingDevice* device = event.pointingDevice();
    return device != nullptr && device->type() == QInputDevice::DeviceType::TouchPad;
}

bool inWheelFractions(const QPoint& angle)
{
    return angle.x() % kAngleUnitsPerWheelFraction == 0 && angle.y() % kAngleUnitsPerWheelFraction == 0;
}

// X11 does not always say which device scrolled; pixel deltas and angles
// finer than a wheel's smallest fraction of a step give a touchpad away too.
bool isContinuous(const QWheelEvent& event)
{
    return isTouchpad(event) || !event.pixelDelta().isNull() || !inWheelFractions(event.angleDelta());
}

QPointF pointDelta(const QWheelEvent& event)
{
    return event.pixelDelta().isNull() ? QPointF(event.angleDelta()) / kAngleUnitsPerPoint
                                       : QPointF(event.pixelDelta());
}

// Momentum follows a gesture that has ended, so it has no phase of its own.
ScrollPhase phaseOf(Qt::ScrollPhase phase)
{
    switch (phase) {
    case Qt::ScrollBegin:
        return ScrollPhase::Began;
    case Qt::ScrollUpdate:
        return ScrollPhase::Changed;
    case Qt::ScrollEnd:
        return ScrollPhase::Ended;
    case Qt::NoScrollPhase:
    case Qt::ScrollMomentum:
        return ScrollPhase::None;
    }
    return ScrollPhase::None;
}

QPointF stepDelta(const QWheelEvent& event)
{
    return QPointF(event.angleDelta()) / kAngleUnitsPerStep;
}

} // namespace

WheelGestureRecognizer::WheelGestureRecognizer(Handler handler)
    : _handler(std::move(handler))
    , _idleTimer(std::make_unique<QTimer>())
{
    _idleTimer->setInterval(kIdleCheckIntervalMilliseconds);
    QObject::connect(_idleTimer.get(), &QTimer::timeout, [this] { endBurstWhenIdle(); });
}

WheelGestureRecognizer::~WheelGestureRecognizer() = default;

void WheelGestureRecognizer::handleWheelEvent(const QWheelEvent& event)
{
    const bool inverted = event.inverted();
    if (event.phase() == Qt::NoScrollPhase) {
        // Once a burst runs, every phase-less event belongs to it: a
        // touchpad's step that happens to equal a whole wheel step must not
        // end the gesture.
        if (_inBurst || isContinuous(event)) {
            handleBurstEvent(event);
        } else {
            deliver(ScrollPhase::None, stepDelta(event), false, inverted);
        }
        return;
    }
    if (_inBurst) {
        endBurst();
    }
    deliver(phaseOf(event.phase()), pointDelta(event), true, inverted);
}

void WheelGestureRecognizer::deliver(ScrollPhase phase, QPointF delta, bool precise, bool inverted) const
{
    if (_handler) {
        _handler(ScrollEvent(phase, delta, precise, inverted));
    }
}

void WheelGestureRecognizer::handleBurstEvent(const QWheelEvent& event)
{
    _lastBurstEvent = Clock::now();
    _burstInverted = event.inverted();
    if (!_inBurst) {
        _inBurst = true;
        _idleTimer->start();
        deliver(ScrollPhase::Began, QPointF(), true, _burstInverted);
    }
    deliver(ScrollPhase::Changed, pointDelta(event), true, _burstInverted);
}

void WheelGestureRecognizer::endBurstWhenIdle()
{
    const std::int64_t now = Clock::now();
    if (now < _lastBurstEvent) {
        // The clock was set back; wait the idle time from here instead of
        // keeping the gesture open until the clock catches up.
        _lastBurstEvent = now;
    } else if (now - _lastBurstEvent >= kIdleMilliseconds) {
        endBurst();
    }
}

void WheelGestureRecognizer::endBurst()
{
    _inBurst = false;
    _idleTimer->stop();
    deliver(ScrollPhase::Ended, QPointF(), true, _burstInverted);
}

} // namespace platform::ui
