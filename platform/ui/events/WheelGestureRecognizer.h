#pragma once

#include "platform/ui/events/ScrollEvent.h"

#include <cstdint>
#include <functional>
#include <memory>

class QTimer;
class QWheelEvent;

namespace platform::ui {

// Turns Qt's wheel events into scroll events with gesture phases. Events
// that carry phases keep them (momentum has none). Phase-less events from a
// touchpad, as X11 delivers them, become one gesture: Began and Changed with
// the first, Changed with each further one, and Ended once none has come for
// kIdleMilliseconds on platform::Clock, or at once before a phased event.
// A mouse wheel's steps, and a high-resolution wheel's fractions of a step
// (multiples of an eighth, without pixel deltas), stay phase-less. Main thread only; the handler runs
// synchronously from handleWheelEvent(), except for the Ended of a burst
// gone idle, which comes from the event loop.
class WheelGestureRecognizer {
public:
    static constexpr std::int64_t kIdleMilliseconds = 200;

    using Handler = std::function<void(const ScrollEvent&)>;

    explicit WheelGestureRecognizer(Handler handler);
    ~WheelGestureRecognizer();
    WheelGestureRecognizer(const WheelGestureRecognizer&) = delete;
    WheelGestureRecognizer& operator=(const WheelGestureRecognizer&) = delete;

    void handleWheelEvent(const QWheelEvent& event);

private:
    void deliver(ScrollPhase phase, QPointF delta, bool precise, bool inverted) const;
    void handleBurstEvent(const QWheelEvent& event);
    void endBurstWhenIdle();
    void endBurst();

    Handler _handler;
    std::unique_ptr<QTimer> _idleTimer;
    bool _inBurst = false;
    bool _burstInverted = false;
    std::int64_t _lastBurstEvent = 0;
};

} // namespace platform::ui
