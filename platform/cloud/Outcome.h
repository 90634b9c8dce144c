/*
 * Carries either a value or a CloudError out of a call in one variant, so a caller asks
 * isSuccess() before reading value() or error().
 */
#pragma once

#include "platform/cloud/CloudError.h"

#include <optional>
#include <utility>
#include <variant>

namespace platform::cloud {

// A result or the error that stood in its way.
template <typename T> class Outcome {
public:
    // Implicit, like the constructor below, so a function can return a plain value or a plain
    // error.
    Outcome(T value)
        : _state(std::move(value))
    {
    }
    Outcome(CloudError error)
        : _state(std::move(error))
    {
    }

    bool isSuccess() const { return std::holds_alternative<T>(_state); }
    // Throws std::bad_variant_access when an error is held.
    const T& value() const { return std::get<T>(_state); }
    T& value() { return std::get<T>(_state); }
    const CloudError& error() const { return std::get<CloudError>(_state); }
    std::optional<CloudError> errorIfAny() const
    {
        return isSuccess() ? std::nullopt : std::optional<CloudError>(error());
    }

private:
    std::variant<T, CloudError> _state;
};

} // namespace platform::cloud
