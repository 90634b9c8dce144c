#pragma once

#include "platform/cloud/Backend.h"
#include "platform/cloud/FaultInjector.h"
#include "platform/cloud/Operation.h"
#include "platform/cloud/Scheduler.h"

#include <memory>

namespace platform::cloud {

// Runs the operations of one container on its scheduler against its
// backend, letting the fault injector (when there is one) answer first.
// Without a backend every operation fails with "network unavailable".
class OperationRunner : public std::enable_shared_from_this<OperationRunner> {
public:
    OperationRunner(std::shared_ptr<Backend> backend, std::shared_ptr<Scheduler> scheduler,
                    std::shared_ptr<FaultInjector> faultInjector);

    void run(std::shared_ptr<Operation> operation, DatabaseScope scope);

    Scheduler& scheduler() { return *_scheduler; }
    const std::shared_ptr<Backend>& backend() const { return _backend; }
    const std::shared_ptr<FaultInjector>& faultInjector() const { return _faultInjector; }

private:
    void _perform(const std::shared_ptr<Operation>& operation, DatabaseScope scope, bool consultFaults);

    std::shared_ptr<Backend> _backend;
    std::shared_ptr<Scheduler> _scheduler;
    std::shared_ptr<FaultInjector> _faultInjector;
};

} // namespace platform::cloud
