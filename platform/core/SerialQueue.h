#pragma once

#include "platform/core/Dispatch.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform::dispatch {

// A queue that runs its blocks one at a time, in submission order, on one
// thread of its own. Destroying the queue runs what is already queued and
// then ends its thread.
class SerialQueue {
public:
    SerialQueue();
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Queues the block and returns at once.
    void async(Block block);

    // Runs the block on the queue and returns when it has run, after all that
    // was queued before it. Called on the queue's own thread it runs inline.
    void sync(const Block& block);

    // Whether the calling thread is this queue's thread.
    bool isCurrent() const;

private:
    void run();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Block> _blocks;
    bool _stopping = false;
    std::thread _thread;
};

} // namespace platform::dispatch
