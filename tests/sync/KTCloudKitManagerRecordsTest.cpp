/*
 * Puts the manager's record operations through injected faults and compares what the caller hears
 * with what the server holds afterwards. Each test connects the device, starts an operation with
 * callbacks that count the answers, and runs the device until idle before it reads the result. A
 * separate counter follows the posted sync errors, because an operation can fail towards its
 * caller without posting one. Retries wait on a manual clock, so a test has to advance it to let
 * them happen.
 */
#include "sync/KTCloudKitManager.h"

#include "sync/KTCloudKitRecord.h"

#include "model/KTReminderKeys.h"

#include "platform/core/NotificationCenter.h"
#include "tests/support/ReminderBuilder.h"
#include "tests/sync/support/SyncFixture.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

namespace K = KTReminderKey;
using platform::cloud::CloudError;
using platform::cloud::CloudErrorCode;
using platform::cloud::FaultInjector;
using platform::cloud::RecordID;
using platform::cloud::RecordPtr;
using tests::ReminderBuilder;

// The common starting date in milliseconds. Tests add 1000 or 2000 to it to settle which version
// of a record is the later one.
constexpr std::int64_t kModified = 1'765'000'000'000;
constexpr double kRetryAfterSeconds = 5.0;

// What one record operation told its caller.
struct Outcome {
    int successes = 0;
    int failures = 0;
    std::optional<KTCloudKitError> error;
    RecordPtr saved;

    // The callbacks made here capture this, so the Outcome has to stay where it is until the
    // operation has answered.
    KTCloudKitSuccess onSuccess()
    {
        return [this] { ++successes; };
    }
    KTCloudKitRecordSuccess onSaved()
    {
        return [this](const RecordPtr& record) {
            ++successes;
            saved = record;
        };
    }
    KTCloudKitFailure onFailure()
    {
        // A failure is counted even when it carries no error, so failures of 1 with an empty error
        // can be told apart from no answer at all.
        return [this](const std::optional<KTCloudKitError>& failure) {
            ++failures;
            error = failure;
        };
    }
};

// The name serves as the reminder's ID, and so as the record name the server is asked for later;
// r0 gets the title "Title of r0".
std::shared_ptr<KTReminderObject> reminderNamed(const QString& name, std::int64_t modified = kModified)
{
    auto reminder = ReminderBuilder().titled(QStringLiteral("Title of ") + name).withID(name).build();
    reminder->setModified_date(KTDate(modified));
    return reminder;
}

class KTCloudKitManagerRecordsTest : public ::testing::Test, public tests::sync::SyncFixture {
protected:
    KTCloudKitManagerRecordsTest()
    {
        _errors = platform::NotificationCenter::defaultCenter().addObserver(
            KTCloudKitManager::syncErrorNotification(), [this](const platform::Notification&) { ++postedErrors; });
    }

    tests::sync::SyncDevice& d() { return *device; }
    // Puts a starting version of the record on the server. The ASSERT leaves only this helper when
    // it fails, so the calling test still runs on.
    void uploadDirectly(const std::shared_ptr<KTReminderObject>& reminder)
    {
        Outcome outcome;
        d().manager().saveReminderToCloudKit(reminder, false, outcome.onSaved(), outcome.onFailure());
        d().runUntilIdle();
        ASSERT_EQ(outcome.successes, 1);
    }
    // With times at 0 the rule does not run out and holds until the rules are removed; the default
    // of 1 spoils a single request.
    void addFault(FaultInjector::Request request, CloudErrorCode code, int times = 1,
                  std::optional<double> retryAfter = std::nullopt)
    {
        FaultInjector::Rule rule;
        rule.request = request;
        rule.code = code;
        rule.times = times;
        rule.retryAfterSeconds = retryAfter;
        d().faults().addRule(rule);
    }

    std::atomic<int> postedErrors = 0;

private:
    platform::Registration _errors;
};

// The faults each single-record operation meets, and what its caller then hears.
enum class Fault { None, NoAccess, RetryThenOk, RetryTwice, UnknownItem, Fatal };
// Both enums index the name tables in nameOf by value, so a new enumerator needs its name at the
// same position there.
enum class Operation { Save, Update, Delete };

// The two results are independent: a save that meets RetryTwice fails and posts an error, while an
// update that meets it fails and posts none.
struct FaultCase {
    Operation operation;
    Fault fault;
    bool succeeds;
    bool errorPosted;
};

