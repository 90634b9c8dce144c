#include "tests/service/support/RecordingCloudKitManager.h"

#include "tests/support/EventLoop.h"

#include "platform/core/NotificationCenter.h"

#include <thread>

namespace tests {

namespace {

QString titleOf(const std::shared_ptr<KTReminderObject>& reminder) { return reminder->title().value_or(QString()); }

} // namespace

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

bool RecordingCloudKitManager::waitForAnswers(int count) const
{
    return tests::runUntil([&] {
        std::lock_guard lock(_mutex);
        return _answered >= count;
    });
}

int RecordingCloudKitManager::syncRequests() const
{
    std::lock_guard lock(_mutex);
    return static_cast<int>(_calls.count(QStringLiteral("sync")));
}

void RecordingCloudKitManager::setSyncing(bool syncing)
{
    willChangeValueForKey(KTCloudKitIsSyncingKey);
    _syncing = syncing;
    didChangeValueForKey(KTCloudKitIsSyncingKey);
}

void RecordingCloudKitManager::setSyncingOnSyncQueue(bool syncing)
{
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

void RecordingCloudKitManager::answer(const QString& call, KTCloudKitSuccess success, KTCloudKitFailure error)
{
    bool fails = false;
    {
        std::lock_guard lock(_mutex);
        _calls << call;
        fails = _fails;
    }
    std::thread([this, fails, success = std::move(success), error = std::move(error)] {
        if (fails && error) {
            error(KTCloudKitError{4, QStringLiteral("network failure")});
        } else if (!fails && success) {
            success();
        }
        std::lock_guard lock(_mutex);
        ++_answered;
    }).join();
}

void RecordingCloudKitManager::saveReminderToCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool,
                                                      KTCloudKitRecordSuccess success, KTCloudKitFailure error)
{
    const auto record = std::make_shared<platform::cloud::Record>(
        QStringLiteral("Reminder"), platform::cloud::RecordID(reminder->reminderID().value_or(QString())));
    answer(
        QStringLiteral("save ") + titleOf(reminder),
        [success = std::move(success), record] {
            if (success) {
                success(record);
            }
        },
        std::move(error));
}

void RecordingCloudKitManager::updateReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool,
                                                        KTCloudKitSuccess success, KTCloudKitFailure error)
{
    answer(QStringLiteral("update ") + titleOf(reminder), std::move(success), std::move(error));
}

void RecordingCloudKitManager::deleteReminderOnCloudKit(const std::shared_ptr<KTReminderObject>& reminder, bool,
                                                        KTCloudKitSuccess success, KTCloudKitFailure error)
{
    answer(QStringLiteral("delete ") + titleOf(reminder), std::move(success), std::move(error));
}

void RecordingCloudKitManager::bulkUpdateRemindersOnCloudKit(
    const std::vector<std::shared_ptr<KTReminderObject>>& reminders, bool, bool shouldDelete, bool,
    KTCloudKitBulkCompletion completion, KTCloudKitFailure error)
{
    QStringList titles;
    for (const auto& reminder : reminders) {
        titles << titleOf(reminder);
    }
    answer((shouldDelete ? QStringLiteral("bulk-delete ") : QStringLiteral("bulk ")) + titles.join(u','),
           std::move(completion), std::move(error));
}

} // namespace tests
