#pragma once

#include "platform/cloud/Operation.h"

#include <functional>

namespace platform::cloud {

// An operation made of two functions: the work, which asks the server and
// returns the reply to deliver, and the failure. The convenience calls of
// databases and containers run through it, so they meet the queue and the
// fault injector like every other operation.
class BlockOperation final : public Operation {
public:
    using Reply = std::function<void()>;
    using Work = std::function<Reply(Backend& backend, DatabaseScope scope)>;
    using Failure = std::function<void(const CloudError& error)>;

    BlockOperation(FaultInjector::Target target, Work work, Failure failure);

protected:
    FaultInjector::Target _target() const override { return _targetValue; }
    void _execute(Backend& backend, DatabaseScope scope) override;
    void _fail(const CloudError& error) override;

private:
    FaultInjector::Target _targetValue;
    Work _work;
    Failure _failure;
};

} // namespace platform::cloud
