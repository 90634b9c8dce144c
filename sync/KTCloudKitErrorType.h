#pragma once

#include <cstdint>

// The decision every cloud completion gets from KTCloudKitErrorHandler.
enum class KTCloudKitErrorType : std::int64_t {
    // Give up; a pass posts the fatal and the error notices.
    Fatal = 0,
    // Try again after the delay the server gives.
    Retry = 2,
    NetworkUnavailable = 3,
    // The record does not exist on the server.
    UnknownItem = 4,
    // The server's copy changed since it was read.
    ServerRecordChanged = 5,
    // Some items of a batch failed.
    PartialFailure = 6,
    NotAuthenticated = 7,
    ChangeTokenExpired = 8,
    None = 9,
};
