// A full sync pass over 5,000 reminders, once with nothing changed and once
// with one reminder edited on another device, each beside the cloud layer's
// own fetch of the same changes (the database's and the zone's, from the
// same tokens) in the same run; with the number of requests each pass sends,
// counted at the server's interface. Prints each pair's ratio at the end.
#include "sync/KTCloudKitManager.h"
#include "sync/KTCloudKitRecord.h"

#include "model/KTDatabase.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"
#include "service/KTUserDefaults.h"

#include "platform/cloud/Container.h"
#include "platform/cloud/EmbeddedBackend.h"
#include "platform/cloud/FetchDatabaseChangesOperation.h"
#include "platform/cloud/FetchRecordZoneChangesOperation.h"
#include "platform/cloud/ManualScheduler.h"
#include "platform/cloud/ModifyRecordsOperation.h"
#include "platform/cloud/ServerChangeToken.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/notifications/RecordingBackend.h"
#include "platform/notifications/UserNotificationCenter.h"

#include "bench/support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <atomic>
#include <cstdio>

namespace {

using namespace platform::cloud;

// Must stay above 7, because editOnOtherDevice() changes the reminder "R-7".
constexpr int kReminders = 5000;
constexpr int kIterations = 10;
const auto kContainer = QStringLiteral("iCloud.bench.Sync");
// Both devices sign in with this account and container, which is why an edit made by one reaches
// the other.
const auto kAccount = QStringLiteral("alice");

// The server's interface with a count of the requests that reach it.
class CountingBackend final : public Backend {
public:
    // Passes each call on to the inner backend, which must not be null. Calls that stand for a
    // request are counted before they are forwarded, so a failed request counts as well.
    explicit CountingBackend(std::shared_ptr<Backend> inner) : _inner(std::move(inner)) {}

    // The total only grows. Callers read it before and after a step and use the difference.
    std::int64_t requests() const { return _requests; }

    QString containerIdentifier() const override { return _inner->containerIdentifier(); }
    int maximumBatchSize() const override { return _inner->maximumBatchSize(); }
    Outcome<AccountInfo> fetchAccount() override
    {
        _count();
        return _inner->fetchAccount();
    }
    Outcome<std::vector<RecordZoneID>> fetchAllRecordZones(DatabaseScope scope) override
    {
        _count();
        return _inner->fetchAllRecordZones(scope);
    }
    Outcome<ZoneModification> modifyRecordZones(DatabaseScope scope, const std::vector<RecordZoneID>& save,
                                                const std::vector<RecordZoneID>& remove) override
    {
        _count();
        return _inner->modifyRecordZones(scope, save, remove);
    }
    // One call is one request however many records it carries, so a batch of 100 adds 1 and not
    // 100.
    Outcome<RecordModification> modifyRecords(DatabaseScope scope, const std::vector<RecordPtr>& save,
                                              const std::vector<RecordID>& remove, SavePolicy policy,
                                              bool atomic) override
    {
        _count();
        return _inner->modifyRecords(scope, save, remove, policy, atomic);
    }
    Outcome<RecordLookup> fetchRecords(DatabaseScope scope, const std::vector<RecordID>& recordIDs) override
    {
        _count();
        return _inner->fetchRecords(scope, recordIDs);
    }
    Outcome<DatabaseChanges> fetchDatabaseChanges(DatabaseScope scope,
                                                  const std::optional<ServerChangeToken>& since) override
    {
        _count();
        return _inner->fetchDatabaseChanges(scope, since);
    }
    // A fetch that needs several pages calls this once per page, so paging shows up in the count.
    Outcome<ZoneChanges> fetchZoneChanges(DatabaseScope scope, const RecordZoneID& zoneID,
                                          const std::optional<ServerChangeToken>& since, int resultsLimit) override
    {
        _count();
        return _inner->fetchZoneChanges(scope, zoneID, since, resultsLimit);
    }
    Outcome<QueryPage> performQuery(DatabaseScope scope, const Query& query, const std::optional<RecordZoneID>& zoneID,
                                    const std::optional<QueryCursor>& cursor, int resultsLimit) override
    {
        _count();
        return _inner->performQuery(scope, query, zoneID, cursor, resultsLimit);
    }
    Outcome<Subscription> saveSubscription(DatabaseScope scope, const Subscription& subscription) override
    {
        _count();
        return _inner->saveSubscription(scope, subscription);
    }
    Outcome<std::vector<Subscription>> fetchAllSubscriptions(DatabaseScope scope) override
    {
        _count();
        return _inner->fetchAllSubscriptions(scope);
    }
    Outcome<QString> deleteSubscription(DatabaseScope scope, const QString& subscriptionID) override
    {
        _count();
        return _inner->deleteSubscription(scope, subscriptionID);
    }
    Outcome<ShareMetadata> fetchShareMetadata(const QString& url, bool shouldFetchRootRecord) override
    {
        _count();
        return _inner->fetchShareMetadata(url, shouldFetchRootRecord);
    }
    Outcome<ShareMetadata> acceptShare(const QString& url) override
    {
        _count();
        return _inner->acceptShare(url);
    }
    // The push, watching and server-side maintenance calls from here on are forwarded without
    // being counted.
    Outcome<PushBatch> fetchPushes(std::optional<std::int64_t> since) override { return _inner->fetchPushes(since); }
    void startWatching(std::function<void()> ring) override { _inner->startWatching(std::move(ring)); }
    void stopWatching() override { _inner->stopWatching(); }
    std::optional<CloudError> deleteZoneOnServer(const RecordZoneID& zoneID) override
    {
        return _inner->deleteZoneOnServer(zoneID);
    }
    std::optional<CloudError> expireChangeTokens() override { return _inner->expireChangeTokens(); }

private:
    void _count() { ++_requests; }

