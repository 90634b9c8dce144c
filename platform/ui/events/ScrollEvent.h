#pragma once

#include <QPointF>

namespace platform::ui {

// Where a scroll event stands in its gesture. None: an event outside any
// gesture, such as a mouse wheel's step or momentum after a gesture ended.
enum class ScrollPhase { None, Began, Changed, Ended };

// One step of scrolling, as the original platform's scroll events describe
// it. A positive delta scrolls towards the top (or left) of a document, so
// its content moves down (or right); with natural scrolling that is the way
// the fingers move, and isDirectionInvertedFromDevice() is true.
class ScrollEvent {
public:
    ScrollEvent(ScrollPhase phase, QPointF scrollingDelta, bool hasPreciseScrollingDeltas, bool directionInverted)
        : _phase(phase)
        , _delta(scrollingDelta)
        , _precise(hasPreciseScrollingDeltas)
        , _inverted(directionInverted)
    {
    }

    ScrollPhase phase() const { return _phase; }
    double scrollingDeltaX() const { return _delta.x(); }
    double scrollingDeltaY() const { return _delta.y(); }
    // True: the deltas are in points (touchpads); false: in wheel steps.
    bool hasPreciseScrollingDeltas() const { return _precise; }
    bool isDirectionInvertedFromDevice() const { return _inverted; }

private:
    ScrollPhase _phase;
    QPointF _delta;
    bool _precise;
    bool _inverted;
};

} // namespace platform::ui
