#pragma once

#include "platform/cloud/Backend.h"
#include "platform/cloud/CloudError.h"
#include "platform/cloud/DatabaseScope.h"
#include "platform/cloud/FaultInjector.h"

#include <atomic>
#include <utility>

namespace platform::cloud {

enum class QualityOfService { Default, UserInteractive, UserInitiated, Utility, Background };

// One request to the cloud with its callbacks, added to a database or a
// container, which run it on the layer's queue. Its callbacks are called on
// that queue, each at most once per item and the final one exactly once;
// an empty callback is skipped. The parameters are read when the operation
// is added; changing them later changes nothing.
class Operation {
public:
    virtual ~Operation() = default;

    // Recorded for the caller's sake; the layer's one queue serves all alike.
    QualityOfService qualityOfService = QualityOfService::Default;

    // An operation cancelled before it runs ends with "operation cancelled".
    void cancel() { _cancelled = true; }
    bool isCancelled() const { return _cancelled; }

protected:
    friend class OperationRunner;

    // What the request touches, for the fault injector.
    virtual FaultInjector::Target _target() const = 0;
    // Copies what the caller handed over.
    virtual void _takeSnapshot() {}
    // Does the work against the server and calls the callbacks.
    virtual void _execute(Backend& backend, DatabaseScope scope) = 0;
    // Ends with the error, through the final callback alone.
    virtual void _fail(const CloudError& error) = 0;

    // Calls a callback unless the answer is being lost on purpose.
    template <typename Callback, typename... Arguments>
    void _deliver(const Callback& callback, Arguments&&... arguments) const
    {
        if (callback && !_silenced) {
            callback(std::forward<Arguments>(arguments)...);
        }
    }

private:
    std::atomic<bool> _cancelled = false;
    bool _silenced = false;
};

} // namespace platform::cloud
