#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

#include <sys/eventfd.h>
#include <unistd.h>

namespace platform::dispatch {

namespace {

constexpr std::chrono::milliseconds::rep kLongestTimerMilliseconds = std::numeric_limits<int>::max();

// The main queue keeps its blocks under a standard mutex and wakes the event
// loop through an eventfd that a socket notifier on the main thread watches.
// No object crosses threads inside Qt, whose own locking the thread
// sanitizer cannot see.
class MainQueue {
public:
    // Never destroyed: blocks may still be submitted during static destruction.
    static MainQueue& shared()
    {
        static MainQueue* queue = new MainQueue();
        return *queue;
    }

    // On the main thread, once the application object exists.
    void attachToApplication()
    {
        if (_notifier || _eventFd < 0) {
            return;
        }
        _notifier = new QSocketNotifier(_eventFd, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(_notifier, &QSocketNotifier::activated, [this] {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto bytes = ::read(_eventFd, &count, sizeof count);
            drain();
        });
        // Blocks submitted before the application existed are run now.
        wakeUp();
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
            wakeUp();
        }
    }

private:
    MainQueue() : _eventFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

    void wakeUp() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto bytes = ::write(_eventFd, &one, sizeof one);
    }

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

    const int _eventFd;
    QPointer<QSocketNotifier> _notifier;
    std::mutex _mutex;
    std::deque<Block> _blocks;
    bool _drainPending = false;
};

void attachMainQueue() { MainQueue::shared().attachToApplication(); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(attachMainQueue)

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
