#pragma once

#include "platform/ui/animation/Animator.h"
#include "platform/ui/animation/ManualAnimationDriver.h"
#include "tests/support/ManualClockScope.h"

#include <cstdint>
#include <memory>

namespace tests {

// Installs a manual clock and a manual animation driver for the scope of a
// test, so that animations move only when the test steps time; restores the
// system clock and the timer driver afterwards.
class ManualAnimationScope {
public:
    static constexpr std::int64_t kStartMilliseconds = 1'773'129'907'000;

    explicit ManualAnimationScope(std::int64_t startMilliseconds = kStartMilliseconds)
        : _clock(startMilliseconds)
    {
        auto driver = std::make_unique<platform::ui::ManualAnimationDriver>();
        _driver = driver.get();
        platform::ui::Animator::shared().setDriver(std::move(driver));
    }
    ~ManualAnimationScope() { platform::ui::Animator::shared().setDriver(nullptr); }
    ManualAnimationScope(const ManualAnimationScope&) = delete;
    ManualAnimationScope& operator=(const ManualAnimationScope&) = delete;

    // Moves the clock on and runs one animation frame there.
    void advance(std::int64_t milliseconds)
    {
        _clock.clock().advance(milliseconds);
        _driver->tick();
    }

    platform::ui::ManualAnimationDriver& driver() { return *_driver; }
    platform::ManualClock& clock() { return _clock.clock(); }

private:
    ManualClockScope _clock;
    platform::ui::ManualAnimationDriver* _driver;
};

} // namespace tests
