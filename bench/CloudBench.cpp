// The cloud layer saving 1,000 records in batches of 200 and reading them
// back as zone changes, on the embedded server and on PostgreSQL, each
// beside the raw store (SQLite's C API, libpq) writing and reading the same
// rows in the same run. Prints each pair's ratio at the end.
#include "platform/cloud/Container.h"
#include "platform/cloud/EmbeddedBackend.h"
#include "platform/cloud/FetchRecordZoneChangesOperation.h"
#include "platform/cloud/ManualScheduler.h"
#include "platform/cloud/ModifyRecordZonesOperation.h"
#include "platform/cloud/ModifyRecordsOperation.h"
#include "platform/cloud/PostgresBackend.h"
#include "platform/cloud/PostgresSession.h"
#include "platform/cloud/RecordCoding.h"
#include "tests/support/TemporaryPostgresServer.h"

#include "bench/support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace platform::cloud;

constexpr int kRecords = 1000;
// Has to divide kRecords evenly, because each loop below takes a full batch from its start: 1000 /
// 200 gives starts 0, 200, 400, 600 and 800. With 300, the batch starting at 900 would read up to
// record 1200, past the end of the sample.
constexpr int kBatch = 200;
// A fixed base time, so the records carry the same dates in every run.
constexpr std::int64_t kNow = 1773129907000;
// The raw SQL statements below spell out this zone and the account as literals, so a change here
// has to be made there too.
const auto kZone = QStringLiteral("Reminders");
const auto kAccount = QStringLiteral("alice");

// Builds R-0 to R-999 with text, date, integer, floating-point and list fields, so encoding and
// decoding go through several value types.
std::vector<RecordPtr> sampleRecords()
{
    std::vector<RecordPtr> records;
    for (int i = 0; i < kRecords; ++i) {
        auto record = std::make_shared<Record>(QStringLiteral("Reminder"),
                                               RecordID(QStringLiteral("R-%1").arg(i), RecordZoneID(kZone)));
        record->setObject(QStringLiteral("title"), QStringLiteral("Reminder number %1").arg(i));
        record->setObject(QStringLiteral("notes"), QStringLiteral("Some notes for the reminder"));
        record->setObject(QStringLiteral("reminderID"), QStringLiteral("R-%1").arg(i));
        // One minute apart: record 2 fires at kNow + 120000. The int product peaks at 999 * 60000
        // = 59,940,000, well within range.
        record->setObject(QStringLiteral("fire_date"), Date(kNow + i * 60000));
        record->setObject(QStringLiteral("modified_date"), Date(kNow));
        record->setObject(QStringLiteral("created_date"), Date(kNow));
        record->setObject(QStringLiteral("rank"), std::int64_t(i));
        record->setObject(QStringLiteral("repeat_type"), std::int64_t(0));
        record->setObject(QStringLiteral("didPersistToiCloud"), std::int64_t(1));
        record->setObject(QStringLiteral("locationLatitude"), 52.52);
        record->setObject(QStringLiteral("customRepeatDayOrdinals"), std::vector<std::int64_t>{1, 3});
        records.push_back(record);
    }
    return records;
}

// Built on the first call and shared by all the benchmarks, so both sides of a pair write the same
// content. Callers keep iterators into the vector, which stays valid because it never changes.
const std::vector<RecordPtr>& records()
{
    static const std::vector<RecordPtr> sample = sampleRecords();
    return sample;
}

// The cloud layer's round: make the zone, save in batches, read the zone's
// changes from the beginning, delete the zone.
void cloudRound(benchmark::State& state, const std::shared_ptr<Backend>& backend)
{
    auto scheduler = std::make_shared<ManualScheduler>();
    auto container = Container::make(backend->containerIdentifier(), backend, scheduler);
    auto database = container->privateCloudDatabase();
    for (auto _ : state) {
        // Fresh for each round. The completion blocks hold references to this and to the change
        // counter, so the scheduler has to finish its work before the iteration ends.
        bool failed = false;
        auto create =
            std::make_shared<ModifyRecordZonesOperation>(std::vector{RecordZoneID(kZone)}, std::vector<RecordZoneID>());
        database->add(create);
        for (int start = 0; start < kRecords; start += kBatch) {
            auto save = std::make_shared<ModifyRecordsOperation>(
                std::vector<RecordPtr>(records().begin() + start, records().begin() + start + kBatch),
                std::vector<RecordID>());
            save->savePolicy = SavePolicy::AllKeys;
            // Once set, the failure sticks: a later good batch can't clear it. A batch that
            // reports no error but saves fewer than 200 records counts as failed too.
            save->modifyRecordsCompletionBlock = [&](const auto& saved, const auto&, const auto& error) {
                failed = failed || error || saved.size() != kBatch;
            };
            database->add(save);
        }
        int changed = 0;
        auto fetch = std::make_shared<FetchRecordZoneChangesOperation>(std::vector{RecordZoneID(kZone)});
        fetch->recordChangedBlock = [&](const RecordPtr&) { ++changed; };
        database->add(fetch);
        auto drop =
            std::make_shared<ModifyRecordZonesOperation>(std::vector<RecordZoneID>(), std::vector{RecordZoneID(kZone)});
        database->add(drop);
        // The results are read only after this returns, when the queued work for create, save,
        // fetch and drop has run.
        scheduler->runUntilIdle();
        // The zone is made anew in each round, so exactly 1000 changes are expected; records
        // missing or reported twice both end the benchmark.
        if (failed || changed != kRecords) {
            state.SkipWithError("the cloud round failed");
            return;
        }
    }
}

