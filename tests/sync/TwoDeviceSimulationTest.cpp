// Two devices of one account on one embedded server, driven by a seed:
// random edits on either device, passes, pushes delivered or dropped, and
// faults of the network and the server, every asynchronous step on one
// seeded queue and the manual clock. After the faults heal and each device
// runs two more passes, both devices and the server must agree.
//
// A failing seed prints its trace. Replay one seed with
//   TARN_SYNC_SIMULATION_SEED=<seed> build/tests/sync/sync_TwoDeviceSimulationTest
// (the trace is printed for a replayed seed even when it passes).

#include "sync/KTCloudKitManager.h"
#include "sync/KTCloudKitRecord.h"

#include "model/KTDatabase.h"
#include "model/KTReminderKeys.h"
#include "model/KTReminderTypes.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"
#include "service/KTUserDefaults.h"

#include "platform/cloud/Container.h"
#include "platform/cloud/EmbeddedBackend.h"
#include "platform/cloud/FaultInjector.h"
#include "platform/cloud/SqlBackend.h"
#include "platform/core/ApplicationNotifications.h"
#include "platform/core/Clock.h"
#include "platform/core/NotificationCenter.h"
#include "platform/notifications/RecordingBackend.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ManualClockScope.h"
#include "tests/support/ReminderBuilder.h"
#include "tests/sync/support/SimulationScheduler.h"

#include <gtest/gtest.h>

#include <iostream>

#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>

