#pragma once

#include "platform/ui/animation/AnimationDriver.h"

#include <memory>

class QTimer;

namespace platform::ui {

// Frames from a precise timer on the main event loop at 60 Hz; the driver of
// the running application.
class TimerAnimationDriver final : public AnimationDriver {
public:
    TimerAnimationDriver();
    ~TimerAnimationDriver() override;

    void start(Frame frame) override;
    void stop() override;
    bool isRunning() const override;

private:
    Frame _frame;
    std::unique_ptr<QTimer> _timer;
};

} // namespace platform::ui