std::string nameOf(const FaultCase& c)
{
    static const char* operations[] = {"save", "update", "delete"};
    static const char* faults[] = {"ok", "no access", "retry then ok", "retry twice", "unknown item", "fatal"};
    return std::string(operations[static_cast<int>(c.operation)]) + " / " + faults[static_cast<int>(c.fault)];
}

// Each row runs the same course: prepare the server, set the fault, start the operation, let a
// retry come due if there is one, then compare the caller's answer, the posted errors and the
// server's record.
TEST_F(KTCloudKitManagerRecordsTest, SingleRecordOperationsUnderEachFault)
{
    const std::vector<FaultCase> cases = {
        {Operation::Save, Fault::None, true, false},
        {Operation::Save, Fault::NoAccess, false, false},
        {Operation::Save, Fault::RetryThenOk, true, false},
        {Operation::Save, Fault::RetryTwice, false, true},
        {Operation::Save, Fault::Fatal, false, true},
        {Operation::Update, Fault::None, true, false},
        {Operation::Update, Fault::NoAccess, false, false},
        {Operation::Update, Fault::RetryThenOk, true, false},
        {Operation::Update, Fault::RetryTwice, false, false},
        {Operation::Update, Fault::UnknownItem, false, true},
        {Operation::Update, Fault::Fatal, false, true},
        {Operation::Delete, Fault::None, true, false},
        {Operation::Delete, Fault::NoAccess, false, false},
        {Operation::Delete, Fault::RetryThenOk, true, false},
        {Operation::Delete, Fault::RetryTwice, false, false},
        // A record already gone is a deletion done: no tombstone lives for ever.
        {Operation::Delete, Fault::UnknownItem, true, false},
        {Operation::Delete, Fault::Fatal, false, true},
    };
    d().connect();
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(nameOf(c));
        // Every case gets a record name of its own, r0 to r16 for the 17 rows, so nothing an
        // earlier case left on the server can affect a later one.
        const QString name = QStringLiteral("r%1").arg(index++);
        auto reminder = reminderNamed(name);
        // UnknownItem is brought about by leaving the record off the server, not by a fault rule.
        // The other updates and deletions need a stored record first, and the later date then
        // makes the local version the newer one.
        if (c.operation != Operation::Save && c.fault != Fault::UnknownItem) {
            uploadDirectly(reminder);
            reminder->setTitle(QStringLiteral("changed"));
            reminder->setModified_date(KTDate(kModified + 1000));
        }
        // An update reads the server's record before it writes, so its fault is placed on the
        // fetch; a save and a deletion meet theirs on the modify request.
        const auto request = c.operation == Operation::Update ? FaultInjector::Request::FetchRecords
                                                              : FaultInjector::Request::ModifyRecords;
        switch (c.fault) {
        case Fault::None:
        case Fault::NoAccess:
        case Fault::UnknownItem:
            break;
        case Fault::RetryThenOk:
            addFault(request, CloudErrorCode::RequestRateLimited, 1, kRetryAfterSeconds);
            break;
        case Fault::RetryTwice:
            // Two uses cover the first attempt and its one retry. The clock is advanced only once
            // below, so the failure must be reported after that retry without waiting for another.
            addFault(request, CloudErrorCode::ServiceUnavailable, 2, kRetryAfterSeconds);
            break;
        case Fault::Fatal:
            addFault(request, CloudErrorCode::PermissionFailure);
            break;
        }
        // The account check runs while the network is down, which leaves the manager without
        // iCloud access. The network is back before the operation starts, so what refuses it is
        // that remembered state and not a failing request.
        if (c.fault == Fault::NoAccess) {
            d().faults().setNetworkDown(true);
            d().manager().checkAccount(nullptr);
            d().runUntilIdle();
            d().faults().setNetworkDown(false);
            ASSERT_FALSE(d().manager().hasiCloudAccess());
        }
        // Reset after the preparation, so that only errors posted by the operation itself are
        // counted.
        postedErrors = 0;
        Outcome outcome;
        switch (c.operation) {
        case Operation::Save:
            d().manager().saveReminderToCloudKit(reminder, true, outcome.onSaved(), outcome.onFailure());
            break;
        case Operation::Update:
            d().manager().updateReminderOnCloudKit(reminder, true, outcome.onSuccess(), outcome.onFailure());
            break;
        case Operation::Delete:
            d().manager().deleteReminderOnCloudKit(reminder, true, outcome.onSuccess(), outcome.onFailure());
            break;
        }
        d().runUntilIdle();
        if (c.fault == Fault::RetryThenOk || c.fault == Fault::RetryTwice) {
            EXPECT_EQ(outcome.successes + outcome.failures, 0) << "nothing is said before the retry";
            // The clock moves by 5.0 * 1000 = 5000 ms, exactly the delay the fault asked for, so
            // the retry must be due at that moment and no later.
            d().advance(clockScope.clock(), std::chrono::milliseconds(static_cast<int>(kRetryAfterSeconds * 1000)));
        }
        EXPECT_EQ(outcome.successes, c.succeeds ? 1 : 0);
        EXPECT_EQ(outcome.failures, c.succeeds ? 0 : 1);
        // Missing access is the one failure reported without an error; a caller can tell it from a
        // refusal by the server.
        EXPECT_EQ(outcome.error.has_value(), !c.succeeds && c.fault != Fault::NoAccess);
        EXPECT_EQ(postedErrors > 0, c.errorPosted);

        const RecordPtr server = d().serverRecord(name);
        if (c.operation == Operation::Delete) {
            // A failed deletion must leave the record in place, and a successful one must leave
            // none, which also holds for the record that was never uploaded.
            EXPECT_EQ(server == nullptr, c.succeeds);
        } else if (c.succeeds) {
            ASSERT_TRUE(server);
            EXPECT_EQ(server->stringForKey(K::title), reminder->title());
        }
        if (c.operation == Operation::Save && c.succeeds) {
            // The record as the server saved it: its change tag lets the caller save it again.
            ASSERT_TRUE(outcome.saved);
            EXPECT_EQ(outcome.saved->recordID(), server->recordID());
            EXPECT_EQ(outcome.saved->recordChangeTag(), server->recordChangeTag());
        }
        if (c.fault == Fault::NoAccess) {
            // Access lost in this case would otherwise make the next ones fail as well.
            d().connect();
        }
        d().faults().removeAllRules();
    }
}

