#include "platform/core/SerialQueue.h"

namespace platform::dispatch {

namespace {

// The queues whose blocks the calling thread is running in place of their
// own threads, innermost first, so that a block reaching its queue again runs
// inline instead of waiting for itself.
struct InlineFrame {
    const SerialQueue* queue;
    const InlineFrame* outer;
};

thread_local const InlineFrame* innermostInlineFrame = nullptr;

} // namespace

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
    if (claimIfIdle()) {
        // Released also when the block throws, or the queue would stop for good.
        struct Claim {
            SerialQueue* queue;
            InlineFrame frame;
            explicit Claim(SerialQueue* claimed) : queue(claimed), frame{claimed, innermostInlineFrame}
            {
                innermostInlineFrame = &frame;
            }
            Claim(const Claim&) = delete;
            Claim& operator=(const Claim&) = delete;
            ~Claim()
            {
                innermostInlineFrame = frame.outer;
                queue->release();
            }
        } claim(this);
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

bool SerialQueue::isCurrent() const
{
    if (std::this_thread::get_id() == _thread.get_id()) {
        return true;
    }
    for (const InlineFrame* frame = innermostInlineFrame; frame != nullptr; frame = frame->outer) {
        if (frame->queue == this) {
            return true;
        }
    }
    return false;
}

bool SerialQueue::claimIfIdle()
{
    std::lock_guard lock(_mutex);
    if (_running || !_blocks.empty()) {
        return false;
    }
    _running = true;
    return true;
}

void SerialQueue::release()
{
    bool wake = false;
    {
        std::lock_guard lock(_mutex);
        _running = false;
        // The queue's thread sleeps through a block run elsewhere; it needs
        // waking only for what was submitted meanwhile, or to end.
        wake = _stopping || !_blocks.empty();
    }
    if (wake) {
        _wake.notify_one();
    }
}

void SerialQueue::run()
{
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return !_running && (_stopping || !_blocks.empty()); });
        if (_blocks.empty()) {
            return;
        }
        Block block = std::move(_blocks.front());
        _blocks.pop_front();
        _running = true;
        lock.unlock();
        block();
        // What the block holds goes before the next block runs, as part of this one.
        block = nullptr;
        lock.lock();
        _running = false;
    }
}

} // namespace platform::dispatch