namespace {

using namespace platform::cloud;
using tests::sync::SimulationScheduler;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A sanitized build runs a tenth of the seeds. Split over four parts, that is 5 seeds a part
// instead of 50.
constexpr int kSeeds = kSanitized ? 20 : 200;
constexpr int kParts = 4;
constexpr int kStepsPerSeed = 140;
constexpr int kDeviceCount = 2;
const auto kContainer = QStringLiteral("iCloud.test.Simulation");
const auto kSeedVariable = "TARN_SYNC_SIMULATION_SEED";
// Rounds of the store's queue and the main queue after each step: an answer
// on the main queue may queue store work, whose answer queues more.
constexpr int kSettleRounds = 3;
// Far enough for every retry, delay and time-out the faults start.
constexpr std::int64_t kDrainMilliseconds = 10 * 60'000;
// One round is not enough: the first device passes before the second has sent what it holds, so it
// needs another pass to fetch that.
constexpr int kHealingPasses = 2;

// What one device holds: its own files, defaults, identity, cloud container,
// store, service and sync manager; its cloud work runs on the shared queue.
struct Device {
    // The pieces are built from the server outwards: backend, container, manager, database, then
    // the service. Service and manager need each other, so the service takes the manager in its
    // constructor and attachStore then hands the service and the database back to the manager.
    // Both devices open the same server directory, which is how one sees the other's records.
    Device(int index, const QString& serverDirectory, SimulationScheduler& scheduler)
        : index(index)
        , name(index == 0 ? QStringLiteral("A") : QStringLiteral("B"))
        , defaults(QStringLiteral("simulation-device-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
        , faults(std::make_shared<FaultInjector>())
    {
        QString error;
        UserIdentity profile;
        profile.userRecordName = QStringLiteral("alice");
        auto opened = EmbeddedBackend::open(
            serverDirectory,
            SqlBackend::Configuration{kContainer, {QStringLiteral("alice"), QStringLiteral("device-") + name, profile}},
            &error);
        EXPECT_TRUE(opened) << error.toStdString();
        backend = std::shared_ptr<Backend>(std::move(opened));
        // This one queue serves the container, the manager's scheduler and the manager's main
        // queue, so the seed decides the order of all three kinds of work. A block that went
        // elsewhere would make a replay differ.
        const auto queue = scheduler.queueForDevice(index);
        container = Container::make(kContainer, backend, queue, faults);
        KTCloudKitManager::Environment environment;
        environment.container = container;
        environment.scheduler = queue;
        environment.defaults = &defaults;
        environment.zoneFilePath = files.filePath(QStringLiteral("PrivateDB"));
        // Reads this device's own switch. The shared settings can hold the value of one device at
        // a time, which _enter keeps up to date.
        environment.isCloudKitOn = [this] { return syncOn; };
        environment.mainQueue = [queue](std::function<void()> block) { queue->schedule(std::move(block)); };
        manager = KTCloudKitManager::make(std::move(environment));
        database =
            std::make_unique<KTDatabase>(files.filePath(QStringLiteral("Quenlow.sqlite")),
                                         qEnvironmentVariable("TARN_TEST_RESOURCES") + QStringLiteral("/Quenlow.momd"));
        center = std::make_shared<platform::notifications::UserNotificationCenter>(
            std::make_unique<platform::notifications::RecordingBackend>(), std::nullopt);
        reminders = std::make_unique<KTReminderManager>(*database, manager, center);
        manager->attachStore(reminders.get(), database.get());
    }
    ~Device()
    {
        // The service goes first, then the main queue is drained while the database, manager and
        // container still exist, so that blocks already queued do not run after those are gone.
        reminders.reset();
        tests::drainMainQueue();
    }

    // Lets the store and the main queue run what this device's last step queued.
    void settle()
    {
        for (int round = 0; round < kSettleRounds; ++round) {
            // The count itself is not used. The query is made to get the store's queue through the
            // work put there before it.
            database->countRemindersForPredicate(std::nullopt);
            tests::drainMainQueue();
        }
    }
    // Every stored row, tombstones too, by identifier (a second row of one identifier is counted).
    std::map<QString, KTReminderFields> rows(int* duplicates)
    {
        std::map<QString, KTReminderFields> result;
        for (const auto& reminder : database->fetchRemindersForPredicate(std::nullopt, {}, true).reminders) {
            const auto fields = reminder->snapshot();
            // emplace keeps the first row of an identifier and reports false for a second one,
            // which is how duplicates are found. A caller that does not care passes null.
            if (!result.emplace(fields.reminderID.value_or(QString()), fields).second && duplicates) {
                ++*duplicates;
            }
        }
        return result;
    }
    // The live reminders, in identifier order, so that a draw picks the same one every run.
    KTReminderArray live()
    {
        auto all = reminders->fetchAllReminders();
        std::sort(all.begin(), all.end(), [](const auto& left, const auto& right) {
            return left->reminderID().value_or(QString()) < right->reminderID().value_or(QString());
        });
        return all;
    }

    int index;
    QString name;
    // Members are destroyed in reverse order, so this directory, declared before the database and
    // the backend, is removed after both have been destroyed.
    QTemporaryDir files;
    KTUserDefaults defaults;
    std::shared_ptr<FaultInjector> faults;
    std::shared_ptr<Backend> backend;
    std::shared_ptr<Container> container;
    std::shared_ptr<KTCloudKitManager> manager;
    std::unique_ptr<KTDatabase> database;
    std::shared_ptr<platform::notifications::UserNotificationCenter> center;
    std::unique_ptr<KTReminderManager> reminders;
    bool syncOn = true;
    // Counts requests from the script and from pushes alike. _check uses it as the ceiling for
    // finished and timeouts together.
    int passRequests = 0;
    int finished = 0;
    int timeouts = 0;
};

// An edit as the editing device stored it.
struct Edit {
    std::int64_t modified = 0;
    KTReminderFields fields;
};

// Plays one seed: run() asks both devices for a first pass, takes kStepsPerSeed random steps,
// heals the faults and checks the result. Steps queue work on the scheduler, and _runOneBlock lets
// it out one block at a time. Meanwhile _recordChanges keeps a history of edits and deletions,
// taken from the rows of the acting device, and _check holds the server against that history. All
// randomness must come from _scheduler or _random, and all time from the manual clock, or a seed
// no longer replays.
class Simulation {
public:
    // The scheduler takes the seed as it is, while the script's own draws start from a multiplied
    // one, so the two generators do not give the same sequence. Seed 1 becomes 0x9E3779B97F4A7C16;
    // larger products wrap round, which is well defined for unsigned numbers.
    explicit Simulation(std::uint64_t seed)
        : _seed(seed)
        , _clockScope(1'766'000'000'000)
        , _scheduler(seed)
        , _random(seed * 0x9E3779B97F4A7C15ULL + 1)
    {
        for (int index = 0; index < kDeviceCount; ++index) {
            _devices[static_cast<std::size_t>(index)] = std::make_unique<Device>(index, _server.path(), _scheduler);
        }
        // Set before any work is run. A sync notice does not say which device it concerns, so the
        // observers below charge it to _current, and that is right only if _enter ran for the
        // device whose work posts the notice.
        _scheduler.setDeviceEntered([this](int device) { _enter(device); });
        for (const auto* notice : {&KTiCloudSyncFinishedNotification, &KTiCloudSyncTimeoutErrorNotification}) {
            _observations.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                *notice, [this, notice](const platform::Notification&) {
                    auto& device = *_devices[static_cast<std::size_t>(_current)];
                    ++(notice == &KTiCloudSyncFinishedNotification ? device.finished : device.timeouts);
                }));
        }
    }
    ~Simulation() { KTSettingsObject::sharedSettings().setShouldUseCloudKit(false); }

    const QStringList& trace() const { return _trace; }

