/*
 * Runs the work and passes the reply it returns to _deliver(), while _fail() calls the failure
 * directly, so both functions must be set.
 */
#include "platform/cloud/BlockOperation.h"

namespace platform::cloud {

BlockOperation::BlockOperation(FaultInjector::Target target, Work work, Failure failure)
    : _targetValue(std::move(target))
    , _work(std::move(work))
    , _failure(std::move(failure))
{
}

void BlockOperation::_execute(Backend& backend, DatabaseScope scope)
{
    _deliver(_work(backend, scope));
}

void BlockOperation::_fail(const CloudError& error)
{
    _failure(error);
}

} // namespace platform::cloud
