// What the store's integrity check at open costs on a store of 5,000
// reminders: the check alone, beside opening the store (which runs it) and
// beside fetching every reminder once. Prints the ratios at the end.
#include "model/KTDatabase.h"

#include "platform/sql/Connection.h"

#include "bench/support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>

namespace {

constexpr int kReminders = 5'000;
constexpr std::int64_t kNow = 1773129907000;

// A store file of kReminders ordinary reminders, made once.
const QString& storePath()
{
    // Static, so the directory and the store in it last until the program ends, and the three
    // benchmarks share them.
    static QTemporaryDir dir;
    // Runs on the first call only. The benchmarks call storePath() before their loops, so building
    // the store is never measured. The database closes when the lambda returns, before anyone
    // opens the file again.
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("Quenlow.sqlite"));
        KTDatabase database(file, TARN_MODEL_PATH);
        std::vector<std::shared_ptr<KTReminderObject>> reminders;
        for (int i = 0; i < kReminders; ++i) {
            auto reminder = KTReminderObject::make();
            reminder->setTitle(QStringLiteral("Reminder number %1").arg(i));
            reminder->setNotes(QStringLiteral("Some notes for the reminder, long enough to fill a line or two"));
            reminder->setChecklist(QStringLiteral("[ ] milk\n[x] eggs\n[ ] bread"));
            reminder->setReminderID(QStringLiteral("BENCH-%1_9_5_7").arg(i));
            // The dates are a minute apart. The largest offset, 4,999 * 60,000 = 299,940,000,
            // still fits in an int.
            reminder->onSetStartDate(KTDate(kNow + i * 60'000));
            reminder->onSetFireDate(KTDate(kNow + i * 60'000));
            reminders.push_back(reminder);
        }
        std::atomic<bool> done{false};
        database.bulkUpdateReminders(reminders, false, true, [&](const auto&, bool) { done = true; });
        // The completion writes to a local variable, so the lambda must not return before it has
        // run.
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        return file;
    }();
    return path;
}

void QuickCheck(benchmark::State& state)
{
    QString error;
    // Opened once outside the loop, so only the check itself is timed.
    auto connection = platform::sql::Connection::open(storePath(), &error);
    for (auto _ : state) {
        QString problem;
        benchmark::DoNotOptimize(connection->quickCheck(&problem));
    }
}

void OpenStore(benchmark::State& state)
{
    const QString& path = storePath();
    for (auto _ : state) {
        // The database is destroyed at the end of each round, so closing it is measured together
        // with opening it.
        KTDatabase database(path, TARN_MODEL_PATH);
        benchmark::DoNotOptimize(&database);
    }
}

void FetchAll(benchmark::State& state)
{
    KTDatabase database(storePath(), TARN_MODEL_PATH);
    for (auto _ : state) {
        // No predicate means no condition, so all 5,000 reminders are read. The open and its check
        // took place before the loop.
        const auto result = database.fetchRemindersForPredicate(std::nullopt, {}, true);
        benchmark::DoNotOptimize(result.reminders.data());
    }
}

} // namespace

BENCHMARK(QuickCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenStore)->Unit(benchmark::kMillisecond);
BENCHMARK(FetchAll)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // QuickCheck stands in both pairs, so the same measurement is set against an open and against
    // a full read.
    bench::RatioReporter reporter({{"QuickCheck", "OpenStore"}, {"QuickCheck", "FetchAll"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
