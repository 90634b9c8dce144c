/*
 * Joins a SyncDevice to a real database and reminder manager, so that a test can follow reminders
 * between store and cloud. Work started by one side is answered on the other through the manual
 * scheduler and the main queue, so pass and add both end in settle, which turns these in
 * alternation.
 */
#include "tests/sync/support/StoreDevice.h"

#include "platform/notifications/RecordingBackend.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ReminderBuilder.h"

namespace tests::sync {

namespace {

// Enough rounds for an answer of the cloud, the store's write it causes and
// the request that write starts.
constexpr int kSettleRounds = 8;

} // namespace

// The members are built in the order they are declared: files comes first because the zone file
// and the database both lie in it.
StoreDevice::StoreDevice(const QString& serverDirectory, const QString& name, SyncDeviceOptions options)
    : files()
    , sync(serverDirectory, QStringLiteral("alice"), name, files.filePath(QStringLiteral("PrivateDB")), options)
    , database(
          std::make_unique<KTDatabase>(files.filePath(QStringLiteral("Quenlow.sqlite")),
                                       qEnvironmentVariable("TARN_TEST_RESOURCES") + QStringLiteral("/Quenlow.momd")))
    , center(std::make_shared<platform::notifications::UserNotificationCenter>(
          std::make_unique<platform::notifications::RecordingBackend>(), std::nullopt))
    , reminders(std::make_unique<KTReminderManager>(*database, sync.sharedManager(), center))
{
    sync.manager().attachStore(reminders.get(), database.get());
}

StoreDevice::~StoreDevice()
{
    // The manager goes first, and the main queue is drained while the database and the
    // notification center still exist.
    reminders.reset();
    tests::drainMainQueue();
}

void StoreDevice::pass()
{
    sync.manager().syncChangesFromCloudKit();
    settle();
}

void StoreDevice::settle()
{
    for (int round = 0; round < kSettleRounds; ++round) {
        sync.runUntilIdle();
        database->fetchRemindersForPredicate(std::nullopt, {}, false);
        tests::drainMainQueue();
    }
    // The notification queue may post to the main queue as it finishes, hence one more drain.
    reminders->waitForNotificationQueue();
    tests::drainMainQueue();
}

std::shared_ptr<KTReminderObject> StoreDevice::add(const QString& title)
{
    auto reminder = tests::ReminderBuilder().titled(title).build();
    reminders->saveReminder(reminder, false);
    settle();
    return reminder;
}

QStringList StoreDevice::titles()
{
    QStringList result;
    for (const auto& reminder : reminders->fetchAllReminders()) {
        // An untitled reminder counts as an empty string, so the list has one item for each
        // reminder.
        result << reminder->title().value_or(QString());
    }
    result.sort();
    return result;
}

} // namespace tests::sync
