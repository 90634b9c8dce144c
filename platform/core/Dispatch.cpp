#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

namespace platform::dispatch {

namespace {

constexpr std::chrono::milliseconds::rep kLongestTimerMilliseconds = std::numeric_limits<int>::max();

// The main queue keeps its blocks under a standard mutex and only wakes the
// event loop through Qt, so that hand-offs between threads are visible to the
// thread sanitizer, which cannot see inside Qt's own locking.
class MainQueue {
public:
    static MainQueue& shared()
    {
        static MainQueue queue;
        return queue;
    }

    void submit(Block block)
    {
        bool wake = false;
        {
            std::lock_guard lock(_mutex);
            _blocks.push_back(std::move(block));
            wake = !_drainPending;
            _drainPending = true;
        }
        if (wake) {
            QMetaObject::invokeMethod(QCoreApplication::instance(), [this] { drain(); }, Qt::QueuedConnection);
        }
    }

private:
    void drain()
    {
        std::deque<Block> blocks;
        {
            std::lock_guard lock(_mutex);
            blocks.swap(_blocks);
            _drainPending = false;
        }
        for (auto& block : blocks) {
            block();
        }
    }

    std::mutex _mutex;
    std::deque<Block> _blocks;
    bool _drainPending = false;
};

} // namespace

bool isMainThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application != nullptr && QThread::currentThread() == application->thread();
}

void mainAsync(Block block)
{
    if (block) {
        MainQueue::shared().submit(std::move(block));
    }
}

void mainAfter(std::chrono::nanoseconds delay, Block block)
{
    if (!block) {
        return;
    }
    const auto milliseconds = std::max<std::chrono::milliseconds::rep>(
        0, std::chrono::ceil<std::chrono::milliseconds>(delay).count());
    // Qt timers count in int milliseconds; a longer wait is made of several.
    const auto step = std::min<std::chrono::milliseconds::rep>(milliseconds, kLongestTimerMilliseconds);
    const auto remaining = milliseconds - step;
    mainAsync([step, remaining, block = std::move(block)]() mutable {
        QTimer::singleShot(std::chrono::milliseconds(step), Qt::PreciseTimer, QCoreApplication::instance(),
                           [remaining, block = std::move(block)]() mutable {
                               if (remaining > 0) {
                                   mainAfter(std::chrono::milliseconds(remaining), std::move(block));
                               } else {
                                   block();
                               }
                           });
    });
}

void detached(Block block)
{
    if (block) {
        std::thread(std::move(block)).detach();
    }
}

} // namespace platform::dispatch
