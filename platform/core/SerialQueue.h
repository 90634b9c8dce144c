#pragma once

#include "platform/core/Dispatch.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform::dispatch {

// A queue that runs its blocks one at a time, in submission order. Blocks
// submitted with async run on the queue's own thread; a block submitted with
// sync may run on the caller's thread instead (see sync). Destroying the queue
// runs what is already queued and then ends its thread.
class SerialQueue {
public:
    SerialQueue();
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // Queues the block and returns at once.
    void async(Block block);

    // Runs the block and returns when it has run, after all that was queued
    // before it and never at the same time as another block of the queue.
    // When nothing is queued or running, the block runs on the calling
    // thread, which spares the trip to the queue's thread and back; blocks
    // submitted meanwhile wait for it. Called from a block of this queue it
    // runs inline.
    void sync(const Block& block);

    // Whether the calling thread is this queue's thread, or is running a
    // block of this queue.
    bool isCurrent() const;

private:
    void run();
    // Takes the queue for the calling thread if it is idle.
    bool claimIfIdle();
    void release();

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Block> _blocks;
    // A block is running, on the queue's thread or on a caller's.
    bool _running = false;
    bool _stopping = false;
    std::thread _thread;
};

} // namespace platform::dispatch
