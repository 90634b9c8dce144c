#pragma once

#include "platform/cloud/Container.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace platform::cloud {

// Whether the server behind a container can be reached, looked at on the
// server itself, never on a public host: the embedded server answers unless
// its fault injector says the network is down, a PostgreSQL server while a
// connection to it works. Once started it looks at once and then at every
// interval, on the container's queue, and reports each change there: the
// reachable block when the server answers again, the unreachable block when
// it stops. The monitor keeps looking until it or the container is gone.
class ReachabilityMonitor : public std::enable_shared_from_this<ReachabilityMonitor> {
public:
    // As a network monitor numbers it; a computer here is never on a cellular link.
    enum class Status { NotReachable = 0, ReachableViaWWAN = 1, ReachableViaWiFi = 2 };
    using Block = std::function<void(ReachabilityMonitor& monitor)>;

    static constexpr std::chrono::milliseconds defaultInterval{10'000};

    static std::shared_ptr<ReachabilityMonitor> make(const std::shared_ptr<Container>& container,
                                                     std::chrono::milliseconds interval = defaultInterval);

    // Before startNotifier().
    void setReachableBlock(Block block);
    void setUnreachableBlock(Block block);
    // What the last look found; not reachable before the first.
    Status currentReachabilityStatus() const;
    // Starts looking; a second call does nothing.
    void startNotifier();

private:
    ReachabilityMonitor(const std::shared_ptr<Container>& container, std::chrono::milliseconds interval);
    void _look(std::chrono::milliseconds after);

    std::weak_ptr<Container> _container;
    std::chrono::milliseconds _interval;
    mutable std::mutex _mutex;
    Block _reachable;
    Block _unreachable;
    std::optional<bool> _lastReachable;
    bool _started = false;
};

} // namespace platform::cloud
