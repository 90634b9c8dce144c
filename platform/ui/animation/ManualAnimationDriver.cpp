/*
 * Runs the stored frame function only on tick(); stop() just clears a flag, since the animator may
 * call it from inside that function.
 */
#include "platform/ui/animation/ManualAnimationDriver.h"

namespace platform::ui {

void ManualAnimationDriver::start(Frame frame)
{
    _frame = std::move(frame);
    _running = true;
}

void ManualAnimationDriver::stop()
{
    _running = false;
}

bool ManualAnimationDriver::isRunning() const
{
    return _running;
}

void ManualAnimationDriver::tick()
{
    if (_running && _frame) {
        _frame();
    }
}

} // namespace platform::ui
