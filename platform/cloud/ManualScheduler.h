#pragma once

#include "platform/cloud/Scheduler.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace platform {
class ManualClock;
}

namespace platform::cloud {

// The layer's queue for tests: nothing runs until the test says so, and
// delays are measured on the process clock (a manual clock in tests), so
// two devices in one process run their cloud work in a fixed order.
class ManualScheduler final : public Scheduler {
public:
    void schedule(Block block, std::chrono::milliseconds delay = std::chrono::milliseconds(0)) override;

    // Runs every block that is due by the process clock, and those they
    // schedule that are due too; returns how many ran.
    int runUntilIdle();
    // Moves the manual clock forward in steps to each block's time within
    // the span, running what falls due; ends at the span's end.
    int advance(ManualClock& clock, std::chrono::milliseconds span);

    std::size_t pendingCount() const;
    // When the next block falls due, in milliseconds of the process clock.
    std::optional<std::int64_t> nextDueTime() const;

private:
    bool _runOneDue();

    using Key = std::pair<std::int64_t, std::uint64_t>;
    mutable std::mutex _mutex;
    std::map<Key, Block> _blocks;
    std::uint64_t _order = 0;
};

} // namespace platform::cloud
