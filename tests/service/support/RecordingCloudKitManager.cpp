/*
 * Stands in for the iCloud sync in service tests by recording requests and answering them itself.
 * The save, update, delete and bulk methods turn their arguments into a record and hand it to
 * answer(), which stores it and queues the reply. The waiting methods compare the records stored
 * with the replies finished, both guarded by _mutex. Callbacks and observers run without that
 * mutex, so they may call back into the manager.
 */
#include "tests/service/support/RecordingCloudKitManager.h"

#include "tests/support/EventLoop.h"

#include "platform/core/NotificationCenter.h"

#include <thread>

namespace tests {

namespace {

// A reminder without a title is recorded with an empty one, so saving it gives "save " with the
// space kept.
QString titleOf(const std::shared_ptr<KTReminderObject>& reminder) { return reminder->title().value_or(QString()); }

} // namespace

// GoogleTest finds this by argument lookup and uses it in failure messages, so it has to stay in
// the namespace of the record type.
void PrintTo(const RecordedCloudOperation& operation, std::ostream* out)
{
    *out << '{' << operation.call.toStdString() << (operation.shouldRetry ? ", retry" : ", no retry")
         << (operation.shouldDelete ? ", delete" : "")
         << (operation.shouldUpdatePersistenceStatus ? ", persistence update" : "") << '}';
}

void RecordingCloudKitManager::setFails(bool fails)
{
    std::lock_guard lock(_mutex);
    _fails = fails;
}

QStringList RecordingCloudKitManager::calls() const
{
    std::lock_guard lock(_mutex);
    return _calls;
}

std::vector<RecordedCloudOperation> RecordingCloudKitManager::operations() const
{
    std::lock_guard lock(_mutex);
    return _operations;
}

// The condition runs with _mutex held, so it must not call a method that locks it again. Both
// counts come from the same locked moment.
bool RecordingCloudKitManager::waitForAnswered(const std::function<bool(int asked, int answered)>& condition) const
{
    return tests::runUntil([&] {
        std::lock_guard lock(_mutex);
        return condition(static_cast<int>(_operations.size()), _answered);
    });
}

bool RecordingCloudKitManager::waitForAnswers(int count) const
{
    return waitForAnswered([count](int, int answered) { return answered >= count; });
}

bool RecordingCloudKitManager::waitUntilAnswered() const
{
    // The number asked is read anew on each check, so operations added during the wait are waited
    // for too. With none asked, 0 >= 0 holds at once.
    return waitForAnswered([](int asked, int answered) { return answered >= asked; });
}

int RecordingCloudKitManager::syncRequests() const
{
    std::lock_guard lock(_mutex);
    // Counts entries equal to "sync", so "resetSyncCache" or a title containing the word does not
    // add to it.
    return static_cast<int>(_calls.count(QStringLiteral("sync")));
}

void RecordingCloudKitManager::setSyncing(bool syncing)
{
    willChangeValueForKey(KTCloudKitIsSyncingKey);
    // Stored between the two announcements, so an observer told of the change already reads the
    // new value.
    _syncing = syncing;
    didChangeValueForKey(KTCloudKitIsSyncingKey);
}

void RecordingCloudKitManager::setSyncingOnSyncQueue(bool syncing)
{
    // Joined at once: observers run on another thread, yet have returned when this does. An
    // observer that waits for the calling thread would therefore hang.
    std::thread([this, syncing] { setSyncing(syncing); }).join();
}

void RecordingCloudKitManager::postOnSyncQueue(const QString& name)
{
    std::thread([name] { platform::NotificationCenter::defaultCenter().post(name); }).join();
}

void RecordingCloudKitManager::syncChangesFromCloudKit()
{
    std::lock_guard lock(_mutex);
    _calls << QStringLiteral("sync");
}

void RecordingCloudKitManager::accountStatus(KTCloudKitAccountStatusCompletion completion)
{
    ++_accountStatusRequests;
    // The status is read now, on the calling thread, so a later setAccountStatus does not alter
    // this answer. The detached thread does not capture this and may outlive the manager.
    std::thread([status = _accountStatus.load(), completion = std::move(completion)] {
        if (completion) {
            completion(status, std::nullopt);
        }
    }).detach();
}

void RecordingCloudKitManager::resetSyncCache()
{
    std::lock_guard lock(_mutex);
    _calls << QStringLiteral("resetSyncCache");
}

void RecordingCloudKitManager::answer(RecordedCloudOperation operation, KTCloudKitSuccess success,
                                      KTCloudKitFailure error)
{
    bool fails = false;
    {
        // Success or failure is settled here, at the time of asking; a later setFails leaves
        // replies already queued as they are.
        std::lock_guard lock(_mutex);
        // Copied before the next line moves the record away.
        _calls << operation.call;
        _operations.push_back(std::move(operation));
        fails = _fails;
    }
    _answerQueue.async([this, fails, success = std::move(success), error = std::move(error)] {
        if (fails && error) {
            error(KTCloudKitError{4, QStringLiteral("network failure")});
        } else if (!fails && success) {
            success();
        }
        // Counted only after the callback has returned, so an answered operation has had its
        // effects. If the callback asks for another, that one is recorded first: 2 asked, 1
        // answered, and waitUntilAnswered keeps waiting. An operation without a matching callback
        // counts as well.
        std::lock_guard lock(_mutex);
        ++_answered;
    });
}

void RecordingCloudKitManager::saveReminderToCloudKit(const std::shared_ptr<KTReminderObject>& reminder,
                                                      bool shouldRetry, KTCloudKitSuccess success,
                                                      KTCloudKitFailure error)
{
    // The two choices left out keep their default of false.
    answer({QStringLiteral("save ") + titleOf(reminder), shouldRetry}, std::move(success), std::move(error));
}

void RecordingCloudKitManager::updateReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder,
                                                        bool shouldRetry, KTCloudKitSuccess success,
                                                        KTCloudKitFailure error)
{
    answer({QStringLiteral("update ") + titleOf(reminder), shouldRetry}, std::move(success), std::move(error));
}

void RecordingCloudKitManager::deleteReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder,
                                                        bool shouldRetry, KTCloudKitSuccess success,
                                                        KTCloudKitFailure error)
{
    answer({QStringLiteral("delete ") + titleOf(reminder), shouldRetry}, std::move(success), std::move(error));
}

void RecordingCloudKitManager::bulkUpdateRemindersOnCloudKit(
    const std::vector<std::shared_ptr<KTReminderObject>>& reminders, bool shouldRetry, bool shouldDelete,
    bool shouldUpdatePersistenceStatus, KTCloudKitBulkCompletion completion, KTCloudKitFailure error)
{
    QStringList titles;
    for (const auto& reminder : reminders) {
        titles << titleOf(reminder);
    }
    // Titles "A" and "B" give "bulk A,B", or "bulk-delete A,B" when deleting. The whole batch is
    // one operation, with one reply to wait for.
    answer({(shouldDelete ? QStringLiteral("bulk-delete ") : QStringLiteral("bulk ")) + titles.join(u','),
            shouldRetry, shouldDelete, shouldUpdatePersistenceStatus},
           std::move(completion), std::move(error));
}

} // namespace tests
