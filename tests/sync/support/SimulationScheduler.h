#pragma once

#include "platform/cloud/Scheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

namespace platform {
class ManualClock;
}

namespace tests::sync {

// One queue for every device of a simulation: blocks fall due on the process
// clock (a manual clock); each device's blocks run in the order they fall due,
// as on its own queue, and which device runs next is drawn from a seeded
// generator, so the devices' work interleaves in an order the seed alone
// decides. Before a block runs, the owner is told whose block it is.
class SimulationScheduler {
public:
    using Block = platform::cloud::Scheduler::Block;

    explicit SimulationScheduler(std::uint64_t seed);

    // Called with the device of each block just before it runs.
    void setDeviceEntered(std::function<void(int device)> entered);
    // The queue one device's cloud layer and sync manager are given.
    std::shared_ptr<platform::cloud::Scheduler> queueForDevice(int device);

    void schedule(int device, Block block, std::chrono::milliseconds delay);

    // Runs the next due block of a device drawn by the seed; false when none is due.
    bool runOneDue();
    std::size_t pendingCount() const;
    std::optional<std::int64_t> nextDueTime() const;
    // Moves the clock to the next block's time, at most to the limit; false when none is due by then.
    bool moveToNextDue(platform::ManualClock& clock, std::int64_t limit);

private:
    struct Entry {
        std::int64_t due = 0;
        int device = 0;
        Block block;
    };

    mutable std::mutex _mutex;
    std::mt19937_64 _random;
    std::vector<Entry> _entries;
    std::function<void(int)> _entered;
};

} // namespace tests::sync
