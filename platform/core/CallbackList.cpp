/*
 * Ends a registration by running its cancel function at most once, whether through reset(),
 * destruction or assignment.
 */
#include "platform/core/CallbackList.h"

#include <utility>

namespace platform {

Registration::Registration(std::function<void()> cancel) : _cancel(std::move(cancel)) {}

Registration::Registration(Registration&& other) noexcept : _cancel(std::exchange(other._cancel, {})) {}

Registration& Registration::operator=(Registration&& other) noexcept
{
    if (this != &other) {
        reset();
        _cancel = std::exchange(other._cancel, {});
    }
    return *this;
}

Registration::~Registration() { reset(); }

void Registration::reset()
{
    // Emptied before the call, so a reset() made from within cancel finds nothing left to run.
    if (auto cancel = std::exchange(_cancel, {})) {
        cancel();
    }
}

} // namespace platform
