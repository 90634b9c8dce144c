#pragma once

#include "platform/core/Clock.h"

#include <memory>

namespace tests {

// Installs a manual clock for the scope of a test and restores the system
// clock afterwards.
class ManualClockScope {
public:
    explicit ManualClockScope(std::int64_t startMilliseconds)
        : _clock(std::make_shared<platform::ManualClock>(startMilliseconds))
    {
        platform::Clock::install(_clock);
    }
    ~ManualClockScope() { platform::Clock::install(nullptr); }
    ManualClockScope(const ManualClockScope&) = delete;
    ManualClockScope& operator=(const ManualClockScope&) = delete;

    platform::ManualClock& clock() { return *_clock; }

private:
    std::shared_ptr<platform::ManualClock> _clock;
};

} // namespace tests
