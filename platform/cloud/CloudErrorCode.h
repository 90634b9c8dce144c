/*
 * Gives each failure a fixed 64-bit number, which CloudError::codeValue() hands out as it is. The
 * values run from 1 to 33 without a gap, and 0 names nothing. Changing a number changes what
 * callers receive.
 */
#pragma once

#include <cstdint>

namespace platform::cloud {

// The codes of the cloud's error domain, numbered as the callers expect.
enum class CloudErrorCode : std::int64_t {
    InternalError = 1,
    PartialFailure = 2,
    NetworkUnavailable = 3,
    // Container's push check repeats its request once on this code and gives up on others.
    NetworkFailure = 4,
    BadContainer = 5,
    ServiceUnavailable = 6,
    RequestRateLimited = 7,
    MissingEntitlement = 8,
    NotAuthenticated = 9,
    PermissionFailure = 10,
    UnknownItem = 11,
    InvalidArguments = 12,
    ResultsTruncated = 13,
    ServerRecordChanged = 14,
    ServerRejectedRequest = 15,
    AssetFileNotFound = 16,
    AssetFileModified = 17,
    IncompatibleVersion = 18,
    ConstraintViolation = 19,
    OperationCancelled = 20,
    ChangeTokenExpired = 21,
    BatchRequestFailed = 22,
    ZoneBusy = 23,
    BadDatabase = 24,
    QuotaExceeded = 25,
    ZoneNotFound = 26,
    LimitExceeded = 27,
    UserDeletedZone = 28,
    TooManyParticipants = 29,
    AlreadyShared = 30,
    ReferenceViolation = 31,
    ManagedAccountRestricted = 32,
    ParticipantMayNeedVerification = 33,
};

} // namespace platform::cloud
