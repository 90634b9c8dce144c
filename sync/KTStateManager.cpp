/*
 * Turns the reports of a reachability monitor into one connection state that observers can follow.
 * The factory creates the manager, connects two blocks to the monitor and starts it, and both
 * blocks then change the state through the public setter, which announces it. The state is atomic,
 * so it can be read on a thread other than the reporting one.
 */
#include "sync/KTStateManager.h"

using platform::cloud::ReachabilityMonitor;

namespace {

const auto kConnectionStateKey = QStringLiteral("connectionState");

} // namespace

const QString& KTStateManager::connectionStateKey()
{
    return kConnectionStateKey;
}

std::shared_ptr<KTStateManager> KTStateManager::make(std::shared_ptr<ReachabilityMonitor> monitor)
{
    auto manager = std::shared_ptr<KTStateManager>(new KTStateManager(std::move(monitor)));
    // Must come after the shared_ptr exists: inside the constructor weak_from_this would be empty,
    // and no report would ever reach the manager.
    manager->_checkConnection();
    return manager;
}

KTStateManager::KTStateManager(std::shared_ptr<ReachabilityMonitor> monitor)
    : _monitor(std::move(monitor))
{
}

bool KTStateManager::isConnected() const
{
    const auto state = _connectionState.load();
    return state == KTConnectionState::Cellular || state == KTConnectionState::WiFi;
}

KTConnectionState KTStateManager::connectionState() const
{
    return _connectionState;
}

void KTStateManager::setConnectionState(KTConnectionState state)
{
    willChangeValueForKey(kConnectionStateKey);
    _connectionState = state;
    didChangeValueForKey(kConnectionStateKey);
}

void KTStateManager::_checkConnection()
{
    // The manager owns the monitor and the monitor keeps the blocks, so a strong pointer in them
    // would form a cycle that frees neither.
    std::weak_ptr<KTStateManager> weak = weak_from_this();
    _monitor->setReachableBlock([weak](ReachabilityMonitor& monitor) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        // The status is read again: a report of a network already gone changes nothing.
        switch (monitor.currentReachabilityStatus()) {
        case ReachabilityMonitor::Status::ReachableViaWWAN:
            self->setConnectionState(KTConnectionState::Cellular);
            break;
        case ReachabilityMonitor::Status::ReachableViaWiFi:
            self->setConnectionState(KTConnectionState::WiFi);
            break;
        case ReachabilityMonitor::Status::NotReachable:
            break;
        }
    });
    _monitor->setUnreachableBlock([weak](ReachabilityMonitor&) {
        if (auto self = weak.lock()) {
            self->setConnectionState(KTConnectionState::None);
        }
    });
    // Started last, so that both blocks are in place for the first report.
    _monitor->startNotifier();
}