// Lives until the program exits. The embedded store and the raw SQLite file share this directory,
// so both write to the same file system.
std::unique_ptr<QTemporaryDir>& embeddedDirectory()
{
    static auto directory = std::make_unique<QTemporaryDir>();
    return directory;
}

// Opening the backend stays outside the timed loop; if it fails, the benchmark is skipped with the
// backend's own message.
void CloudEmbedded(benchmark::State& state)
{
    QString error;
    std::shared_ptr<Backend> backend = EmbeddedBackend::open(
        embeddedDirectory()->path(),
        SqlBackend::Configuration{QStringLiteral("iCloud.bench"), {kAccount, QStringLiteral("mac"), {}}}, &error);
    if (!backend) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    cloudRound(state, backend);
}

// IF NOT EXISTS lets the benchmark run again on the same file. The primary key refuses a second
// row of the same name, so each round has to empty the table.
constexpr const char* kRawTable = "CREATE TABLE IF NOT EXISTS raw_records (owner TEXT NOT NULL, zone TEXT NOT NULL, "
                                  "name TEXT NOT NULL, type TEXT NOT NULL, fields BLOB NOT NULL, seq INTEGER NOT NULL, "
                                  "PRIMARY KEY (owner, zone, name))";

void RawSqlite(benchmark::State& state)
{
    const QByteArray path = (embeddedDirectory()->path() + QStringLiteral("/raw.sqlite")).toUtf8();
    sqlite3* database = nullptr;
    sqlite3_open(path.constData(), &database);
    // In WAL mode, NORMAL syncs at checkpoints instead of at each commit.
    sqlite3_exec(database, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(database, kRawTable, nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    // Preparing needs the table to exist, so this follows its creation. The statements are
    // compiled once and reused by all rounds.
    sqlite3_prepare_v2(database, "INSERT INTO raw_records VALUES ('alice', 'Reminders', ?1, 'Reminder', ?2, ?3)", -1,
                       &insert, nullptr);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(database,
                       "SELECT name, type, fields, seq FROM raw_records WHERE owner = 'alice' AND "
                       "zone = 'Reminders' ORDER BY seq",
                       -1, &select, nullptr);
    for (auto _ : state) {
        std::int64_t seq = 0;
        for (int start = 0; start < kRecords; start += kBatch) {
            // Takes the write lock at once. One transaction covers 200 rows, which makes five
            // commits a round, matching the batches of the cloud side.
            sqlite3_exec(database, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (int i = start; i < start + kBatch; ++i) {
                const RecordPtr& record = records()[i];
                const QByteArray name = record->recordID().recordName().toUtf8();
                // Encoding happens inside the timed loop, so its cost counts in the raw time.
                const QByteArray fields = RecordCoding::encode(record->values());
                // SQLITE_TRANSIENT makes SQLite copy the bytes: the arrays die with this pass,
                // while bindings outlast the reset.
                sqlite3_bind_text(insert, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_blob(insert, 2, fields.constData(), static_cast<int>(fields.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(insert, 3, ++seq);
                sqlite3_step(insert);
                // A stepped statement takes no new bindings until it is reset.
                sqlite3_reset(insert);
            }
            sqlite3_exec(database, "COMMIT", nullptr, nullptr, nullptr);
        }
        int rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            // Column 2 is fields, counting from zero. The pointer holds only until the next step,
            // so the bytes are copied into a QByteArray before that.
            const auto* blob = static_cast<const char*>(sqlite3_column_blob(select, 2));
            benchmark::DoNotOptimize(RecordCoding::decode(QByteArray(blob, sqlite3_column_bytes(select, 2))));
            ++rows;
        }
        sqlite3_reset(select);
        // Runs outside a transaction and so commits by itself. Without it, the next round's R-0
        // would collide with this one's.
        sqlite3_exec(database, "DELETE FROM raw_records", nullptr, nullptr, nullptr);
        // Stands in for checking each call: an insert that failed shows up here as a missing row.
        if (rows != kRecords) {
            state.SkipWithError("the raw round failed");
            return;
        }
    }
    // Statements go first, since sqlite3_close refuses to close a connection that still has some.
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    sqlite3_close(database);
}

// Starts the server on first use and remembers the outcome, failure included: after a failed start
// the message is printed once, and later calls return null without trying again.
tests::TemporaryPostgresServer* postgres()
{
    static std::unique_ptr<tests::TemporaryPostgresServer> server = [] {
        QString error;
        auto started = tests::TemporaryPostgresServer::start(&error);
        // A server without the account is no use to the cloud benchmark, so it is dropped and
        // reported like one that did not start.
        if (started && !started->ensureAccount(kAccount, UserIdentity{kAccount, {}, {}, {}, {}}, &error)) {
            started.reset();
        }
        if (!started) {
            std::fprintf(stderr, "no PostgreSQL server: %s\n", qPrintable(error));
        }
        return started;
    }();
    return server.get();
}

void CloudPostgres(benchmark::State& state)
{
    if (!postgres()) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    QString error;
    // Connects for the account, whereas the raw benchmark below asks for a connection without
    // naming one.
    std::shared_ptr<Backend> backend = PostgresBackend::open(
        postgres()->connection(kAccount),
        SqlBackend::Configuration{QStringLiteral("iCloud.bench"), {kAccount, QStringLiteral("mac"), {}}}, &error);
    if (!backend) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    cloudRound(state, backend);
}

void RawLibpq(benchmark::State& state)
{
    if (!postgres()) {
        state.SkipWithError("no PostgreSQL server");
        return;
    }
    QString error;
    auto session = PostgresSession::open(postgres()->connection(), &error);
    PGconn* connection = session->handle();
    // Every PGresult has to be cleared by the caller, even when nobody reads it. BYTEA and BIGINT
    // take the place of SQLite's BLOB and INTEGER.
    PQclear(PQexec(connection, "CREATE TABLE IF NOT EXISTS raw_records (owner TEXT NOT NULL, zone TEXT NOT NULL, "
                               "name TEXT NOT NULL, type TEXT NOT NULL, fields BYTEA NOT NULL, seq BIGINT NOT NULL, "
                               "PRIMARY KEY (owner, zone, name))"));
    // With no parameter types given, the server infers them from the columns: text, bytea and
    // bigint.
    PQclear(PQprepare(connection, "insert",
                      "INSERT INTO raw_records VALUES ('alice', 'Reminders', $1, 'Reminder', $2, $3)", 3, nullptr));
    PQclear(PQprepare(connection, "select",
                      "SELECT name, type, fields, seq FROM raw_records WHERE owner = 'alice' AND zone = 'Reminders' "
                      "ORDER BY seq",
                      0, nullptr));
    for (auto _ : state) {
        std::int64_t seq = 0;
        for (int start = 0; start < kRecords; start += kBatch) {
            PQclear(PQexec(connection, "BEGIN"));
            for (int i = start; i < start + kBatch; ++i) {
                const RecordPtr& record = records()[i];
                const QByteArray name = record->recordID().recordName().toUtf8();
                const QByteArray fields = RecordCoding::encode(record->values());
                const QByteArray number = QByteArray::number(++seq);
                const char* values[] = {name.constData(), fields.constData(), number.constData()};
                const int lengths[] = {static_cast<int>(name.size()), static_cast<int>(fields.size()),
                                       static_cast<int>(number.size())};
                // 0 is text and 1 is binary, so the encoded fields travel as raw bytes without
                // escaping. Binary values need their length; for text libpq ignores it and reads
                // to the terminating zero.
                const int formats[] = {0, 1, 0};
                PQclear(PQexecPrepared(connection, "insert", 3, values, lengths, formats, 0));
            }
            PQclear(PQexec(connection, "COMMIT"));
        }
        // The final 0 asks for results as text, so the bytea column arrives escaped and has to be
        // unescaped below.
        PGresult* result = PQexecPrepared(connection, "select", 0, nullptr, nullptr, nullptr, 0);
        // A failed select counts as 0 rows and so fails the check at the end of the round.
        const int rows = PQntuples(result);
        for (int row = 0; row < rows; ++row) {
            std::size_t length = 0;
            unsigned char* bytes =
                PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result, row, 2)), &length);
            benchmark::DoNotOptimize(
                RecordCoding::decode(QByteArray(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(length))));
            // libpq allocated this buffer, so libpq frees it; the QByteArray above already holds
            // its own copy.
            PQfreemem(bytes);
        }
        // Only now, because the values read in the loop point into the result.
        PQclear(result);
        PQclear(PQexec(connection, "DELETE FROM raw_records"));
        if (rows != kRecords) {
            state.SkipWithError("the raw round failed");
            return;
        }
    }
}

} // namespace

// A fixed count gives both sides of a pair the same work: ten rounds, or 10,000 records written
// and read.
BENCHMARK(CloudEmbedded)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(RawSqlite)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(CloudPostgres)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(RawLibpq)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Each pair names the cloud benchmark first and its raw counterpart second. The names are
    // those of the functions registered above, so renaming one means changing it here.
    bench::RatioReporter reporter({{"CloudEmbedded", "RawSqlite"}, {"CloudPostgres", "RawLibpq"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
