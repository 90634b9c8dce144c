/*
 * Keeps one process-wide clock behind a mutex and hands it out as a shared pointer, so the time
 * itself is read after the lock is released. Installing swaps the pointer under the same lock. The
 * manual clock holds its time in an atomic instead, which copies of it share.
 */
#include "platform/core/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace platform {

namespace {

std::mutex& clockMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<const Clock>& installedClock()
{
    static std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

} // namespace

std::shared_ptr<const Clock> Clock::current()
{
    std::lock_guard lock(clockMutex());
    // The copy is made under the lock and keeps the clock alive for the caller even if another
    // thread installs a new one meanwhile.
    return installedClock();
}

void Clock::install(std::shared_ptr<const Clock> clock)
{
    std::lock_guard lock(clockMutex());
    installedClock() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

std::int64_t SystemClock::nowMilliseconds() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

struct ManualClock::State {
    std::atomic<std::int64_t> now;
};

ManualClock::ManualClock(std::int64_t startMilliseconds) : _state(std::make_shared<State>())
{
    _state->now = startMilliseconds;
}

std::int64_t ManualClock::nowMilliseconds() const { return _state->now.load(); }

void ManualClock::setNow(std::int64_t milliseconds) { _state->now = milliseconds; }

void ManualClock::advance(std::int64_t milliseconds) { _state->now += milliseconds; }

} // namespace platform
