/*
 * Reduces cloud error codes to the smaller set of KTCloudKitErrorType values through one table.
 * Both handleError overloads answer None for an absent error and otherwise rely on typeForCode,
 * but the one taking a KTCloudKitError checks the domain first. In the other direction,
 * serviceError turns a cloud error into a KTCloudKitError that still classifies the same way, and
 * fail passes that to a callback.
 */
#include "sync/KTCloudKitErrorHandler.h"

#include "platform/cloud/CloudErrorCode.h"
#include "platform/core/Log.h"

#include <array>

namespace {

using platform::cloud::CloudError;
using platform::cloud::CloudErrorCode;

const auto kLogPattern = QStringLiteral("Error syncing with iCloud: Error code %ld");

// One row of the table; logged only decides whether a lookup writes a log line and has no effect
// on the type returned.
struct Mapping {
    CloudErrorCode code;
    KTCloudKitErrorType type;
    bool logged;
};

// Codes may share a type, but each needs a single row, since the first match wins. For example,
// ServiceUnavailable, RequestRateLimited, ZoneBusy and LimitExceeded all become Retry. The rows
// that log are all Fatal, though some Fatal rows, such as PermissionFailure, stay silent.
constexpr std::array kMappings = {
    Mapping{CloudErrorCode::InternalError, KTCloudKitErrorType::Fatal, false},
    Mapping{CloudErrorCode::PartialFailure, KTCloudKitErrorType::PartialFailure, false},
    Mapping{CloudErrorCode::NetworkUnavailable, KTCloudKitErrorType::NetworkUnavailable, false},
    Mapping{CloudErrorCode::NetworkFailure, KTCloudKitErrorType::NetworkUnavailable, false},
    Mapping{CloudErrorCode::BadContainer, KTCloudKitErrorType::Fatal, true},
    Mapping{CloudErrorCode::ServiceUnavailable, KTCloudKitErrorType::Retry, false},
    Mapping{CloudErrorCode::RequestRateLimited, KTCloudKitErrorType::Retry, false},
    Mapping{CloudErrorCode::MissingEntitlement, KTCloudKitErrorType::Fatal, true},
    Mapping{CloudErrorCode::NotAuthenticated, KTCloudKitErrorType::NotAuthenticated, false},
    Mapping{CloudErrorCode::PermissionFailure, KTCloudKitErrorType::Fatal, false},
    Mapping{CloudErrorCode::UnknownItem, KTCloudKitErrorType::UnknownItem, false},
    Mapping{CloudErrorCode::InvalidArguments, KTCloudKitErrorType::Fatal, false},
    Mapping{CloudErrorCode::ResultsTruncated, KTCloudKitErrorType::Fatal, true},
    Mapping{CloudErrorCode::ServerRecordChanged, KTCloudKitErrorType::ServerRecordChanged, false},
    Mapping{CloudErrorCode::ServerRejectedRequest, KTCloudKitErrorType::Fatal, false},
    Mapping{CloudErrorCode::AssetFileNotFound, KTCloudKitErrorType::Fatal, true},
    Mapping{CloudErrorCode::AssetFileModified, KTCloudKitErrorType::Fatal, true},
    Mapping{CloudErrorCode::IncompatibleVersion, KTCloudKitErrorType::Fatal, true},
    Mapping{CloudErrorCode::ConstraintViolation, KTCloudKitErrorType::Fatal, true},
    Mapping{CloudErrorCode::OperationCancelled, KTCloudKitErrorType::Fatal, true},
    Mapping{CloudErrorCode::ChangeTokenExpired, KTCloudKitErrorType::ChangeTokenExpired, false},
    Mapping{CloudErrorCode::BatchRequestFailed, KTCloudKitErrorType::Fatal, true},
    Mapping{CloudErrorCode::ZoneBusy, KTCloudKitErrorType::Retry, false},
    Mapping{CloudErrorCode::BadDatabase, KTCloudKitErrorType::Fatal, true},
    Mapping{CloudErrorCode::QuotaExceeded, KTCloudKitErrorType::Fatal, true},
    Mapping{CloudErrorCode::ZoneNotFound, KTCloudKitErrorType::Fatal, true},
    Mapping{CloudErrorCode::LimitExceeded, KTCloudKitErrorType::Retry, false},
    Mapping{CloudErrorCode::UserDeletedZone, KTCloudKitErrorType::Fatal, true},
};

} // namespace

KTCloudKitErrorType KTCloudKitErrorHandler::typeForCode(std::int64_t code)
{
    for (const auto& mapping : kMappings) {
        if (static_cast<std::int64_t>(mapping.code) == code) {
            if (mapping.logged) {
                // The cast matches the %ld in the pattern, which expects a long rather than a
                // 64-bit integer type.
                platform::Log::write(kLogPattern, static_cast<long>(code));
            }
            return mapping.type;
        }
    }
    // A code without a row counts as Fatal and leaves no log line, so a newly introduced code
    // stays Fatal until it gets a row.
    return KTCloudKitErrorType::Fatal;
}

KTCloudKitErrorType KTCloudKitErrorHandler::handleError(const std::optional<platform::cloud::CloudError>& error)
{
    return error ? typeForCode(error->codeValue()) : KTCloudKitErrorType::None;
}

KTCloudKitErrorType KTCloudKitErrorHandler::handleError(const std::optional<KTCloudKitError>& error)
{
    if (!error) {
        return KTCloudKitErrorType::None;
    }
    // Another domain's numbers mean other things: none of them is a cloud decision.
    if (error->domain != platform::cloud::CloudError::domain()) {
        // Returning before the table also skips its logging: the number of QuotaExceeded under a
        // foreign domain gives Fatal with no log line.
        return KTCloudKitErrorType::Fatal;
    }
    return typeForCode(error->code);
}

// Stamping the cloud domain on the result is what lets handleError look its code up in the table
// later.
KTCloudKitError KTCloudKitErrorHandler::serviceError(const CloudError& error)
{
    return KTCloudKitError{error.codeValue(), error.description(), CloudError::domain()};
}

// An empty callback is allowed and ends the call. A set one is called even without an error, and
// then receives nullopt, so it has to check before reading.
void KTCloudKitErrorHandler::fail(const KTCloudKitFailure& failure, const std::optional<CloudError>& error)
{
    if (!failure) {
        return;
    }
    // The explicit optional gives both branches a common type; a bare KTCloudKitError and nullopt
    // have none.
    failure(error ? std::optional<KTCloudKitError>(serviceError(*error)) : std::nullopt);
}
