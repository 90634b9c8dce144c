#pragma once

#include "platform/ui/animation/AnimationDriver.h"

namespace platform::ui {

// Frames only when a test asks for one: move the manual clock, then tick().
class ManualAnimationDriver final : public AnimationDriver {
public:
    void start(Frame frame) override;
    void stop() override;
    bool isRunning() const override;

    // Runs one frame now, at the clock's time, when started; otherwise nothing.
    void tick();

private:
    Frame _frame;
    bool _running = false;
};

} // namespace platform::ui