    std::shared_ptr<Backend> _inner;
    // Atomic, so the count stays right if requests come from more than one thread.
    std::atomic<std::int64_t> _requests = 0;
};

// Opens the server kept in the given directory, as seen by one device. Two calls with the same
// directory and different device names give two views of the same data. Nothing can be measured
// without a server, so a failure ends the program.
std::shared_ptr<Backend> openServer(const QString& directory, const QString& device)
{
    QString error;
    UserIdentity profile;
    profile.userRecordName = kAccount;
    auto backend = EmbeddedBackend::open(directory, SqlBackend::Configuration{kContainer, {kAccount, device, profile}},
                                         &error);
    if (!backend) {
        std::fprintf(stderr, "no server: %s\n", qPrintable(error));
        std::abort();
    }
    return std::shared_ptr<Backend>(std::move(backend));
}

// One device with 5,000 reminders in step with the server, and another
// device's view of the server to edit from.
class World {
public:
    // Builds the measured device from the bottom up: server, containers, sync manager, store, then
    // the reminders and the first passes. The generated name gives these defaults a name of their
    // own, apart from those of another run. Only the laptop's backend is wrapped in the counter,
    // so the phone's requests stay out of the figures.
    World()
        : _defaults(QStringLiteral("sync-bench-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
        , _scheduler(std::make_shared<ManualScheduler>())
        , _counting(std::make_shared<CountingBackend>(openServer(_server.path(), QStringLiteral("laptop"))))
        , _container(Container::make(kContainer, _counting, _scheduler))
        , _other(Container::make(kContainer, openServer(_server.path(), QStringLiteral("phone")), _scheduler))
    {
        KTSettingsObject::sharedSettings().setShouldUseCloudKit(true);
        KTCloudKitManager::Environment environment;
        environment.container = _container;
        environment.scheduler = _scheduler;
        // Handed over as a plain pointer. _defaults is declared before _manager and therefore
        // outlives it.
        environment.defaults = &_defaults;
        environment.zoneFilePath = _files.filePath(QStringLiteral("PrivateDB"));
        _manager = KTCloudKitManager::make(std::move(environment));
        // The reminder manager below takes a reference to this database, so the database has to be
        // made first.
        _database = std::make_unique<KTDatabase>(_files.filePath(QStringLiteral("Quenlow.sqlite")),
                                                 QStringLiteral(TARN_MODEL_PATH));
        _reminders = std::make_unique<KTReminderManager>(
            *_database, _manager,
            std::make_shared<platform::notifications::UserNotificationCenter>(
                std::make_unique<platform::notifications::RecordingBackend>(), std::nullopt));
        // The sync manager is made before the store objects, so it learns of them only here. This
        // has to come before the first pass().
        _manager->attachStore(_reminders.get(), _database.get());
        // pass() recognises its end by this counter alone, so the observer must be in place before
        // the first pass starts.
        _finished = platform::NotificationCenter::defaultCenter().addObserver(
            KTiCloudSyncFinishedNotification, [this](const platform::Notification&) { ++_passes; });

        std::vector<std::shared_ptr<KTReminderObject>> reminders;
        for (int index = 0; index < kReminders; ++index) {
            auto reminder = KTReminderObject::make();
            reminder->setReminderID(QStringLiteral("R-%1").arg(index));
            reminder->setTitle(QStringLiteral("Reminder number %1").arg(index));
            reminder->setNotes(QStringLiteral("Some notes for the reminder"));
            reminder->setRank(index);
            reminders.push_back(reminder);
        }
        // There is no completion to wait for; the passes that follow carry on from here.
        _database->bulkUpdateReminders(reminders, true, true, nullptr);
        pass();
        // The second pass starts from the tokens and the store that the first one left, so the
        // first upload is settled before anything is measured.
        pass();
    }
    ~World() { KTSettingsObject::sharedSettings().setShouldUseCloudKit(false); }

    // One full pass, run to its end.
    void pass()
    {
        // Read before the sync starts, so a pass that finishes within the call itself is still
        // noticed. If the counter stood at 2, the loop ends once it reaches 3.
        const int before = _passes;
        _manager->syncChangesFromCloudKit();
        while (_passes == before) {
            // A pass has work in the manual scheduler, in the store and in Qt's event queue. Each
            // round gives all three a turn, because a step finished in one may be what another is
            // waiting for. The count itself is thrown away.
            _scheduler->runUntilIdle();
            _database->countRemindersForPredicate(std::nullopt);
            QCoreApplication::processEvents();
        }
    }

    // The changes since this device's tokens, as the cloud layer fetches them.
    void fetchChanges()
    {
        // The zone must already be known, which the passes in the constructor see to. The tokens
        // below are read but never written back, so calling this again without a pass() in between
        // starts from the same point.
        const auto zone = *_manager->privateRecordZoneID();
        const auto dbToken = _defaults.onGetPrivateDBToken();
        const auto zoneToken = _defaults.onGetPrivateZoneToken();
        // Without a saved token the fetch has no starting point and passes none.
        auto database = std::make_shared<FetchDatabaseChangesOperation>(
            dbToken ? ServerChangeToken::unarchive(*dbToken) : std::nullopt);
        bool changed = false;
        // Once set, the flag stays set, so a different zone reported later doesn't clear it.
        database->recordZoneWithIDChangedBlock = [&changed, zone](const RecordZoneID& zoneID) {
            changed = changed || zoneID == zone;
        };
        _container->privateCloudDatabase()->add(database);
        // The operation writes to local variables through its callback, so it has to run to its
        // end before they are read or go out of scope.
        _scheduler->runUntilIdle();
        // With nothing changed, the measurement is the database fetch alone; the zone is asked
        // only when it was named as changed.
        if (!changed) {
            return;
        }
        FetchRecordZoneChangesOperation::ZoneConfiguration configuration;
        configuration.previousServerChangeToken = zoneToken ? ServerChangeToken::unarchive(*zoneToken) : std::nullopt;
        auto changes = std::make_shared<FetchRecordZoneChangesOperation>(
            std::vector<RecordZoneID>{zone},
            std::map<RecordZoneID, FetchRecordZoneChangesOperation::ZoneConfiguration>{{zone, configuration}});
        // The records are only counted, not stored or merged. That leaves out the work a sync pass
        // does on top of the fetch.
        int records = 0;
        changes->recordChangedBlock = [&records](const RecordPtr&) { ++records; };
        _container->privateCloudDatabase()->add(changes);
        _scheduler->runUntilIdle();
        benchmark::DoNotOptimize(records);
    }

    // Another device changes one reminder's title on the server.
    void editOnOtherDevice()
    {
        // Numbers the edits, so each one gives a new title: "Edited 1", then "Edited 2".
        ++_edits;
        const auto zone = *_manager->privateRecordZoneID();
        // Built afresh under the known name and zone, without first fetching the server's copy.
        auto record = std::make_shared<Record>(KTCloudKitRecord::recordType(), RecordID(QStringLiteral("R-7"), zone));
        // Starts from this device's own copy, so only the title and the modified date are changed.
        auto fields = _reminders->fetchReminderWithReminderID(QStringLiteral("R-7"))->snapshot();
        fields.title = QStringLiteral("Edited %1").arg(_edits);
        // Adding the edit number keeps the dates rising even when two edits fall in the same
        // millisecond: the third gets now + 3, the fourth now + 4.
        fields.modified_date = KTDate(platform::Clock::now() + _edits);
        KTCloudKitRecord::combine(*record, fields);
        auto save = std::make_shared<ModifyRecordsOperation>(std::vector<RecordPtr>{record}, std::vector<RecordID>{});
        // AllKeys, as CloudKit defines it, saves without comparing against the server's version,
        // which suits a record that was never fetched.
        save->savePolicy = SavePolicy::AllKeys;
        // Sent through the other device's container, so this device learns of the edit only when
        // it next fetches.
        _other->privateCloudDatabase()->add(save);
        _scheduler->runUntilIdle();
    }

    std::int64_t requests() const { return _counting->requests(); }

private:
    // The order of these members matters. The directories come first because the containers open
    // the server inside them, and the scheduler comes before the containers that share it.
    QTemporaryDir _server;
    QTemporaryDir _files;
    KTUserDefaults _defaults;
    std::shared_ptr<ManualScheduler> _scheduler;
    std::shared_ptr<CountingBackend> _counting;
    std::shared_ptr<Container> _container;
    std::shared_ptr<Container> _other;
    std::shared_ptr<KTCloudKitManager> _manager;
    std::unique_ptr<KTDatabase> _database;
    std::unique_ptr<KTReminderManager> _reminders;
    platform::Registration _finished;
    int _passes = 0;
    int _edits = 0;
};

World& world()
{
    // Built on the first call and shared by all four benchmarks, so whatever one of them leaves
    // behind is the next one's starting point.
    static World* const instance = new World();
    return *instance;
}

// Gives the average per iteration: 20 requests over 10 iterations are reported as 2. It covers
// everything sent since before was read, so it suits only loops with no unmeasured requests in
// them.
void countRequests(benchmark::State& state, std::int64_t before)
{
    state.counters["requests"] =
        benchmark::Counter(static_cast<double>(world().requests() - before) / static_cast<double>(state.iterations()));
}

void SyncPassUnchanged(benchmark::State& state)
{
    const auto before = world().requests();
    for (auto _ : state) {
        // Nothing is edited between rounds, so the pass finds the device already in step.
        world().pass();
    }
    countRequests(state, before);
}

void FetchUnchanged(benchmark::State& state)
{
    const auto before = world().requests();
    for (auto _ : state) {
        world().fetchChanges();
    }
    countRequests(state, before);
}

// Times the measured step after each edit made on the other device, and
// counts its requests; the untimed step after it, when given, brings this
// device in step again.
void measureAfterEachEdit(benchmark::State& state, void (World::*measured)(), void (World::*after)() = nullptr)
{
    // Added up around the measured step only. A difference over the whole loop would also include
    // the requests of the step that follows it.
    std::int64_t requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        world().editOnOtherDevice();
        // Read after the edit and while the clock is stopped, so neither the edit's time nor its
        // requests enter the result.
        const auto before = world().requests();
        state.ResumeTiming();
        (world().*measured)();
        requests += world().requests() - before;
        // Empty when the measured step itself brings the device in step, as pass() does.
        if (after) {
            state.PauseTiming();
            (world().*after)();
            state.ResumeTiming();
        }
    }
    state.counters["requests"] =
        benchmark::Counter(static_cast<double>(requests) / static_cast<double>(state.iterations()));
}

void SyncPassOneEdit(benchmark::State& state)
{
    // The measured pass takes the edit in, so the next round starts level without a further step.
    measureAfterEachEdit(state, &World::pass);
}

// The same change fetched by the cloud layer alone; the tokens stay, so each
// round reads the one edit made before it.
void FetchOneEdit(benchmark::State& state)
{
    // fetchChanges() leaves the store and the tokens as they were, so the unmeasured pass() takes
    // the edit in and moves the tokens on. The device ends in step here as well, and the
    // benchmarks can run in any order.
    measureAfterEachEdit(state, &World::fetchChanges, &World::pass);
}

} // namespace

// With a fixed number of iterations, the library makes no trial runs to choose one, so a benchmark
// with edits makes exactly ten.
BENCHMARK(SyncPassUnchanged)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(FetchUnchanged)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(SyncPassOneEdit)->Unit(benchmark::kMillisecond)->Iterations(kIterations);
BENCHMARK(FetchOneEdit)->Unit(benchmark::kMillisecond)->Iterations(kIterations);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Builds the world before any benchmark starts, so that uploading 5,000 reminders falls
    // outside the measurements. It needs the application object above, because a pass processes Qt
    // events.
    world();
    bench::RatioReporter reporter({{"SyncPassUnchanged", "FetchUnchanged"}, {"SyncPassOneEdit", "FetchOneEdit"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
