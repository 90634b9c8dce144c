#include "platform/core/SerialQueue.h"

namespace platform::dispatch {

SerialQueue::SerialQueue() : _thread([this] { run(); }) {}

SerialQueue::~SerialQueue()
{
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_one();
    _thread.join();
}

void SerialQueue::async(Block block)
{
    if (!block) {
        return;
    }
    {
        std::lock_guard lock(_mutex);
        _blocks.push_back(std::move(block));
    }
    _wake.notify_one();
}

void SerialQueue::sync(const Block& block)
{
    if (!block) {
        return;
    }
    if (isCurrent()) {
        block();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneSignal;
    bool done = false;
    async([&] {
        block();
        std::lock_guard lock(doneMutex);
        done = true;
        doneSignal.notify_one();
    });
    std::unique_lock lock(doneMutex);
    doneSignal.wait(lock, [&] { return done; });
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == _thread.get_id(); }

void SerialQueue::run()
{
    for (;;) {
        Block block;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_blocks.empty(); });
            if (_blocks.empty()) {
                return;
            }
            block = std::move(_blocks.front());
            _blocks.pop_front();
        }
        block();
    }
}

} // namespace platform::dispatch
