// The child of the exit test. With "seed COUNT" it stores COUNT daily
// reminders that nag, through the process-wide service, and ends. With
// "quit DELAY_MS" it starts a rebuild of the scheduled alerts on its
// background queue, waits the delay and returns from main, as a quit does,
// printing whether the rebuild was still running then. It works on the
// process-wide store, service, settings and defaults, in the XDG folders it
// was given.
//
// Usage: rebuild_at_exit_child seed COUNT | quit DELAY_MS
#include "model/KTDatabase.h"
#include "service/KTReminderManager.h"

#include "platform/core/Bundle.h"
#include "platform/notifications/RecordingBackend.h"
#include "platform/notifications/UserNotificationCenter.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr std::int64_t kDay = 24 * 60 * 60 * 1000;

// Trivially destroyed, so a rebuild that ends after main still finds it.
std::atomic<bool> rebuildFinished{false};

void seed(int count)
{
    std::vector<std::shared_ptr<KTReminderObject>> reminders;
    const KTDate tomorrow(KTDate::now().milliseconds() + kDay);
    for (int index = 0; index < count; ++index) {
        auto reminder = KTReminderObject::make();
        reminder->setTitle(QStringLiteral("Reminder %1").arg(index));
        reminder->onSetStartDate(tomorrow);
        reminder->onSetFireDate(tomorrow);
        reminder->setRepeat_type(KTRepeatTypeDaily);
        reminder->setNaggingNotifications(true);
        reminders.push_back(std::move(reminder));
    }
    std::atomic<bool> stored{false};
    KTDatabase::sharedDatabase().bulkUpdateReminders(std::move(reminders), false, true,
                                                     [&stored](const auto&, bool) { stored = true; });
    while (!stored) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: rebuild_at_exit_child seed COUNT | quit DELAY_MS\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const int number = QString::fromLocal8Bit(argv[2]).toInt();
    const QDir resources(qEnvironmentVariable("TARN_TEST_RESOURCES"));
    platform::Bundle::overrideMainBundlePath(QDir::cleanPath(resources.filePath(QStringLiteral("../.."))));
    if (mode == QLatin1String("seed")) {
        seed(number);
        return 0;
    }

    // As the application does: a default centre while it runs, none once it ends.
    platform::notifications::UserNotificationCenter::setDefaultUserNotificationCenter(
        std::make_shared<platform::notifications::UserNotificationCenter>(
            std::make_unique<platform::notifications::RecordingBackend>(), std::nullopt));
    KTReminderManager::sharedInstance().updateLocalNotificationsIfNecessaryWithCompletion(
        [] { rebuildFinished = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(number));
    std::puts(rebuildFinished ? "finished before exit" : "running at exit");
    std::fflush(stdout);
    platform::notifications::UserNotificationCenter::setDefaultUserNotificationCenter(nullptr);
    return 0;
}
