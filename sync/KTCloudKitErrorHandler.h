#pragma once

#include "sync/KTCloudKitErrorType.h"

#include "service/KTCloudKitManaging.h"

#include "platform/cloud/CloudError.h"

#include <optional>

// Turns an error of the cloud, or none, into the decision the sync acts on.
// Only the cloud's own codes are looked up; an error of another domain is
// fatal whatever its number. Any thread.
class KTCloudKitErrorHandler {
public:
    KTCloudKitErrorHandler() = delete;

    static KTCloudKitErrorType handleError(const std::optional<platform::cloud::CloudError>& error);
    // The same for an error as the service hears it, which names its domain.
    static KTCloudKitErrorType handleError(const std::optional<KTCloudKitError>& error);
    // The decision for a code of the cloud's domain.
    static KTCloudKitErrorType typeForCode(std::int64_t code);

    // The cloud's error as the service hears it.
    static KTCloudKitError serviceError(const platform::cloud::CloudError& error);
    // Hands the error (or nothing) to the failure, when there is one.
    static void fail(const KTCloudKitFailure& failure, const std::optional<platform::cloud::CloudError>& error);
};
