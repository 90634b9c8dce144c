// Each fault of the injector reaches the caller with its code and its
// retry-after, and leaves the server as the fault says.
#include "tests/platform/cloud/CloudDevice.h"
#include "tests/platform/cloud/CloudServer.h"
#include "tests/support/ManualClockScope.h"

#include "platform/cloud/FetchRecordsOperation.h"

#include <gtest/gtest.h>

#include <functional>

namespace tests::cloud {
namespace {

using namespace platform::cloud;
using Request = FaultInjector::Request;
using Fault = FaultInjector::Fault;

constexpr std::int64_t kStart = 1'700'000'000'000;
const auto kPrivate = DatabaseScope::Private;

// Gives each test a server with one device, a Reminders zone and a stored record "kept". The
// record "new" is the one the tests try to write, so whether it exists afterwards tells if a
// faulted request did its work.
class FaultInjectorTest : public ::testing::Test {
public:
    void SetUp() override
    {
        alice = std::make_unique<CloudDevice>(server.open(QStringLiteral("alice"), QStringLiteral("mac")));
        // An empty optional means success here, hence the ASSERT_FALSE. The zone has to exist
        // before a record can be saved into it.
        ASSERT_FALSE(alice->createZone(QStringLiteral("Reminders")));
        ASSERT_FALSE(alice->save({reminderRecord(QStringLiteral("kept"), QStringLiteral("Kept"))}).error);
        // Taken after the zone and "kept" are stored, so a later fetch from this token reports
        // what changed since the setup.
        token = alice->databaseChanges(kPrivate, std::nullopt).token;
    }

    // Returns an empty optional when the save went through, otherwise the error of the whole
    // request.
    std::optional<CloudError> saveNew()
    {
        return alice->save({reminderRecord(QStringLiteral("new"), QStringLiteral("N"))}).error;
    }
    // Asks the server through a fetch of its own, so this is a request too and an active rule that
    // matches it would answer it.
    bool newIsStored()
    {
        return alice->fetchOne(kPrivate, RecordID(QStringLiteral("new"), remindersZone())) != nullptr;
    }