    void run()
    {
        for (int index = 0; index < kDeviceCount; ++index) {
            _requestPass(index);
        }
        for (int step = 0; step < kStepsPerSeed; ++step) {
            _step();
        }
        _heal();
        _check();
    }

private:
    Device& _device(int index) { return *_devices[static_cast<std::size_t>(index)]; }
    // Gives 0 to below - 1, so below must be at least 1. _chance(35) is true for the draws 0 to 34
    // out of 100. Adding, removing or reordering a draw changes all that follows in a seed, and
    // old failing seeds then replay something else.
    int _draw(int below) { return std::uniform_int_distribution<int>(0, below - 1)(_random); }
    bool _chance(int percent) { return _draw(100) < percent; }

    void _log(const QString& line)
    {
        // Seconds of simulated time since the start, to the millisecond: 61500 ms after the start
        // is written as 61.500s.
        _trace << QStringLiteral("%1s %2").arg((platform::Clock::now() - _start) / 1000.0, 0, 'f', 3).arg(line);
    }

    // The shared settings hold the iCloud switch of the device whose work runs.
    void _enter(int device)
    {
        _current = device;
        auto& settings = KTSettingsObject::sharedSettings();
        // Writes the shared switch only when the entered device's value differs, so going from one
        // device to another with the same setting leaves the settings untouched.
        if (settings.onGetCloudKitStatus() != _device(device).syncOn) {
            settings.setShouldUseCloudKit(_device(device).syncOn);
        }
    }

