/*
 * Runs the operations of a cloud manager without an account through one table and counts what each
 * reports back. Every row is a lambda that starts one operation with a success callback and the
 * failure callback of a fresh Answer. The counters are read directly after the call, without
 * waiting, so a callback that came later would count as missing. Only the modify row expects an
 * error object; the others fail with an empty one. The sync and access flags are read last, after
 * all operations have run.
 */
#include "service/KTNoAccountCloudKitManager.h"

#include "platform/cloud/CloudError.h"
#include "platform/cloud/CloudErrorCode.h"
#include "tests/support/ReminderBuilder.h"

#include <gtest/gtest.h>

namespace {

using platform::cloud::CloudErrorCode;
using platform::cloud::RecordID;
using platform::cloud::RecordPtr;

// What one operation told its caller.
struct Answer {
    // Counters instead of flags, so that a callback used twice is noticed as well as one never
    // used.
    int successes = 0;
    int failures = 0;
    std::optional<KTCloudKitError> error;

    // The callback keeps a pointer to this Answer, so the Answer must stay in place and outlive
    // the operation it is passed to.
    KTCloudKitFailure failure()
    {
        return [this](const std::optional<KTCloudKitError>& received) {
            ++failures;
            error = received;
        };
    }
};

// Without an account every operation that has a failure callback uses it, at
// once and exactly once; none reports success and none stays silent.
TEST(KTNoAccountCloudKitManagerTest, EveryRecordOperationFailsAtOnce)
{
    // Declared before the manager that is built from it, and therefore destroyed after it.
    KTUserDefaults defaults(QStringLiteral("no-account-test"));
    KTNoAccountCloudKitManager manager(defaults);
    const auto reminder = tests::ReminderBuilder().titled(QStringLiteral("Milk")).withID(QStringLiteral("r1")).build();
    const RecordID recordID = manager.ckRecordIDWithRecordName(QStringLiteral("r1"));
    EXPECT_EQ(recordID, RecordID(QStringLiteral("r1"))) << "no zone was learned: the default zone";

    struct Case {
        const char* name;
        std::function<void(Answer&)> call;
        // The modify request has no "no access" answer of its own.
        bool carriesError;
    };
    // The lambdas capture the manager, the reminder and the record ID by reference, which holds
    // because they run within this test body.
    const std::vector<Case> cases = {
        {"save",
         [&](Answer& a) {
             manager.saveReminderToCloudKit(
                 reminder, true, [&a](const RecordPtr&) { ++a.successes; }, a.failure());
         },
         false},
        {"update",
         [&](Answer& a) {
             manager.updateReminderOnCloudKit(
                 reminder, true, [&a] { ++a.successes; }, a.failure());
         },
         false},
        {"delete",
         [&](Answer& a) {
             manager.deleteReminderOnCloudKit(
                 reminder, true, [&a] { ++a.successes; }, a.failure());
         },
         false},
        {"bulk",
         [&](Answer& a) {
             manager.bulkUpdateRemindersOnCloudKit(
                 {reminder}, true, false, false, [&a] { ++a.successes; }, a.failure());
         },
         false},
        {"fetch",
         [&](Answer& a) {
             manager.fetchRecordOnCloudkitWithRecordID(
                 recordID, false, true, [&a](const RecordPtr&) { ++a.successes; }, a.failure());
         },
         false},
        {"zone", [&](Answer& a) { manager.fetchPrivateRecordZoneWithCompletion([&a] { ++a.successes; }, a.failure()); },
         false},
        {"leave share",
         [&](Answer& a) {
             manager.leaveCKShareForReminder(
                 reminder, recordID, [&a] { ++a.successes; }, a.failure());
         },
         false},
        {"modify",
         [&](Answer& a) {
             manager.saveRecordsToCloudkit(
                 {std::make_shared<platform::cloud::Record>(QStringLiteral("Reminder"), recordID)}, {}, true, false,
                 true, [&a](const auto&, const auto&) { ++a.successes; }, a.failure());
         },
         true},
    };
    for (const auto& c : cases) {
        // The trace adds the row's name to any failure below, since the checks themselves are the
        // same for all rows.
        SCOPED_TRACE(c.name);
        Answer answer;
        c.call(answer);
        EXPECT_EQ(answer.successes, 0);
        EXPECT_EQ(answer.failures, 1);
        // Checked in both directions: an error where none is expected fails the row just as a
        // missing one does.
        ASSERT_EQ(answer.error.has_value(), c.carriesError);
        if (answer.error) {
            // The error holds its code as a plain integer, hence the cast. A code has meaning only
            // within its domain, so both are compared.
            EXPECT_EQ(answer.error->code, static_cast<std::int64_t>(CloudErrorCode::NotAuthenticated));
            EXPECT_EQ(answer.error->domain, platform::cloud::CloudError::domain());
            EXPECT_FALSE(answer.error->description.isEmpty());
        }
    }

    // Pushes change nothing and flags stay down.
    manager.remoteRecordIDWasUpdated(recordID);
    manager.handleRemoteShareNotification({});
    // After a failed operation of each kind, a sync flag that was raised and not lowered again
    // would show here.
    EXPECT_FALSE(manager.isSyncing());
    EXPECT_FALSE(manager.hasiCloudAccess());
}

} // namespace
