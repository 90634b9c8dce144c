/*
 * Pins down how sync errors are turned into decisions, and which of them leave a line in the log.
 * One test walks a table of cloud error codes through the CloudError overload; the other feeds
 * code and domain pairs to the KTCloudKitError overload. Both capture the log, so an extra message
 * fails them as surely as a missing one.
 */
#include "sync/KTCloudKitErrorHandler.h"

#include "platform/cloud/CloudError.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using platform::cloud::CloudError;
using platform::cloud::CloudErrorCode;
using T = KTCloudKitErrorType;

const auto kLogPrefix = QStringLiteral("Error syncing with iCloud: Error code ");

TEST(KTCloudKitErrorHandlerTest, EveryCodeOfTheCloudHasItsDecisionAndOnlyTheListedOnesAreLogged)
{
    // The two columns are independent: every logged code here is Fatal, yet Fatal does not imply
    // logging. Code 5 is Fatal and logged, code 1 is Fatal and silent.
    struct Expected {
        T type;
        bool logged;
    };
    const std::map<std::int64_t, Expected> table = {
        {1, {T::Fatal, false}},
        {2, {T::PartialFailure, false}},
        {3, {T::NetworkUnavailable, false}},
        {4, {T::NetworkUnavailable, false}},
        {5, {T::Fatal, true}},
        {6, {T::Retry, false}},
        {7, {T::Retry, false}},
        {8, {T::Fatal, true}},
        {9, {T::NotAuthenticated, false}},
        {10, {T::Fatal, false}},
        {11, {T::UnknownItem, false}},
        {12, {T::Fatal, false}},
        {13, {T::Fatal, true}},
        {14, {T::ServerRecordChanged, false}},
        {15, {T::Fatal, false}},
        {16, {T::Fatal, true}},
        {17, {T::Fatal, true}},
        {18, {T::Fatal, true}},
        {19, {T::Fatal, true}},
        {20, {T::Fatal, true}},
        {21, {T::ChangeTokenExpired, false}},
        {22, {T::Fatal, true}},
        {23, {T::Retry, false}},
        {24, {T::Fatal, true}},
        {25, {T::Fatal, true}},
        {26, {T::Fatal, true}},
        {27, {T::Retry, false}},
        {28, {T::Fatal, true}},
        {29, {T::Fatal, false}},
        {33, {T::Fatal, false}},
    };
    for (const auto& [code, expected] : table) {
        // A new capture for each code keeps the message count below from including earlier rows.
        platform::Log::Capture log;
        // A retryable code needs no retry-after to be rated retryable.
        const CloudError error(static_cast<CloudErrorCode>(code), QStringLiteral("text"));
        EXPECT_EQ(KTCloudKitErrorHandler::handleError(std::optional<CloudError>(error)), expected.type) << code;
        EXPECT_EQ(log.contains(kLogPrefix + QString::number(code)), expected.logged) << code;
        // Catches a second message, or one with different wording, that the check for the prefix
        // would let through.
        EXPECT_EQ(log.messages().size(), expected.logged ? 1 : 0) << code;
    }
}

TEST(KTCloudKitErrorHandlerTest, NoErrorIsNoneAndAnotherDomainIsFatalWhateverItsNumber)
{
    platform::Log::Capture log;
    // An empty optional stands for success in both overloads.
    EXPECT_EQ(KTCloudKitErrorHandler::handleError(std::optional<CloudError>()), T::None);
    EXPECT_EQ(KTCloudKitErrorHandler::handleError(std::optional<KTCloudKitError>()), T::None);

    // The domain is weighed before the number: 11 is UnknownItem in the cloud's domain but Fatal
    // in NSCocoaErrorDomain. Code 0 is Fatal even in the cloud's own domain.
    const struct {
        std::int64_t code;
        QString domain;
        T type;
    } cases[] = {
        {-1001, QStringLiteral("NSURLErrorDomain"), T::Fatal},
        {0, CloudError::domain(), T::Fatal},
        // Numbers that mean "retry" or "unknown item" to the cloud mean something else elsewhere.
        {7, QStringLiteral("NSPOSIXErrorDomain"), T::Fatal},
        {11, QStringLiteral("NSCocoaErrorDomain"), T::Fatal},
        {11, CloudError::domain(), T::UnknownItem},
        {6, CloudError::domain(), T::Retry},
    };
    for (const auto& testCase : cases) {
        const KTCloudKitError error{testCase.code, QStringLiteral("text"), testCase.domain};
        EXPECT_EQ(KTCloudKitErrorHandler::handleError(std::optional<KTCloudKitError>(error)), testCase.type)
            << testCase.code << " " << testCase.domain.toStdString();
    }
    // One capture spans the whole test, so none of these cases may log, the Fatal ones included.
    EXPECT_TRUE(log.messages().isEmpty());
}

} // namespace