    void _step()
    {
        // The limits are cumulative: 34 in 100 steps are user actions, 30 run queued blocks, 10
        // move the clock, 8 ask for a pass, 14 inject a fault and 4 turn a switch. A draw of 70,
        // for example, passes 34 and 64 and moves the clock.
        const int choice = _draw(100);
        if (choice < 34) {
            _userAction(_draw(kDeviceCount));
        } else if (choice < 64) {
            const int blocks = 1 + _draw(6);
            // Runs one to six blocks and stops early when none is due. Leaving the rest queued
            // lets the next edit or fault fall in the middle of a pass.
            for (int block = 0; block < blocks && _runOneBlock(); ++block) {
            }
        } else if (choice < 74) {
            _advance(100 + _draw(20'000));
        } else if (choice < 82) {
            _requestPass(_draw(kDeviceCount));
        } else if (choice < 96) {
            _injectFault(_draw(kDeviceCount));
        } else {
            _toggleSync(_draw(kDeviceCount));
        }
    }

    bool _runOneBlock()
    {
        if (!_scheduler.runOneDue()) {
            return false;
        }
        // _current names the device whose block has just run, so the store work and main queue
        // answers that block started are finished before another block is picked.
        _device(_current).settle();
        return true;
    }

    void _advance(std::int64_t milliseconds)
    {
        // The end is fixed before any block runs. Work already due goes first, then the clock hops
        // from one due time to the next, with everything due there run before the next hop. Blocks
        // may queue more blocks, and those within the span are run as well.
        const std::int64_t end = platform::Clock::now() + milliseconds;
        while (_runOneBlock()) {
        }
        while (_scheduler.moveToNextDue(_clockScope.clock(), end)) {
            while (_runOneBlock()) {
            }
        }
        // Covers the stretch after the last due block. The maximum keeps the clock from being set
        // back if it already stands past the end.
        _clockScope.clock().setNow(std::max(end, platform::Clock::now()));
    }

    // Runs until nothing is left to do, moving the clock to whatever waits.
    void _runToIdle()
    {
        // Ten minutes is well beyond the longest answer held back by _injectFault, which is 61000
        // + 29999 = 90999 ms. Work that keeps queueing itself again would still be there
        // afterwards and fail the expectation.
        _advance(kDrainMilliseconds);
        EXPECT_EQ(_scheduler.pendingCount(), 0u) << "work still waits after the drain";
    }

    void _requestPass(int index)
    {
        // Comes before the call, because part of the pass may run inside it: that part must see
        // this device's switch, and a notice posted there must be counted for this device.
        _enter(index);
        _log(QStringLiteral("%1 pass requested").arg(_device(index).name));
        ++_device(index).passRequests;
        _device(index).manager->syncChangesFromCloudKit();
        _device(index).settle();
    }

    // What a push to the other device does, some time after this device's change: a pass there, or nothing.
    void _schedulePush(int from)
    {
        const int to = (from + 1) % kDeviceCount;
        // The delay is drawn for a dropped push too, so both outcomes use up the same number of
        // draws. It lies between 500 and 8499 ms.
        const bool delivered = _chance(70);
        const auto delay = std::chrono::milliseconds(500 + _draw(8'000));
        _log(QStringLiteral("push to %1 %2 in %3 ms")
                 .arg(_device(to).name, delivered ? QStringLiteral("delivered") : QStringLiteral("dropped"))
                 .arg(delay.count()));
        if (!delivered) {
            return;
        }
        _scheduler.schedule(
            to,
            [this, to] {
                _log(QStringLiteral("%1 pass for a push").arg(_device(to).name));
                // Does not go through _requestPass: the block belongs to the receiving device on
                // the scheduler, and _runOneBlock settles that device once the block is done.
                ++_device(to).passRequests;
                _device(to).manager->syncChangesFromCloudKit();
            },
            delay);
    }

    void _userAction(int index)
    {
        auto& device = _device(index);
        // With its switch off a device's own edits stay on it by design; the
        // simulation edits only where sync is on.
        if (!device.syncOn) {
            return;
        }
        _enter(index);
        // Every edit at its own millisecond, so that "later" is never a tie.
        _clockScope.clock().advance(1 + _draw(3'000));
        int duplicates = 0;
        // Taken after the clock has moved and before the action, so the difference from the rows
        // afterwards is the work of this action and of nothing else.
        const auto before = device.rows(&duplicates);
        const auto live = device.live();
        const auto pick = [&]() { return live[static_cast<std::size_t>(_draw(static_cast<int>(live.size())))]; };
        // With no live reminder the kind is forced to 0, a creation. The other kinds call pick or
        // expect a filled list, and pick on an empty list would ask _draw for a number below 0.
        const int kind = live.empty() ? 0 : _draw(100);
        // Cumulative limits again: 22 in 100 create, 26 edit, 12 complete, 10 snooze, 10 re-rank,
        // 12 delete one and 8 delete several.
        if (kind < 22) {
            // The counter is shared by both devices, so they cannot create the same identifier:
            // the third reminder of seed 7 is r7-3 on whichever device makes it.
            const QString identifier = QStringLiteral("r%1-%2").arg(_seed).arg(++_created);
            auto builder =
                tests::ReminderBuilder().withID(identifier).titled(QStringLiteral("Reminder %1").arg(_created));
            if (_chance(40)) {
                const KTDate due(platform::Clock::now() + 3'600'000LL * (1 + _draw(48)));
                builder.dueAt(due).firingAt(due).repeating(_chance(50) ? KTRepeatTypeDaily : KTRepeatTypeNone);
            }
            _log(QStringLiteral("%1 create %2").arg(device.name, identifier));
            device.reminders->saveReminder(builder.build(), true);
        } else if (kind < 48) {
            auto reminder = pick();
            const QString title = QStringLiteral("Edit %1").arg(_draw(1'000'000));
            _log(QStringLiteral("%1 edit %2 title %3").arg(device.name, *reminder->reminderID(), title));
            reminder->setTitle(title);
            if (_chance(30)) {
                reminder->setNotes(QStringLiteral("Notes %1").arg(_draw(1000)));
            }
            device.reminders->updateReminder(reminder, true, true);
        } else if (kind < 60) {
            auto reminder = pick();
            _log(QStringLiteral("%1 complete %2 (repeat %3)")
                     .arg(device.name, *reminder->reminderID())
                     .arg(reminder->repeat_type()));
            device.reminders->completeReminder(reminder, nullptr);
        } else if (kind < 70) {
            auto reminder = pick();
            _log(QStringLiteral("%1 snooze %2").arg(device.name, *reminder->reminderID()));
            device.reminders->snoozeReminder(reminder, KTDate(platform::Clock::now() + 60'000LL * (1 + _draw(120))));
        } else if (kind < 80) {
            KTReminderArray order = live;
            std::shuffle(order.begin(), order.end(), _random);
            // Keeps one to four reminders of the shuffled list, or fewer when the list is shorter.
            // The list is not empty here, so at least one is left to rank.
            order.resize(std::min<std::size_t>(order.size(), 1 + static_cast<std::size_t>(_draw(4))));
            _log(QStringLiteral("%1 re-rank %2 reminders").arg(device.name).arg(order.size()));
            device.reminders->bulkSortAndUpdate(order, true);
            device.settle();
            // The batch of new ranks goes up when the application steps back.
            platform::NotificationCenter::defaultCenter().post(platform::ApplicationWillResignActiveNotification);
        } else if (kind < 92) {
            auto reminder = pick();
            _log(QStringLiteral("%1 delete %2").arg(device.name, *reminder->reminderID()));
            device.reminders->deleteReminder(reminder, true);
        } else {
            KTReminderArray chosen;
            // Picks each live reminder with a chance of 35 in 100, so the batch may be empty. The
            // bulk delete is called with an empty batch too.
            for (const auto& reminder : live) {
                if (_chance(35)) {
                    chosen.push_back(reminder);
                }
            }
            _log(QStringLiteral("%1 bulk delete %2 reminders").arg(device.name).arg(chosen.size()));
            device.reminders->bulkDeleteReminders(chosen, true, nullptr);
        }
        device.settle();
        // Comparing all rows, not just the picked reminder, also catches rows the service changed
        // or added on its own while carrying out the action. The device is settled first, or the
        // new rows would not be in the store yet.
        _recordChanges(index, before, device.rows(&duplicates));
        _schedulePush(index);
    }

    // What the user's action changed on the device: edits with their
    // modification dates, and deletions at the present moment.
    void _recordChanges(int index, const std::map<QString, KTReminderFields>& before,
                        const std::map<QString, KTReminderFields>& after)
    {
        // A row counts as edited if it is new, was a tombstone before, has another modification
        // date or differs in a synced value. The last test catches a change that left the date
        // alone. Tombstones are left to the second loop.
        for (const auto& [identifier, fields] : after) {
            if (fields.shouldDeleteRemote) {
                continue;
            }
            const auto old = before.find(identifier);
            const bool changed = old == before.end() || old->second.shouldDeleteRemote ||
                                 old->second.modified_date != fields.modified_date || _differs(old->second, fields);
            if (changed) {
                // The user's values; the sync's own marks are compared elsewhere.
                KTReminderFields values = fields;
                values.didPersistToiCloud = true;
                values.hasLocalChanges = false;
                _edits[identifier].push_back(
                    Edit{fields.modified_date ? fields.modified_date->milliseconds() : 0, values});
            }
        }
        for (const auto& [identifier, fields] : before) {
            const auto now = after.find(identifier);
            // A live row that is now a tombstone or gone altogether was deleted. One already a
            // tombstone before the action is not counted a second time.
            if (!fields.shouldDeleteRemote && (now == after.end() || now->second.shouldDeleteRemote)) {
                _deletions[identifier].push_back(platform::Clock::now());
                _log(QStringLiteral("%1 deleted %2").arg(_device(index).name, identifier));
                // Must be asked now, at the moment of deletion: a later pass may send the other
                // device's edit, and then nothing would show that the two had crossed.
                if (_holdsUnsentEdit((index + 1) % kDeviceCount, identifier)) {
                    _contested.insert(identifier);
                }
            }
        }
    }

    // Whether the device holds an edit of the reminder that the server does
    // not have yet: a copy the sync uploads again rather than lose the edit.
    bool _holdsUnsentEdit(int index, const QString& identifier)
    {
        const auto rows = _device(index).rows(nullptr);
        const auto row = rows.find(identifier);
        if (row == rows.end() || row->second.shouldDeleteRemote || !row->second.modified_date) {
            return false;
        }
        // Asks the backend directly. The fault injector was given to the container, so a network
        // that is down or a pending rule does not disturb this look or get used up by it.
        const auto lookup = _device(index).backend->fetchRecords(
            DatabaseScope::Private, {RecordID(identifier, RecordZoneID(KTCloudKitManager::privateZoneName()))});
        // No answer and no record both count as unsent, since the server cannot be shown to have
        // the edit. Otherwise the dates decide: a row modified at 5000 against a server record of
        // 4000 is unsent, equal dates are not.
        if (!lookup.isSuccess() || lookup.value().found.empty()) {
            return true;
        }
        const auto onServer = lookup.value().found.begin()->second->dateForKey(KTReminderKey::modified_date);
        return !onServer || onServer->milliseconds() < row->second.modified_date->milliseconds();
    }

    static std::string _describe(const KTReminderFields& fields)
    {
        return QStringLiteral("\"%1\" modified %2 rank %3 completed %4 fire %5")
            .arg(fields.title.value_or(QString()))
            .arg(fields.modified_date ? fields.modified_date->milliseconds() : 0)
            .arg(fields.rank)
            .arg(fields.completed_date ? fields.completed_date->milliseconds() : 0)
            .arg(fields.fire_date ? fields.fire_date->milliseconds() : 0)
            .toStdString();
    }

    static bool _differs(const KTReminderFields& left, const KTReminderFields& right)
    {
        // Writes the right-hand fields into a fresh record so that the sync's own comparison can
        // be used. What that comparison ignores is then no difference here either.
        Record record(KTCloudKitRecord::recordType(), RecordID(right.reminderID.value_or(QString())));
        KTCloudKitRecord::combine(record, right);
        return KTCloudKitRecord::differsFromRemoteRecord(left, record);
    }

    static QString _requestName(FaultInjector::Request request)
    {
        switch (request) {
        case FaultInjector::Request::ModifyRecords:
            return QStringLiteral("modify");
        case FaultInjector::Request::FetchRecords:
            return QStringLiteral("record fetch");
        case FaultInjector::Request::FetchDatabaseChanges:
            return QStringLiteral("database changes");
        case FaultInjector::Request::FetchRecordZoneChanges:
            return QStringLiteral("zone changes");
        default:
            return QString::number(static_cast<int>(request));
        }
    }

    void _injectFault(int index)
    {
        auto& device = _device(index);
        static constexpr std::array kRequests{
            FaultInjector::Request::ModifyRecords, FaultInjector::Request::FetchRecords,
            FaultInjector::Request::FetchDatabaseChanges, FaultInjector::Request::FetchRecordZoneChanges};
        FaultInjector::Rule rule;
        // Drawn before the kind of fault is known. Several cases below replace it or return
        // without using it.
        rule.request = kRequests[static_cast<std::size_t>(_draw(static_cast<int>(kRequests.size())))];
        // Holds the rule by reference, so it names the request the rule has when the line is
        // logged, after a case has replaced it.
        const auto requestName = [&rule] { return _requestName(*rule.request); };
        switch (_draw(7)) {
        case 0:
            device.faults->setNetworkDown(!device.faults->isNetworkDown());
            _log(QStringLiteral("%1 network %2").arg(device.name, device.faults->isNetworkDown() ? "down" : "up"));
            return;
        case 1:
            rule.code = CloudErrorCode::RequestRateLimited;
            rule.retryAfterSeconds = 1 + _draw(5);
            rule.times = 1 + _draw(3);
            _log(QStringLiteral("%1 retry-after on request %2, %3 times")
                     .arg(device.name, requestName())
                     .arg(rule.times));
            break;
        case 2: {
            // The first request too large, then the second of its parts fails: a partial failure.
            FaultInjector::Rule tooLarge;
            tooLarge.request = FaultInjector::Request::ModifyRecords;
            tooLarge.code = CloudErrorCode::LimitExceeded;
            // Added ahead of the second rule, which the end of the function adds, so the rules
            // stand in the order the failures should come.
            device.faults->addRule(tooLarge);
            rule.request = FaultInjector::Request::ModifyRecords;
            rule.code = CloudErrorCode::ServiceUnavailable;
            _log(QStringLiteral("%1 partial failure of a modify").arg(device.name));
            break;
        }
        case 3:
            rule.fault = FaultInjector::Fault::LoseResponse;
            // A modify comes up more often than 70 in 100: the remaining 30 keep the drawn
            // request, itself a modify one time in four, which makes 77.5 in all.
            rule.request = _chance(70) ? FaultInjector::Request::ModifyRecords : *rule.request;
            _log(QStringLiteral("%1 response lost on request %2").arg(device.name, _requestName(*rule.request)));
            break;
        case 4:
            // Of these draws, 20 in 100 delete the zone, 40 expire the tokens on the server and 40
            // make one device's request report an expired token. The first two act on the shared
            // server at once, so they return without adding a rule.
            if (_chance(20)) {
                device.backend->deleteZoneOnServer(RecordZoneID(KTCloudKitManager::privateZoneName()));
                // Never reset: from here on _check no longer demands that deleted reminders stay
                // away, since a device still holding one may upload it again.
                _zoneDeleted = true;
                _log(QStringLiteral("server deletes the zone"));
                return;
            }
            if (_chance(50)) {
                device.backend->expireChangeTokens();
                _log(QStringLiteral("server expires change tokens"));
                return;
            }
            rule.fault = FaultInjector::Fault::TokenExpired;
            rule.request = _chance(50) ? FaultInjector::Request::FetchRecordZoneChanges
                                       : FaultInjector::Request::FetchDatabaseChanges;
            _log(QStringLiteral("%1 token expired on request %2").arg(device.name, _requestName(*rule.request)));
            break;
        case 5:
            // Answered after the pass's time-out: a late callback. Only reads
            // are held back: a save held back past a later deletion of its
            // record would be applied after it.
            rule.request =
                _chance(50) ? FaultInjector::Request::FetchRecords : FaultInjector::Request::FetchRecordZoneChanges;
            rule.fault = FaultInjector::Fault::Delay;
            rule.delay = std::chrono::milliseconds(61'000 + _draw(30'000));
            _log(QStringLiteral("%1 late answer to request %2 after %3 ms")
                     .arg(device.name, requestName())
                     .arg(rule.delay.count()));
            break;
        default:
            rule.request =
                _chance(50) ? FaultInjector::Request::FetchDatabaseChanges : FaultInjector::Request::FetchRecords;
            rule.fault = FaultInjector::Fault::Delay;
            rule.delay = std::chrono::milliseconds(200 + _draw(5'000));
            _log(QStringLiteral("%1 slow answer to request %2").arg(device.name, requestName()));
            break;
        }
        device.faults->addRule(rule);
    }

    void _toggleSync(int index)
    {
        auto& device = _device(index);
        device.syncOn = !device.syncOn;
        _log(QStringLiteral("%1 iCloud switch %2").arg(device.name, device.syncOn ? "on" : "off"));
        // Entered after the switch has turned, so the shared settings take the new value at once
        // rather than when this device's next block runs.
        _enter(index);
    }

    void _heal()
    {
        _log(QStringLiteral("heal"));
        for (auto& device : _devices) {
            // Faults go and switches come on before the drain, so that retries and held-back
            // answers run against a working server. The shared switch follows each device at its
            // next _enter.
            device->faults->removeAllRules();
            device->faults->setNetworkDown(false);
            device->syncOn = true;
        }
        _runToIdle();
        for (int round = 0; round < kHealingPasses; ++round) {
            for (int index = 0; index < kDeviceCount; ++index) {
                // Read after the queue has run empty, so a notice from an older pass cannot be
                // mistaken for this one. The count must then rise by exactly one.
                const int finishedBefore = _device(index).finished;
                _requestPass(index);
                _runToIdle();
                EXPECT_EQ(_device(index).finished, finishedBefore + 1)
                    << "a healing pass of " << _device(index).name.toStdString() << " did not end with one notice";
            }
        }
        for (auto& device : _devices) {
            EXPECT_FALSE(device->manager->isSyncing()) << device->name.toStdString();
        }
    }

    std::map<QString, RecordPtr> _serverRecords()
    {
        std::map<QString, RecordPtr> result;
        // Either device's backend would do, as both opened the same server directory. No change
        // token is passed, so the answer is not limited to what changed since an earlier fetch.
        const auto changes = _device(0).backend->fetchZoneChanges(
            DatabaseScope::Private, RecordZoneID(KTCloudKitManager::privateZoneName()), std::nullopt, 0);
        EXPECT_TRUE(changes.isSuccess()) << "the zone is not on the server";
        if (changes.isSuccess()) {
            for (const auto& record : changes.value().changed) {
                // Shares have no row in a device's store, so counting them would make the
                // comparison with the rows fail.
                if (!record->isShare()) {
                    result[record->recordID().recordName()] = record;
                }
            }
        }
        return result;
    }

    void _check()
    {
        // Compares three ways: each device's rows against the server, the server's records against
        // each device, and the recorded history against the server. The first two together prove
        // that the same reminders are everywhere; the third catches a state on which all agree but
        // which has lost an edit or brought back a deletion.
        const auto server = _serverRecords();
        std::array<std::map<QString, KTReminderFields>, kDeviceCount> rows;
        for (int index = 0; index < kDeviceCount; ++index) {
            auto& device = _device(index);
            int duplicates = 0;
            rows[static_cast<std::size_t>(index)] = device.rows(&duplicates);
            EXPECT_EQ(duplicates, 0) << device.name.toStdString() << " holds two rows of one identifier";
            // A ceiling and not an equality, because just the finished and time-out notices are
            // counted and a request need not end in one of them.
            EXPECT_LE(device.finished + device.timeouts, device.passRequests)
                << device.name.toStdString() << " announced more pass ends than passes were asked for";
            for (const auto& [identifier, fields] : rows[static_cast<std::size_t>(index)]) {
                const std::string where = device.name.toStdString() + " " + identifier.toStdString();
                EXPECT_FALSE(fields.shouldDeleteRemote) << where << " is a tombstone left";
                EXPECT_FALSE(fields.hasLocalChanges) << where << " has local changes left";
                EXPECT_TRUE(fields.didPersistToiCloud) << where << " is not marked as on the server";
                const auto record = server.find(identifier);
                if (record == server.end()) {
                    ADD_FAILURE() << where << " is live but not on the server";
                } else {
                    EXPECT_FALSE(KTCloudKitRecord::differsFromRemoteRecord(fields, *record->second))
                        << where << " differs from the server";
                }
            }
        }
        // The loop above finds rows the server lacks; this one finds records a device lacks.
        for (const auto& [identifier, record] : server) {
            for (int index = 0; index < kDeviceCount; ++index) {
                EXPECT_TRUE(rows[static_cast<std::size_t>(index)].count(identifier))
                    << identifier.toStdString() << " is on the server but not on " << _device(index).name.toStdString();
            }
        }
        for (const auto& [identifier, edits] : _edits) {
            // The list mixes the edits of both devices, so the winner is the one with the latest
            // modification date, not simply the last one added.
            const auto last = std::max_element(edits.begin(), edits.end(), [](const Edit& left, const Edit& right) {
                return left.modified < right.modified;
            });
            const auto deletions = _deletions.find(identifier);
            // The latest deletion is compared with the latest edit: deleted at 5000 and last
            // edited at 4000 counts as deleted, while an edit at 6000 makes the reminder live
            // again.
            const bool deletedAfterLastEdit =
                deletions != _deletions.end() &&
                *std::max_element(deletions->second.begin(), deletions->second.end()) > last->modified;
            // A deletion is binding only if the zone was never lost and the other device held no
            // unsent edit at that moment. In those two cases, as when a later edit follows a
            // deletion, the reminder may be there or not, and neither expectation below applies.
            const bool deletedSinceLastEdit = deletedAfterLastEdit && !_zoneDeleted && !_contested.count(identifier);
            const auto record = server.find(identifier);
            const std::string name = identifier.toStdString();
            if (deletedSinceLastEdit) {
                EXPECT_TRUE(record == server.end()) << name << " came back after its deletion, edited by no one since";
            } else if (deletions == _deletions.end()) {
                EXPECT_TRUE(record != server.end()) << name << " is missing, deleted by no device";
            }
            // Brought back after the zone's loss, it holds what the device that kept it had.
            if (record != server.end() && !(deletedAfterLastEdit && _zoneDeleted)) {
                EXPECT_FALSE(KTCloudKitRecord::differsFromRemoteRecord(last->fields, *record->second))
                    << name << " does not hold its last edit: " << _describe(last->fields) << " but "
                    << _describe(KTCloudKitRecord::fieldsFromRecord(*record->second));
            }
        }
    }

    std::uint64_t _seed;
    tests::ManualClockScope _clockScope;
    // Declared after the clock scope so that it reads the manual clock. The times in the trace
    // count from here.
    std::int64_t _start = platform::Clock::now();
    QTemporaryDir _server;
    SimulationScheduler _scheduler;
    std::mt19937_64 _random;
    // Declared after the server directory and the scheduler, so the devices are destroyed while
    // both still exist. The registrations come later still and go first, before the devices their
    // callbacks count on.
    std::array<std::unique_ptr<Device>, kDeviceCount> _devices;
    std::vector<platform::Registration> _observations;
    // The device whose work is running now. Set by _enter alone, and read to settle the right
    // device and to charge a notice to it.
    int _current = 0;
    int _created = 0;
    QStringList _trace;
    std::map<QString, std::vector<Edit>> _edits;
    std::map<QString, std::vector<std::int64_t>> _deletions;
    // Deleted while the other device held an edit of it not yet on the server.
    std::set<QString> _contested;
    // The server lost its records with the zone: a deletion made before, or
    // while the record was missing there, is not kept from a device that
    // still holds the reminder and fills the zone again.
    bool _zoneDeleted = false;
};

// The seeds in parts, so that the test runner runs them side by side.
class TwoDeviceSimulationTest : public ::testing::TestWithParam<int> {};

TEST_P(TwoDeviceSimulationTest, EverySeedEndsWithBothDevicesAndTheServerInStep)
{
    std::vector<std::uint64_t> seeds;
    const QByteArray replay = qgetenv(kSeedVariable);
    if (!replay.isEmpty()) {
        // The test runner starts all parts, and without this the same seed would run four times.
        if (GetParam() != 0) {
            GTEST_SKIP() << "replaying one seed in the first part";
        }
        seeds.push_back(replay.toULongLong());
    } else {
        // Integer bounds without gap or overlap: with 200 seeds part 0 runs 1 to 50 and part 1
        // runs 51 to 100; with 20 seeds part 1 runs 6 to 10.
        const int first = GetParam() * kSeeds / kParts + 1;
        const int last = (GetParam() + 1) * kSeeds / kParts;
        for (int seed = first; seed <= last; ++seed) {
            seeds.push_back(static_cast<std::uint64_t>(seed));
        }
    }
    for (const auto seed : seeds) {
        // A new simulation for each seed, with its own server, devices and clock, so a seed gives
        // the same run alone as among others.
        Simulation simulation(seed);
        {
            SCOPED_TRACE("seed " + std::to_string(seed));
            simulation.run();
        }
        // The run stops at the first failing seed, so any failure is this seed's.
        const bool failed = ::testing::Test::HasFailure();
        if (failed || !replay.isEmpty()) {
            std::cout << "Trace of seed " << seed << " (replay with " << kSeedVariable << "=" << seed << "):\n"
                      << simulation.trace().join(QLatin1Char('\n')).toStdString() << std::endl;
        }
        if (failed) {
            break;
        }
    }
}

// Gives the parameters 0 to 3. Part 0 must stay among them, since a replay runs there and is
// skipped in the rest.
INSTANTIATE_TEST_SUITE_P(Seeds, TwoDeviceSimulationTest, ::testing::Range(0, kParts));

} // namespace
