/*
 * Polls a container by a chain of single looks: startNotifier() begins it, and each answer asks
 * for the next look after the interval. The mutex guards the blocks, the last answer and the
 * started flag. Between looks the chain holds only weak pointers, so it ends once the monitor or
 * the container is gone.
 */
#include "platform/cloud/ReachabilityMonitor.h"

namespace platform::cloud {

std::shared_ptr<ReachabilityMonitor> ReachabilityMonitor::make(const std::shared_ptr<Container>& container,
                                                               std::chrono::milliseconds interval)
{
    // The constructor is private, out of reach of make_shared; shared ownership is what makes
    // weak_from_this() work in _look().
    return std::shared_ptr<ReachabilityMonitor>(new ReachabilityMonitor(container, interval));
}

ReachabilityMonitor::ReachabilityMonitor(const std::shared_ptr<Container>& container,
                                         std::chrono::milliseconds interval)
    : _container(container)
    , _interval(interval)
{
}

void ReachabilityMonitor::setReachableBlock(Block block)
{
    std::lock_guard lock(_mutex);
    _reachable = std::move(block);
}

void ReachabilityMonitor::setUnreachableBlock(Block block)
{
    std::lock_guard lock(_mutex);
    _unreachable = std::move(block);
}

ReachabilityMonitor::Status ReachabilityMonitor::currentReachabilityStatus() const
{
    std::lock_guard lock(_mutex);
    return _lastReachable.value_or(false) ? Status::ReachableViaWiFi : Status::NotReachable;
}

void ReachabilityMonitor::startNotifier()
{
    {
        std::lock_guard lock(_mutex);
        if (_started) {
            return;
        }
        _started = true;
    }
    _look(std::chrono::milliseconds(0));
}

void ReachabilityMonitor::_look(std::chrono::milliseconds after)
{
    auto container = _container.lock();
    if (!container) {
        return;
    }
    container->checkReachability(
        [weak = weak_from_this()](bool reachable) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            Block report;
            {
                std::lock_guard lock(self->_mutex);
                // The first answer differs from the empty optional, so it is reported too, even
                // when it is false.
                if (self->_lastReachable != reachable) {
                    report = reachable ? self->_reachable : self->_unreachable;
                }
                self->_lastReachable = reachable;
            }
            if (report) {
                // Runs a copy with the mutex released, so the block may call the monitor's own
                // methods.
                report(*self);
            }
            self->_look(self->_interval);
        },
        after);
}

} // namespace platform::cloud
