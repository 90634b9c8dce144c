#pragma once

#include "sync/KTConnectionState.h"

#include "platform/cloud/ReachabilityMonitor.h"
#include "platform/core/Observable.h"

#include <QString>

#include <atomic>
#include <memory>

// Whether the sync's server can be reached: the reachability monitor's
// reports as one observable state. The sync manager asks isConnected before
// a pass and starts one whenever the state is set to a connection.
class KTStateManager final : public platform::Observable, public std::enable_shared_from_this<KTStateManager> {
public:
    // The key under which every set of the state is announced, also when the value stays.
    static const QString& connectionStateKey();

    // Starts the monitor, which it owns, and reports from it from then on.
    static std::shared_ptr<KTStateManager> make(std::shared_ptr<platform::cloud::ReachabilityMonitor> monitor);

    bool isConnected() const;
    KTConnectionState connectionState() const;
    void setConnectionState(KTConnectionState state);

private:
    explicit KTStateManager(std::shared_ptr<platform::cloud::ReachabilityMonitor> monitor);
    void _checkConnection();

    std::shared_ptr<platform::cloud::ReachabilityMonitor> _monitor;
    std::atomic<KTConnectionState> _connectionState = KTConnectionState::None;
};