    // Members are built in this order and destroyed in reverse: the clock is in place before the
    // server and the device, and the device goes before the server it was opened on.
    ManualClockScope clock{kStart};
    EmbeddedCloudServer server;
    std::unique_ptr<CloudDevice> alice;
    std::optional<ServerChangeToken> token;
};

TEST_F(FaultInjectorTest, EachFaultReachesTheCallerWithItsCodeAndRetryAfter)
{
    // One row of the table: the rule to install, the request that should meet it, and the error
    // expected back. An empty retryAfter means the error must carry no such value.
    struct Case {
        const char* name;
        FaultInjector::Rule rule;
        std::function<std::optional<CloudError>(FaultInjectorTest&)> request;
        CloudErrorCode code;
        std::optional<double> retryAfter;
        // Whether the request's work reached the server.
        std::function<bool(FaultInjectorTest&)> applied;
    };
    auto save = [](FaultInjectorTest& test) { return test.saveNew(); };
    auto stored = [](FaultInjectorTest& test) { return test.newIsStored(); };
    // The loop expects applied to be false for each row. The lost response is the one fault that
    // lets the save happen, so its row negates the check: "new" must be stored although the caller
    // got NetworkFailure. The token row writes nothing and returns a plain false.
    const Case cases[] = {
        {"service unavailable",
         {.request = Request::ModifyRecords,
          .fault = Fault::Error,
          .code = CloudErrorCode::ServiceUnavailable,
          .retryAfterSeconds = 3.0},
         save,
         CloudErrorCode::ServiceUnavailable,
         3.0,
         stored},
        {"rate limited",
         {.request = Request::ModifyRecords,
          .fault = Fault::Error,
          .code = CloudErrorCode::RequestRateLimited,
          .retryAfterSeconds = 2.5},
         save,
         CloudErrorCode::RequestRateLimited,
         2.5,
         stored},
        {"zone busy, by zone",
         {.zoneName = QStringLiteral("Reminders"),
          .fault = Fault::Error,
          .code = CloudErrorCode::ZoneBusy,
          .retryAfterSeconds = 1.0},
         save,
         CloudErrorCode::ZoneBusy,
         1.0,
         stored},
        {"limit exceeded, by record",
         {.recordName = QStringLiteral("new"), .fault = Fault::Error, .code = CloudErrorCode::LimitExceeded},
         save,
         CloudErrorCode::LimitExceeded,
         std::nullopt,
         stored},
        {"response lost after the work",
         {.request = Request::ModifyRecords, .fault = Fault::LoseResponse},
         save,
         CloudErrorCode::NetworkFailure,
         std::nullopt,
         [](FaultInjectorTest& test) { return !test.newIsStored(); }},
        {"token expired",
         {.request = Request::FetchDatabaseChanges, .fault = Fault::TokenExpired},
         [](FaultInjectorTest& test) { return test.alice->databaseChanges(kPrivate, test.token).error; },
         CloudErrorCode::ChangeTokenExpired,
         std::nullopt,
         [](FaultInjectorTest&) { return false; }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The framework has already run this once before the test body. Running it again gives
        // each case a new device and a new token, but the server stays the same and keeps the
        // records of earlier cases.
        SetUp();
        // Removes a "new" left by an earlier case, such as the lost response. This must come
        // before addRule, because the deletion is itself a ModifyRecords request and would use up
        // the rule's single answer.
        alice->modify(kPrivate, {}, {RecordID(QStringLiteral("new"), remindersZone())});
        alice->faults().addRule(testCase.rule);
        const std::optional<CloudError> error = testCase.request(*this);
        // Stops here if no error came, as the next lines dereference it.
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), testCase.code);
        EXPECT_EQ(error->retryAfterSeconds(), testCase.retryAfter);
        // Faults that answer in the server's place leave it untouched.
        EXPECT_FALSE(testCase.applied(*this));
        // A rule answers once by default.
        alice->faults().removeAllRules();
    }
}

TEST_F(FaultInjectorTest, ZoneDeletedOnTheServerNamesTheZoneInTheItemError)
{
    alice->faults().addRule({.request = Request::ModifyRecords, .fault = Fault::ZoneDeleted});
    auto result = alice->save({reminderRecord(QStringLiteral("new"), QStringLiteral("N"))});
    ASSERT_TRUE(result.error);
    // The error of the request holds one error per record, keyed by record ID. If "new" has no
    // entry, at() throws and the test fails.
    EXPECT_EQ(result.error->partialErrorsByItemID().at(RecordID(QStringLiteral("new"), remindersZone())).code(),
              CloudErrorCode::UserDeletedZone);
    // The zone is really gone from the server, not just reported so: the changes since the setup's
    // token list it as deleted.
    EXPECT_EQ(alice->databaseChanges(kPrivate, token).deleted, std::vector{remindersZone()});
}

TEST_F(FaultInjectorTest, RulesMatchTheirRequestAndAnswerAsOftenAsToldThenLetRequestsThrough)
{
    // No code is given, and the checks below expect ServiceUnavailable as the default. With times
    // set to 2, the first two matching fetches fail and the third succeeds.
    alice->faults().addRule({.request = Request::FetchRecords,
                             .recordName = QStringLiteral("kept"),
                             .fault = Fault::Error,
                             .retryAfterSeconds = 1.0,
                             .times = 2});
    const RecordID kept(QStringLiteral("kept"), remindersZone());
    // Requests the rule does not match pass untouched.
    EXPECT_FALSE(saveNew());
    // The same kind of request for another record passes, so both the request and the record name
    // must match. Neither this fetch nor the save before it counts towards the two answers.
    EXPECT_FALSE(alice->fetch(kPrivate, {RecordID(QStringLiteral("new"), remindersZone())}).error);
    EXPECT_EQ(alice->fetch(kPrivate, {kept}).error->code(), CloudErrorCode::ServiceUnavailable);
    EXPECT_EQ(alice->fetch(kPrivate, {kept}).error->code(), CloudErrorCode::ServiceUnavailable);
    EXPECT_FALSE(alice->fetch(kPrivate, {kept}).error);
    // Without a token the token rule does not fire.
    alice->faults().addRule({.request = Request::FetchDatabaseChanges, .fault = Fault::TokenExpired});
    EXPECT_FALSE(alice->databaseChanges(kPrivate, std::nullopt).error);
    // The fetch without a token did not use the rule up, so it still answers this one.
    EXPECT_EQ(alice->databaseChanges(kPrivate, token).error->code(), CloudErrorCode::ChangeTokenExpired);
}

TEST_F(FaultInjectorTest, NetworkDownFailsEveryRequestAndLeavesTheAccountUndetermined)
{
    alice->faults().setNetworkDown(true);
    EXPECT_EQ(saveNew()->code(), CloudErrorCode::NetworkUnavailable);
    EXPECT_EQ(alice->databaseChanges(kPrivate, token).error->code(), CloudErrorCode::NetworkUnavailable);
    // The account query fails as well, and reports both an undetermined status and the reason.
    auto [status, error] = alice->accountStatus();
    EXPECT_EQ(status, AccountStatus::CouldNotDetermine);
    EXPECT_EQ(error->code(), CloudErrorCode::NetworkUnavailable);
    alice->faults().setNetworkDown(false);
    // The same save that failed above now succeeds, so the outage leaves nothing behind once it is
    // lifted.
    EXPECT_FALSE(saveNew());
    EXPECT_TRUE(newIsStored());
}

TEST_F(FaultInjectorTest, ADelayHoldsTheRequestBackOnTheManualClock)
{
    // The request is held for 2000 ms of manual time. Advancing by 1999 must leave it unanswered,
    // and 1 more reaches the limit exactly.
    alice->faults().addRule(
        {.request = Request::FetchRecords, .fault = Fault::Delay, .delay = std::chrono::milliseconds(2000)});
    bool answered = false;
    auto operation =
        std::make_shared<FetchRecordsOperation>(std::vector{RecordID(QStringLiteral("kept"), remindersZone())});
    // Set before the operation is added, so that the answer finds its block. A delayed request
    // still ends normally, with the record and no error.
    operation->fetchRecordsCompletionBlock = [&](const auto& found, const std::optional<CloudError>& error) {
        answered = true;
        EXPECT_FALSE(error);
        EXPECT_EQ(found.size(), 1u);
    };
    alice->container().privateCloudDatabase()->add(operation);
    alice->scheduler().advance(clock.clock(), std::chrono::milliseconds(1999));
    // The flag is read right after advance returns, so the test relies on due callbacks having run
    // by then.
    EXPECT_FALSE(answered);
    alice->scheduler().advance(clock.clock(), std::chrono::milliseconds(1));
    EXPECT_TRUE(answered);
}

TEST_F(FaultInjectorTest, ACancelledOperationEndsAsCancelled)
{
    bool answered = false;
    auto operation =
        std::make_shared<FetchRecordsOperation>(std::vector{RecordID(QStringLiteral("kept"), remindersZone())});
    operation->fetchRecordsCompletionBlock = [&](const auto&, const std::optional<CloudError>& error) {
        answered = true;
        EXPECT_EQ(error->code(), CloudErrorCode::OperationCancelled);
    };
    alice->container().privateCloudDatabase()->add(operation);
    // Cancelled after being added but before the test drives the device on. The completion block
    // must still be called, with OperationCancelled as its error, so a caller waiting for the end
    // is not left without one.
    operation->cancel();
    alice->runToEnd(answered);
}

} // namespace
} // namespace tests::cloud
