#pragma once

#include <chrono>
#include <functional>

namespace platform::cloud {

// Where the cloud layer runs its work and calls its callbacks: the layer's
// queue. Blocks run one at a time, in the order they fall due.
class Scheduler {
public:
    using Block = std::function<void()>;

    virtual ~Scheduler() = default;

    // Runs the block once the delay has passed (at once for none). Callable
    // from any thread, also from a block of this scheduler.
    virtual void schedule(Block block, std::chrono::milliseconds delay = std::chrono::milliseconds(0)) = 0;
};

} // namespace platform::cloud