TEST_F(KTCloudKitManagerRecordsTest, AnUpdateMergesWithAnotherDevicesSaveInsteadOfOverwritingIt)
{
    // Given a reminder on the server, edited here and, meanwhile, on another device.
    d().connect();
    auto reminder = reminderNamed(QStringLiteral("shared-edit"));
    uploadDirectly(reminder);
    reminder->setDidPersistToiCloud(true);
    // A second device with its own database file, working against the same server directory; that
    // it can fetch shared-edit shows that it sees the same private records.
    tests::sync::SyncDevice other(directory.path(), QStringLiteral("alice"), QStringLiteral("phone"),
                                  directory.filePath(QStringLiteral("PhoneDB")));
    other.connect();
    auto theirs = other.serverRecord(QStringLiteral("shared-edit"));
    ASSERT_TRUE(theirs);

    // When this device's update, later than theirs, is saved after they saved.
    reminder->setTitle(QStringLiteral("mine"));
    reminder->setModified_date(KTDate(kModified + 2000));
    Outcome outcome;
    // The update is started here, but this device is run only after the other one has finished
    // saving, so that the two edits overlap.
    d().manager().updateReminderOnCloudKit(reminder, true, outcome.onSuccess(), outcome.onFailure());
    theirs->setObject(K::notes, platform::cloud::RecordValue(QStringLiteral("their notes")));
    // Their date is kModified + 1000 and this device's is kModified + 2000, so the local title is
    // the later one and has to win the merge.
    theirs->setObject(K::modified_date, platform::cloud::RecordValue(platform::cloud::Date(kModified + 1000)));
    bool saved = false;
    other.container().privateCloudDatabase()->saveRecord(
        theirs, [&saved](const RecordPtr&, const std::optional<CloudError>& error) { saved = !error; });
    other.runUntilIdle();
    ASSERT_TRUE(saved);
    d().runUntilIdle();

    // Then the update met their version and wrote itself over it.
    EXPECT_EQ(outcome.successes, 1);
    const auto server = d().serverRecord(QStringLiteral("shared-edit"));
    ASSERT_TRUE(server);
    EXPECT_EQ(server->stringForKey(K::title), QStringLiteral("mine"));
    // Whatever the merge took from the other side, the reminder in memory and the record on the
    // server must end up agreeing.
    EXPECT_FALSE(KTCloudKitRecord::differsFromRemoteRecord(reminder->snapshot(), *server));
}

