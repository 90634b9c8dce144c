#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// The source of "now" for the whole process, in milliseconds since the Unix
// epoch (UTC). Tests install a ManualClock to step time exactly.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t nowMilliseconds() const = 0;

    // The installed clock; the system clock unless a test installed another.
    static std::shared_ptr<const Clock> current();
    static std::int64_t now() { return current()->nowMilliseconds(); }

    // Installs a clock for the whole process; null restores the system clock.
    static void install(std::shared_ptr<const Clock> clock);
};

class SystemClock final : public Clock {
public:
    std::int64_t nowMilliseconds() const override;
};

// A clock that moves only when told to; safe to read from any thread.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t startMilliseconds);

    std::int64_t nowMilliseconds() const override;
    void setNow(std::int64_t milliseconds);
    void advance(std::int64_t milliseconds);

private:
    struct State;
    std::shared_ptr<State> _state;
};

} // namespace platform
