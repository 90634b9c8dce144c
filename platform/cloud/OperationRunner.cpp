/*
 * Takes an operation from being added to its final callback: snapshot at once, then a scheduled
 * pass that checks for cancellation, the network and an injected fault before the request is
 * executed. A fault can fail the operation, postpone it, delete a zone first or drop the answer.
 * Without a fault injector, operations go straight to the server.
 */
#include "platform/cloud/OperationRunner.h"

namespace platform::cloud {

OperationRunner::OperationRunner(std::shared_ptr<Backend> backend, std::shared_ptr<Scheduler> scheduler,
                                 std::shared_ptr<FaultInjector> faultInjector)
    : _backend(std::move(backend))
    , _scheduler(std::move(scheduler))
    , _faultInjector(std::move(faultInjector))
{
}

void OperationRunner::run(std::shared_ptr<Operation> operation, DatabaseScope scope)
{
    // Done before scheduling, so changes the caller makes while the operation waits have no
    // effect.
    operation->_takeSnapshot();
    // The block holds shared pointers to the runner and the operation, so both outlive the wait;
    // the runner must itself be owned by a shared_ptr.
    _scheduler->schedule([self = shared_from_this(), operation, scope] { self->_perform(operation, scope, true); });
}

void OperationRunner::_perform(const std::shared_ptr<Operation>& operation, DatabaseScope scope, bool consultFaults)
{
    if (operation->isCancelled()) {
        operation->_fail(CloudError(CloudErrorCode::OperationCancelled, QStringLiteral("Operation was cancelled")));
        return;
    }
    const bool networkDown = _faultInjector && _faultInjector->isNetworkDown();
    if (!_backend || networkDown) {
        operation->_fail(CloudError(CloudErrorCode::NetworkUnavailable,
                                    networkDown ? QStringLiteral("The network is down")
                                                : QStringLiteral("No cloud server can be reached")));
        return;
    }
    std::optional<FaultInjector::Rule> rule;
    // False on the pass after a delay, so one run meets at most one rule and cannot be delayed
    // again. Cancellation and the network are still checked anew.
    if (consultFaults && _faultInjector) {
        FaultInjector::Target target = operation->_target();
        target.scope = scope;
        rule = _faultInjector->take(target);
    }
    if (!rule) {
        operation->_execute(*_backend, scope);
        return;
    }
    switch (rule->fault) {
    case FaultInjector::Fault::Error:
        operation->_fail(CloudError(rule->code, QStringLiteral("Injected fault"), rule->retryAfterSeconds));
        return;
    case FaultInjector::Fault::TokenExpired:
        operation->_fail(
            CloudError(CloudErrorCode::ChangeTokenExpired, QStringLiteral("The change token has expired")));
        return;
    case FaultInjector::Fault::Delay:
        _scheduler->schedule([self = shared_from_this(), operation, scope] { self->_perform(operation, scope, false); },
                             rule->delay);
        return;
    case FaultInjector::Fault::ZoneDeleted: {
        const QStringList zones = operation->_target().zoneNames;
        // For a rule without a zone, the request's first zone is used. value(0) gives an empty
        // string on an empty list, and then nothing is deleted.
        const QString zone = rule->zoneName.isEmpty() ? zones.value(0) : rule->zoneName;
        if (!zone.isEmpty()) {
            _backend->deleteZoneOnServer(RecordZoneID(zone));
        }
        operation->_execute(*_backend, scope);
        return;
    }
    case FaultInjector::Fault::LoseResponse:
        // The server does the work while the callbacks stay mute, as when a reply is lost on the
        // way. The flag must be cleared before _fail, which also goes through _deliver and would
        // otherwise never reach the caller.
        operation->_silenced = true;
        operation->_execute(*_backend, scope);
        operation->_silenced = false;
        operation->_fail(CloudError(CloudErrorCode::NetworkFailure, QStringLiteral("The connection was lost")));
        return;
    }
}

} // namespace platform::cloud