TEST_F(KTCloudKitManagerRecordsTest, ABulkSaveTooLargeGoesInBatchesAndAFailedBatchIsNamed)
{
    d().connect();
    std::vector<std::shared_ptr<KTReminderObject>> reminders;
    for (int index = 0; index < 450; ++index) {
        // Zero padding to three digits, as in bulk007, gives all the names one length and keeps
        // their order the same as the index.
        reminders.push_back(reminderNamed(QStringLiteral("bulk%1").arg(index, 3, 10, QLatin1Char('0'))));
    }
    // The server finds the whole too large; its second batch of 200 (bulk200 to bulk399) fails.
    addFault(FaultInjector::Request::ModifyRecords, CloudErrorCode::LimitExceeded);
    FaultInjector::Rule rule;
    rule.request = FaultInjector::Request::ModifyRecords;
    // The rule strikes only a request that contains bulk250, yet the whole batch around it is
    // expected to fail with it.
    rule.recordName = QStringLiteral("bulk250");
    rule.code = CloudErrorCode::ServerRejectedRequest;
    d().faults().addRule(rule);

    Outcome outcome;
    d().manager().bulkUpdateRemindersOnCloudKit(
        reminders, true, false, false, [&outcome] { ++outcome.successes; }, outcome.onFailure());
    d().runUntilIdle();

    EXPECT_EQ(outcome.successes, 0) << "a partial success is no success";
    ASSERT_EQ(outcome.failures, 1);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, static_cast<std::int64_t>(CloudErrorCode::PartialFailure));
    // The names lie on the batch borders: bulk199 ends the first batch, bulk200 and bulk399
    // enclose the failed one, and bulk449 ends the third, which shows that a failed batch does not
    // stop the next.
    EXPECT_TRUE(d().serverRecord(QStringLiteral("bulk199")));
    EXPECT_FALSE(d().serverRecord(QStringLiteral("bulk200")));
    EXPECT_FALSE(d().serverRecord(QStringLiteral("bulk399")));
    EXPECT_TRUE(d().serverRecord(QStringLiteral("bulk449")));
}

TEST_F(KTCloudKitManagerRecordsTest, SplitsNameTheirFailedItemsAndNeverLoop)
{
    d().connect();
    std::vector<RecordPtr> records;
    for (int index = 0; index < 5; ++index) {
        records.push_back(d().manager().createRecordFromReminder(*reminderNamed(QStringLiteral("s%1").arg(index))));
    }
    // The server finds every request too large: halving ends at single items, which fail.
    addFault(FaultInjector::Request::ModifyRecords, CloudErrorCode::LimitExceeded, 0);
    std::optional<CloudError> failure;
    // Both callbacks add to this count, so 1 means a single answer for the whole call, however
    // many smaller requests it was split into.
    int answers = 0;
    d().manager().saveRecords(
        records, {}, true, false, true, [&](const auto&, const auto&) { ++answers; },
        [&](const CloudError& error) {
            ++answers;
            failure = error;
        });
    d().runUntilIdle();
    ASSERT_EQ(answers, 1);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->code(), CloudErrorCode::PartialFailure);
    // One entry for each of the five records: the errors of the split requests are gathered by
    // item and not reported one after another.
    EXPECT_EQ(failure->partialErrorsByItemID().size(), 5u);

    // A bulk deletion of records partly gone already succeeds whole.
    d().faults().removeAllRules();
    uploadDirectly(reminderNamed(QStringLiteral("present")));
    int deleted = 0;
    bool failed = false;
    d().manager().saveRecords(
        {}, {d().manager().ckRecordIDWithRecordName(QStringLiteral("present")),
             d().manager().ckRecordIDWithRecordName(QStringLiteral("never-there"))},
        false, false, false, [&](const auto&, const std::vector<RecordID>& ids) { deleted = static_cast<int>(ids.size()); },
        [&](const CloudError&) { failed = true; });
    d().runUntilIdle();
    EXPECT_FALSE(failed);
    // The record that was never there is listed among the deleted ones, so the caller can treat
    // both IDs as done.
    EXPECT_EQ(deleted, 2);
    EXPECT_FALSE(d().serverRecord(QStringLiteral("present")));
}

} // namespace
