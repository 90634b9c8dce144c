// Start-up of the application: from starting its process to the first card
// of the stack drawn, with an empty store and with 5,000 due reminders, each
// run a fresh process of the bundle's executable on the offscreen platform.
// Every home is started once before measuring, so that the one-time work of
// a first launch (defaults, the desktop entry, the notification rebuild) is
// not counted. The runs of the two stores take turns in random order, so
// that both see the same load of a shared machine; the medians are compared.
// Prints the ratio of the full store to the empty one.
#include "model/KTDatabase.h"
#include "model/KTReminderObject.h"

#include "bench/support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kManyReminders = 5'000;
constexpr int kRunTimeoutMilliseconds = 30'000;
constexpr int kRuns = 15;
constexpr std::int64_t kHour = 60 * 60 * 1000;

const QString kStoreFileName = QStringLiteral("Quenlow.sqlite");

// Private XDG folders for the program, its store holding the given number of
// reminders that came due over the last days.
class Home {
public:
    explicit Home(int reminders)
    {
        for (const char* folder : {"data", "config", "cache", "runtime"}) {
            QDir().mkpath(path(QString::fromLatin1(folder)));
        }
        const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        QFile::setPermissions(path(QStringLiteral("runtime")), owner);
        const QString container = QDir(path(QStringLiteral("data"))).filePath(KTDatabase::appGroupIdentifier());
        QDir().mkpath(container);
        QFile::setPermissions(container, owner);
        if (reminders > 0) {
            fill(QDir(container).filePath(kStoreFileName), reminders);
        }
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("TARN_TEST_QUIT_AFTER_FIRST_CARD"), QStringLiteral("1"));
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        return environment;
    }

private:
    QString path(const QString& folder) const { return _root.filePath(folder); }

    static void fill(const QString& store, int count)
    {
        KTDatabase database(store, QStringLiteral(TARN_MODEL_PATH));
        const std::int64_t now = KTDate::now().milliseconds();
        std::vector<std::shared_ptr<KTReminderObject>> reminders;
        for (int index = 0; index < count; ++index) {
            const KTDate date(now - kHour - static_cast<std::int64_t>(index) * 60'000);
            auto reminder = KTReminderObject::make();
            reminder->setReminderID(QStringLiteral("bench-%1").arg(index));
            reminder->setTitle(QStringLiteral("Reminder %1").arg(index));
            reminder->onSetStartDate(date);
            reminder->onSetFireDate(date);
            reminder->setDue_date(date);
            reminder->setRank(count - index);
            reminders.push_back(reminder);
        }
        std::atomic<bool> done = false;
        database.bulkUpdateReminders(reminders, false, true, [&done](auto&&...) { done = true; });
        while (!done) {
            std::this_thread::yield();
        }
    }

    QTemporaryDir _root;
};

// Milliseconds from starting the program to its report of the first card;
// negative when it did not report.
double startToFirstCard(const Home& home)
{
    QProcess process;
    process.setProcessEnvironment(home.environment());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral(TARN_EXECUTABLE_PATH), {});
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(kRunTimeoutMilliseconds)) {
            return -1;
        }
    }
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    const bool reported = process.readLine().startsWith("first-card");
    process.waitForFinished(kRunTimeoutMilliseconds);
    return reported ? elapsed : -1;
}

// The home of that many reminders, made and started once for all runs.
const Home* warmHome(int reminders)
{
    static std::map<int, std::unique_ptr<Home>> homes;
    std::unique_ptr<Home>& home = homes[reminders];
    if (!home) {
        home = std::make_unique<Home>(reminders);
        if (startToFirstCard(*home) < 0) {
            return nullptr;
        }
    }
    return home.get();
}

void measureStartup(benchmark::State& state, int reminders)
{
    const Home* warm = warmHome(reminders);
    if (!warm) {
        state.SkipWithError("the program did not draw its first card");
        return;
    }
    const Home& home = *warm;
    for (auto _ : state) {
        const double milliseconds = startToFirstCard(home);
        if (milliseconds < 0) {
            state.SkipWithError("the program did not draw its first card");
            return;
        }
        state.SetIterationTime(milliseconds / 1000);
    }
    state.counters["reminders"] = reminders;
}

void StartupWithNoReminders(benchmark::State& state)
{
    measureStartup(state, 0);
}

void StartupWith5000Reminders(benchmark::State& state)
{
    measureStartup(state, kManyReminders);
}

} // namespace

BENCHMARK(StartupWithNoReminders)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRuns)
    ->ReportAggregatesOnly(true);
BENCHMARK(StartupWith5000Reminders)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(kRuns)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // The runs take turns unless the command line says otherwise.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    bench::RatioReporter reporter(
        std::vector<bench::RatioReporter::Pair>{{"StartupWith5000Reminders", "StartupWithNoReminders"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
