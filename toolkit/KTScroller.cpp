/*
 * Gives the base scroller a translucent white knob on construction.
 */
#include "toolkit/KTScroller.h"

namespace {

const QColor kLightKnobColor(255, 255, 255, 140);

} // namespace

KTScroller::KTScroller(QWidget* parent)
    : Scroller(parent)
{
    setKnobColor(kLightKnobColor);
}
