// Rescheduling the user notifications of one reminder among 10 and among
// 1,000 dated daily reminders (7 scheduled notifications each), and a full
// rebuild for 1,000 beside the same centre schedule calls alone. The centre
// keeps its list in a file, as the application's does, and saves it once a
// burst of changes is over: the rebuild and its baseline include that one
// save, and the save after one reschedule, which writes only what that
// reschedule changed, is measured on its own. Prints each pair's ratio at
// the end.
#include "model/KTDatabase.h"
#include "model/KTReminderTypes.h"
#include "service/KTReminderManager.h"

#include "platform/core/Bundle.h"
#include "platform/notifications/UserNotificationCenter.h"

#include "bench/support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <thread>

namespace {

using platform::notifications::UserNotification;
using platform::notifications::UserNotificationCenter;

constexpr int kFewReminders = 10;
constexpr int kManyReminders = 1'000;
constexpr std::int64_t kMinute = 60 * 1000;
constexpr std::int64_t kDay = 24 * 60 * kMinute;

void waitUntil(const std::atomic<bool>& done)
{
    while (!done.load()) {
        std::this_thread::yield();
    }
}

// A store of daily reminders from tomorrow on, a minute apart, with every
// one's notifications scheduled in a centre that saves to a file.
class Scene {
public:
    explicit Scene(int count)
        : _database(std::make_unique<KTDatabase>(_directory.filePath(QStringLiteral("Quenlow.sqlite")),
                                                 QStringLiteral(TARN_MODEL_PATH)))
        , _center(std::make_shared<UserNotificationCenter>(nullptr, _directory.filePath(QStringLiteral("center"))))
        , _manager(std::make_unique<KTReminderManager>(*_database, nullptr, _center))
    {
        const std::int64_t tomorrow = KTDate::now().milliseconds() + kDay;
        KTReminderArray reminders;
        for (int index = 0; index < count; ++index) {
            auto reminder = KTReminderObject::make();
            reminder->setReminderID(QStringLiteral("BENCH-%1").arg(index));
            reminder->setTitle(QStringLiteral("Daily reminder %1").arg(index));
            reminder->onSetStartDate(KTDate(tomorrow + index * kMinute));
            reminder->onSetFireDate(KTDate(tomorrow + index * kMinute));
            reminder->setRepeat_type(KTRepeatTypeDaily);
            reminders.push_back(reminder);
        }
        std::atomic<bool> stored{false};
        _database->bulkUpdateReminders(reminders, false, true, [&](const auto&, bool) { stored = true; });
        while (!stored.load()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        _reminders = _manager->fetchAllReminders();
        scheduleAll();
    }

    ~Scene()
    {
        _manager.reset();
        QCoreApplication::processEvents();
    }

    void scheduleAll()
    {
        for (const auto& reminder : _reminders) {
            _manager->_scheduleNotificationsForReminder(reminder);
        }
        _manager->waitForNotificationQueue();
    }

    void rescheduleOne()
    {
        _manager->_scheduleNotificationsForReminder(_reminders[_reminders.size() / 2]);
        _manager->waitForNotificationQueue();
    }

    void rebuild()
    {
        std::atomic<bool> done{false};
        _manager->updateLocalNotificationsIfNecessaryWithCompletion([&] { done = true; });
        waitUntil(done);
        _manager->waitForNotificationQueue();
        _center->flush();
    }

    UserNotificationCenter& center() { return *_center; }

private:
    QTemporaryDir _directory;
    std::unique_ptr<KTDatabase> _database;
    std::shared_ptr<UserNotificationCenter> _center;
    std::unique_ptr<KTReminderManager> _manager;
    KTReminderArray _reminders;
};

void reschedule(benchmark::State& state, int count)
{
    Scene scene(count);
    for (auto _ : state) {
        scene.rescheduleOne();
    }
    state.counters["scheduled"] = static_cast<double>(scene.center().scheduledNotifications().size());
}

void RescheduleOneAmongFew(benchmark::State& state)
{
    reschedule(state, kFewReminders);
}
void RescheduleOneAmongMany(benchmark::State& state)
{
    reschedule(state, kManyReminders);
}

void saveAfterReschedule(benchmark::State& state, int count)
{
    Scene scene(count);
    for (auto _ : state) {
        state.PauseTiming();
        scene.rescheduleOne();
        state.ResumeTiming();
        scene.center().flush();
    }
}

void SaveAfterRescheduleAmongFew(benchmark::State& state)
{
    saveAfterReschedule(state, kFewReminders);
}
void SaveAfterRescheduleAmongMany(benchmark::State& state)
{
    saveAfterReschedule(state, kManyReminders);
}

void RebuildMany(benchmark::State& state)
{
    Scene scene(kManyReminders);
    for (auto _ : state) {
        state.PauseTiming();
        scene.center().setScheduledNotifications({});
        state.ResumeTiming();
        scene.rebuild();
    }
    state.counters["scheduled"] = static_cast<double>(scene.center().scheduledNotifications().size());
}

// The centre alone, given what the rebuild schedules, in the same order.
void ScheduleCallsAloneMany(benchmark::State& state)
{
    Scene scene(kManyReminders);
    const std::vector<UserNotification> notifications = scene.center().scheduledNotifications();
    for (auto _ : state) {
        state.PauseTiming();
        scene.center().setScheduledNotifications({});
        state.ResumeTiming();
        for (const UserNotification& notification : notifications) {
            scene.center().scheduleNotification(notification);
        }
        scene.center().flush();
    }
    state.counters["scheduled"] = static_cast<double>(notifications.size());
}

} // namespace

BENCHMARK(RescheduleOneAmongFew)->Unit(benchmark::kMicrosecond);
BENCHMARK(RescheduleOneAmongMany)->Unit(benchmark::kMicrosecond);
BENCHMARK(RebuildMany)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ScheduleCallsAloneMany)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(SaveAfterRescheduleAmongFew)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveAfterRescheduleAmongMany)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Reminder texts and dates as the application formats them.
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    // Whatever the service keeps in settings stays out of the user's own.
    QTemporaryDir home;
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))).constData(), 1);
    ::setenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))).constData(), 1);
    QCoreApplication application(argc, argv);
    platform::Bundle::overrideMainBundlePath(QDir::cleanPath(QStringLiteral(TARN_RESOURCES_PATH "/../..")));
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter({{"RescheduleOneAmongMany", "RescheduleOneAmongFew"},
                                   {"RebuildMany", "ScheduleCallsAloneMany"},
                                   {"SaveAfterRescheduleAmongMany", "SaveAfterRescheduleAmongFew"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
