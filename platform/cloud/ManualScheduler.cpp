/*
 * Holds blocks in a map sorted by due time and runs them on the thread that calls runUntilIdle or
 * advance. The mutex guards only the map.
 */
#include "platform/cloud/ManualScheduler.h"

#include "platform/core/Clock.h"

namespace platform::cloud {

void ManualScheduler::schedule(Block block, std::chrono::milliseconds delay)
{
    if (!block) {
        return;
    }
    std::lock_guard lock(_mutex);
    // The counter breaks ties, so blocks due at the same millisecond run in the order they were
    // scheduled.
    _blocks.emplace(Key{Clock::now() + delay.count(), _order++}, std::move(block));
}

bool ManualScheduler::_runOneDue()
{
    Block block;
    {
        std::lock_guard lock(_mutex);
        if (_blocks.empty() || _blocks.begin()->first.first > Clock::now()) {
            return false;
        }
        block = std::move(_blocks.begin()->second);
        _blocks.erase(_blocks.begin());
    }
    // Runs with the lock released, because a block may schedule another and the mutex is not
    // recursive.
    block();
    return true;
}

int ManualScheduler::runUntilIdle()
{
    int ran = 0;
    while (_runOneDue()) {
        ++ran;
    }
    return ran;
}

int ManualScheduler::advance(ManualClock& clock, std::chrono::milliseconds span)
{
    // The clock passed in must be the one Clock::now() reads, or the loop would not end. From 0
    // with a span of 20 and blocks at 10 and 30, it stops at 10, runs the first, and ends at 20
    // with the other waiting.
    const std::int64_t end = Clock::now() + span.count();
    int ran = runUntilIdle();
    for (;;) {
        const auto next = nextDueTime();
        if (!next || *next > end) {
            break;
        }
        if (*next > Clock::now()) {
            clock.setNow(*next);
        }
        ran += runUntilIdle();
    }
    clock.setNow(end);
    return ran + runUntilIdle();
}

std::size_t ManualScheduler::pendingCount() const
{
    std::lock_guard lock(_mutex);
    return _blocks.size();
}

std::optional<std::int64_t> ManualScheduler::nextDueTime() const
{
    std::lock_guard lock(_mutex);
    if (_blocks.empty()) {
        return std::nullopt;
    }
    return _blocks.begin()->first.first;
}

} // namespace platform::cloud
