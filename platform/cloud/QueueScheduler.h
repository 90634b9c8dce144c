#pragma once

#include "platform/cloud/Scheduler.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::cloud {

// The layer's queue in a running program: one thread of its own, blocks in
// the order they fall due (by the steady clock), equal times first come
// first served. Destroying it drops blocks not yet due and ends the thread.
class QueueScheduler final : public Scheduler {
public:
    QueueScheduler();
    ~QueueScheduler() override;
    QueueScheduler(const QueueScheduler&) = delete;
    QueueScheduler& operator=(const QueueScheduler&) = delete;

    void schedule(Block block, std::chrono::milliseconds delay = std::chrono::milliseconds(0)) override;

private:
    void _run();

    using Key = std::pair<std::chrono::steady_clock::time_point, std::uint64_t>;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::map<Key, Block> _blocks;
    std::uint64_t _order = 0;
    bool _stopping = false;
    std::thread _thread;
};

} // namespace platform::cloud
