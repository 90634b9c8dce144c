/*
 * Runs blocks on one thread from a map sorted by due time, then by arrival number, all under one
 * mutex.
 */
#include "platform/cloud/QueueScheduler.h"

namespace platform::cloud {

// _thread is declared last, so the other members exist before _run() uses them.
QueueScheduler::QueueScheduler()
    : _thread([this] { _run(); })
{
}

QueueScheduler::~QueueScheduler()
{
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    _thread.join();
}

void QueueScheduler::schedule(Block block, std::chrono::milliseconds delay)
{
    if (!block) {
        return;
    }
    {
        std::lock_guard lock(_mutex);
        _blocks.emplace(Key{std::chrono::steady_clock::now() + delay, _order++}, std::move(block));
    }
    _wake.notify_one();
}

void QueueScheduler::_run()
{
    std::unique_lock lock(_mutex);
    while (!_stopping) {
        if (_blocks.empty()) {
            _wake.wait(lock);
            continue;
        }
        const auto due = _blocks.begin()->first.first;
        if (std::chrono::steady_clock::now() < due) {
            // Waking early only loops back, so an earlier block added meanwhile goes first.
            _wake.wait_until(lock, due);
            continue;
        }
        Block block = std::move(_blocks.begin()->second);
        _blocks.erase(_blocks.begin());
        // Unlocked so that the block can call schedule() without deadlock.
        lock.unlock();
        block();
        lock.lock();
    }
}

} // namespace platform::cloud
