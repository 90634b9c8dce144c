// The reminder store against raw SQLite doing the same work, in one run with
// the same durability settings (WAL, synchronous NORMAL). The fetches run
// repeatedly, the store's and raw SQLite's in turns in random order, so that
// both see the same load of a shared machine; their medians are compared.
// Prints each pair's ratio at the end.
#include "model/KTDatabase.h"
#include "model/KTReminderKeys.h"

#include "bench/support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <map>
#include <string>

namespace {

// The number of reminders one benchmark iteration writes. StoreAddOneByOne also waits for this
// many completions, so the loop and the wait have to use the same figure.
constexpr int kReminders = 10'000;
// A fixed instant in milliseconds, used both for the sample dates and for the query's cut-off.
// Which reminders count as due therefore doesn't depend on when the benchmark runs.
constexpr std::int64_t kNow = 1773129907000;
constexpr std::int64_t kHour = 3600 * 1000;
// Columns c0 to c31, besides the key. SQLite numbers parameters from 1, so column cN is bound as
// parameter N + 1. In the SELECT the key is result column 0, so cN is read at N + 1 there too.
constexpr int kColumns = 32;
constexpr int kFetchRepetitions = 9;

// The kind of reminder follows from the index alone, so two calls give the same mix. Of eight in a
// row, 0 and 4 are due, 1 and 5 lie ahead, 2 is completed, 6 is undated and open, and 3 and 7 have
// a place.
std::shared_ptr<KTReminderObject> sampleReminder(int index)
{
    auto reminder = KTReminderObject::make();
    reminder->setTitle(QStringLiteral("Reminder number %1").arg(index));
    reminder->setNotes(QStringLiteral("Some notes for the reminder"));
    reminder->setReminderID(QStringLiteral("BENCH-%1_9_5_7").arg(index));
    reminder->setCreated_date(KTDate(kNow));
    reminder->setModified_date(KTDate(kNow));
    switch (index % 4) {
    case 0: // due
        reminder->onSetStartDate(KTDate(kNow - kHour));
        reminder->onSetFireDate(KTDate(kNow - kHour));
        break;
    case 1: // ahead
        reminder->onSetStartDate(KTDate(kNow + kHour));
        reminder->onSetFireDate(KTDate(kNow + kHour));
        break;
    case 2: // undated, or completed
        // Indexes 2 and 10 are completed here, while 6 and 14 stay open without a date and so test
        // the query's "no fire date" branch.
        if (index % 8 == 2) {
            reminder->setCompleted_date(KTDate(kNow));
        }
        break;
    default: // a place
        reminder->setLocationLatitude(52.52);
        reminder->setLocationLongitude(13.40);
        break;
    }
    return reminder;
}

// Raw SQLite with the store's file settings and the store's table.
class RawStore {
public:
    // The table has to exist before the two statements are prepared, since SQLite compiles them
    // against the schema. Both are then reused for the life of the object.
    explicit RawStore(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &_db);
        sqlite3_exec(_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        // An INTEGER PRIMARY KEY is SQLite's own rowid. The INSERT leaves it out, so SQLite
        // assigns it, and ordering by it costs the query no separate sort.
        std::string columns = "\"_pk\" INTEGER PRIMARY KEY";
        std::string names;
        std::string marks;
        for (int i = 0; i < kColumns; ++i) {
            // The columns have no declared type, so SQLite keeps values as they are bound: a
            // double stays a double. The loop yields "c0, c1, ..." for the names and "?, ?, ..."
            // for the marks, with no leading comma.
            columns += ", c" + std::to_string(i);
            names += (i ? ", c" : "c") + std::to_string(i);
            marks += i ? ", ?" : "?";
        }
        sqlite3_exec(_db, ("CREATE TABLE r (" + columns + ")").c_str(), nullptr, nullptr, nullptr);
        // Indexes the identifier and the modified date as insert() binds them. Its upkeep is part
        // of the cost of an insert.
        sqlite3_exec(_db, "CREATE INDEX r_id ON r (c3, c26)", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(_db, ("INSERT INTO r (" + names + ") VALUES (" + marks + ")").c_str(), -1, &_insert,
                           nullptr);
        // c24 completed, c15 tombstone, c9/c10 place, c21 fire date: the card stack's question.
        sqlite3_prepare_v2(_db,
                           ("SELECT \"_pk\", " + names +
                            " FROM r WHERE c24 IS NULL AND c15 IS NOT 1 AND (c9 IS 0.0 OR c10 IS 0.0) AND "
                            "(c21 IS NULL OR (c21 IS NOT NULL AND c21 <= ?)) ORDER BY \"_pk\"")
                               .c_str(),
                           -1, &_select, nullptr);
    }
    ~RawStore()
    {
        // Statements go before the connection, because sqlite3_close refuses to close while any
        // are left.
        sqlite3_finalize(_insert);
        sqlite3_finalize(_select);
        sqlite3_close(_db);
    }

    // Writes one row through the prepared statement. Title, notes, identifier and modified date
    // are read without a test, so they must be set, as sampleReminder() does; the fire and
    // completed dates may be absent.
    void insert(const KTReminderFields& f)
    {
        const QByteArray title = f.title->toUtf8();
        const QByteArray notes = f.notes->toUtf8();
        const QByteArray identifier = f.reminderID->toUtf8();
        for (int i = 1; i <= kColumns; ++i) {
            // sqlite3_reset keeps the old bindings. Without this loop, an undated reminder would
            // inherit the fire date of the row before it.
            sqlite3_bind_null(_insert, i);
        }
        // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes.
        sqlite3_bind_text(_insert, 1, title.constData(), static_cast<int>(title.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(_insert, 2, notes.constData(), static_cast<int>(notes.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(_insert, 4, identifier.constData(), static_cast<int>(identifier.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(_insert, 10, f.locationLatitude);
        sqlite3_bind_double(_insert, 11, f.locationLongitude);
        sqlite3_bind_int64(_insert, 16, 0);
        if (f.fire_date) {
            sqlite3_bind_int64(_insert, 22, f.fire_date->milliseconds());
        }
        if (f.completed_date) {
            sqlite3_bind_int64(_insert, 25, f.completed_date->milliseconds());
        }
        sqlite3_bind_int64(_insert, 27, f.modified_date->milliseconds());
        sqlite3_step(_insert);
        // A statement must be reset after a step before it accepts new bindings, so this readies
        // it for the next insert().
        sqlite3_reset(_insert);
    }

    // IMMEDIATE takes the write lock at once instead of at the first write. Inserts between
    // begin() and commit() share one transaction; outside such a pair, SQLite would commit them
    // one at a time.
    void begin() { sqlite3_exec(_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); }
    void commit() { sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr); }

    // Owns its strings, because the pointers SQLite hands out for a column last only until the
    // next step or reset. numbers[i] holds column ci.
    struct Row {
        std::int64_t key = 0;
        std::string title;
        std::string notes;
        std::string identifier;
        std::int64_t numbers[kColumns] = {};
    };

    std::vector<Row> fetchStack()
    {
        std::vector<Row> rows;
        sqlite3_bind_int64(_select, 1, kNow);
        while (sqlite3_step(_select) == SQLITE_ROW) {
            Row row;
            row.key = sqlite3_column_int64(_select, 0);
            // SQL NULL comes back as a null pointer, which becomes an empty string here.
            auto text = [&](int column) {
                const auto* bytes = sqlite3_column_text(_select, column);
                return bytes ? std::string(reinterpret_cast<const char*>(bytes)) : std::string();
            };
            row.title = text(1);
            row.notes = text(2);
            row.identifier = text(4);
            // Reads all 32 columns as integers, the text ones included. SQLite converts as it
            // goes: NULL and text without leading digits give 0.
            for (int i = 0; i < kColumns; ++i) {
                row.numbers[i] = sqlite3_column_int64(_select, i + 1);
            }
            rows.push_back(std::move(row));
        }
        // Ends the read and rewinds the statement, so the next call can bind and start from the
        // first row.
        sqlite3_reset(_select);
        return rows;
    }

private:
    sqlite3* _db = nullptr;
    sqlite3_stmt* _insert = nullptr;
    sqlite3_stmt* _select = nullptr;
};

std::vector<std::shared_ptr<KTReminderObject>> samples()
{
    std::vector<std::shared_ptr<KTReminderObject>> reminders;
    for (int i = 0; i < kReminders; ++i) {
        reminders.push_back(sampleReminder(i));
    }
    return reminders;
}

// The store's form of the WHERE clause in RawStore. Both fetch benchmarks report how many rows
// they found, so differing counts show that the two have drifted apart.
platform::sql::Predicate stackPredicate()
{
    using platform::sql::Predicate;
    namespace K = KTReminderKey;
    return Predicate::allOf({
        Predicate::isNil(K::completed_date),
        Predicate::notEqual(K::shouldDeleteRemote, std::int64_t{1}),
        Predicate::anyOf({Predicate::equal(K::locationLatitude, 0.0), Predicate::equal(K::locationLongitude, 0.0)}),
        Predicate::anyOf({Predicate::isNil(K::fire_date),
                          Predicate::compare(K::fire_date, Predicate::Comparison::LessOrEqual, kNow)}),
    });
}

// Runs this thread's events in slices of up to 1 ms, so completions queued to it can run while it
// waits. It returns only once the expected number has arrived, whether or not they report success.
void waitForMainQueue(const std::atomic<int>& done, int expected)
{
    while (done.load() < expected) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

void StoreAddOneByOne(benchmark::State& state)
{
    for (auto _ : state) {
        // Making the directory and the samples stays out of the measured time.
        state.PauseTiming();
        QTemporaryDir dir;
        auto reminders = samples();
        {
            KTDatabase database(dir.filePath("Quenlow.sqlite"), TARN_MODEL_PATH);
            std::atomic<int> done{0};
            state.ResumeTiming();
            for (const auto& reminder : reminders) {
                database.addReminder(reminder, [&](const auto&, bool) { ++done; });
            }
            // The time includes the wait for the last completion, not just the calls that queue
            // the work. The completions hold a reference to done, so they must have run before
            // this block ends.
            waitForMainQueue(done, kReminders);
            // Timing stops before the block closes, which keeps the database's destructor out of
            // the result. It resumes afterwards because the next iteration begins by pausing it.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kReminders);
}

void RawAddOneByOne(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto reminders = samples();
        {
            RawStore raw(dir.filePath("raw.sqlite"));
            state.ResumeTiming();
            for (const auto& reminder : reminders) {
                // One transaction per reminder, so 10,000 commits in an iteration. The snapshot is
                // taken inside the measured time.
                raw.begin();
                raw.insert(reminder->snapshot());
                raw.commit();
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kReminders);
}

void StoreAddBulk(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto reminders = samples();
        {
            KTDatabase database(dir.filePath("Quenlow.sqlite"), TARN_MODEL_PATH);
            std::atomic<int> done{0};
            state.ResumeTiming();
            database.bulkUpdateReminders(reminders, false, true, [&](const auto&, bool) { ++done; });
            // The whole batch has a single completion, so the wait is for 1 rather than
            // kReminders.
            waitForMainQueue(done, 1);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kReminders);
}

void RawAddBulk(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto reminders = samples();
        {
            RawStore raw(dir.filePath("raw.sqlite"));
            state.ResumeTiming();
            // One transaction around all the rows, so only one commit is paid for.
            raw.begin();
            for (const auto& reminder : reminders) {
                raw.insert(reminder->snapshot());
            }
            raw.commit();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kReminders);
}

void StoreFetchStack(benchmark::State& state)
{
    QTemporaryDir dir;
    KTDatabase database(dir.filePath("Quenlow.sqlite"), TARN_MODEL_PATH);
    std::atomic<int> done{0};
    database.bulkUpdateReminders(samples(), false, true, [&](const auto&, bool) { ++done; });
    // The store must be filled before the loop starts, or the first fetches could see fewer
    // reminders. This setup isn't measured, but it runs again for each repetition.
    waitForMainQueue(done, 1);
    const auto predicate = stackPredicate();
    size_t found = 0;
    for (auto _ : state) {
        const auto result = database.fetchRemindersForPredicate(predicate, {}, true);
        found = result.reminders.size();
        // Keeps the compiler from dropping a fetch whose result is otherwise hardly used.
        benchmark::DoNotOptimize(result.reminders.data());
    }
    state.counters["found"] = static_cast<double>(found);
}

void RawFetchStack(benchmark::State& state)
{
    QTemporaryDir dir;
    RawStore raw(dir.filePath("raw.sqlite"));
    raw.begin();
    for (const auto& reminder : samples()) {
        raw.insert(reminder->snapshot());
    }
    raw.commit();
    size_t found = 0;
    for (auto _ : state) {
        const auto rows = raw.fetchStack();
        found = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["found"] = static_cast<double>(found);
}

} // namespace

BENCHMARK(StoreAddOneByOne)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RawAddOneByOne)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StoreAddBulk)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(RawAddBulk)->Unit(benchmark::kMillisecond)->Iterations(5);
// With nine repetitions the median is the fifth value in order, so one slow run doesn't shift it
// much.
BENCHMARK(StoreFetchStack)->Unit(benchmark::kMillisecond)->Repetitions(kFetchRepetitions)->ReportAggregatesOnly(true);
BENCHMARK(RawFetchStack)->Unit(benchmark::kMillisecond)->Repetitions(kFetchRepetitions)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    // Must exist before a benchmark waits for completions, since that wait runs Qt's event loop.
    QCoreApplication application(argc, argv);
    // The repetitions take turns unless the command line says otherwise.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Goes right after the program name and ahead of the user's own flags. Flags are read in order
    // and the last one wins, so the same flag on the command line overrides this one.
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    // The pairs are matched by name, so renaming a benchmark function means renaming it here too.
    bench::RatioReporter reporter(
        {{"StoreAddOneByOne", "RawAddOneByOne"}, {"StoreAddBulk", "RawAddBulk"}, {"StoreFetchStack", "RawFetchStack"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
