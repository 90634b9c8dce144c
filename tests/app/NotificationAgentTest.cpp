// Alerts on time while the application does not run: the application, the
// notification agent of its bundle and a recording notification server on a
// private session bus, each a process of its own as on the desktop.
#include "model/KTDatabase.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"
#include "service/KTUserDefaults.h"

#include "platform/core/AppGroupContainer.h"
#include "platform/loginitem/LoginItem.h"
#include "platform/notifications/NotificationAgent.h"
#include "platform/notifications/ScheduledNotificationFile.h"
#include "platform/sql/Connection.h"

#include "tests/platform/notifications/FakeNotificationServer.h"
#include "tests/platform/notifications/PrivateSessionBus.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ReminderBuilder.h"

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QUuid>

#include <csignal>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using platform::notifications::NotificationAgent;
using platform::notifications::ScheduledNotificationFile;
using platform::notifications::UserNotification;
using Request = tests::FakeNotificationServer::Request;

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
// The longest a due notification waits for the next check, as shipped.
constexpr auto kRecheckInterval = 5s;
constexpr auto kStartTimeout = 20s;
// How far ahead the alerts are due: far enough that a slow start (a
// sanitizer build on a busy machine) still finds each ahead, instead of
// delivering it at once from the wrong process.
constexpr auto kQuitLead = 10s;
constexpr auto kWhileRunningLead = 8s;
constexpr auto kAfterKillLead = 14s;
const QString kLaunchHelperIdentifier = QStringLiteral("com.velmora.Quenlow.TarnLaunchHelper");
const QString kActionButtonKey = QStringLiteral("action-button");

class NotificationAgentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus = tests::PrivateSessionBus::start();
        ASSERT_TRUE(bus) << "dbus-daemon is needed";
        serverConnection = std::make_unique<QDBusConnection>(bus->connect(QStringLiteral("server")));
        ASSERT_TRUE(server.registerOn(*serverConnection));
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
        ASSERT_TRUE(KTDatabase::sharedDatabase().clearRemindersFromStore());
        // No tour, and a snooze the test can tell from any other date.
        KTUserDefaults::sharedInstance().onSetDidFinishTour(true);
        KTUserDefaults::sharedInstance().onSetDidUpdateNotificationCache(false);
        KTSettingsObject::sharedSettings().setSnoozeType(KTSnoozeTypeFifteenMinutes);
        KTSettingsObject::sharedSettings().save();
        container = *platform::AppGroupContainer::directoryForGroup(KTDatabase::appGroupIdentifier());
    }

    void TearDown() override
    {
        // Whatever the application or the agent started is on the bus.
        for (const uint pid : peerPids()) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
        platform::LoginItem::setEnabled(kLaunchHelperIdentifier, false);
        // The next test starts without a schedule; the store stays open here.
        QDir folder(container);
        for (const QString& name : folder.entryList({QStringLiteral("scheduled-notifications*")}, QDir::Files)) {
            folder.remove(name);
        }
    }

    static QString applicationExecutable()
    {
        return QDir(qEnvironmentVariable("TARN_TEST_RESOURCES")).filePath(QStringLiteral("../MacOS/Tarn"));
    }

    std::unique_ptr<QProcess> start(const QString& program)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(program, {});
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    // A dated reminder whose alert falls due after the lead. Reminders keep
    // whole minutes; the store takes the exact time, so that no test waits
    // for the next minute.
    QString storeReminderDueIn(std::chrono::milliseconds lead, const QString& title)
    {
        const KTDate later(KTDate::now().milliseconds() + 60 * kMinute);
        const QString reminderID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        auto reminder =
            tests::ReminderBuilder().withID(reminderID).titled(title).startingAt(later).firingAt(later).build();
        KTReminderManager::sharedInstance().saveReminder(reminder, false);
        EXPECT_TRUE(tests::runUntil([&] { return fireDateOf(reminderID).has_value(); })) << "stored";
        QString error;
        auto store =
            platform::sql::Connection::open(QDir(container).filePath(QStringLiteral("Quenlow.sqlite")), &error);
        EXPECT_TRUE(store) << error.toStdString();
        auto update = store->prepare(
            QStringLiteral("UPDATE ReminderEntity SET start_date = ?, fire_date = ? WHERE reminderID = ?"));
        const std::int64_t due = KTDate::now().milliseconds() + lead.count();
        EXPECT_TRUE(update.bind(1, due) && update.bind(2, due) && update.bind(3, reminderID) && update.execute());
        EXPECT_EQ(store->changes(), 1);
        return reminderID;
    }

    std::optional<std::int64_t> fireDateOf(const QString& reminderID)
    {
        const auto reminder = KTReminderManager::sharedInstance().fetchReminderWithReminderID(reminderID);
        if (!reminder || !reminder->fire_date()) {
            return std::nullopt;
        }
        return reminder->fire_date()->milliseconds();
    }

    // The application's schedule as its file holds it.
    std::vector<UserNotification> scheduledInFile() const { return ScheduledNotificationFile(container).read(); }

    bool waitForScheduled(std::size_t count)
    {
        return tests::runUntil([&] { return scheduledInFile().size() == count; }, kStartTimeout);
    }

    // The processes connected to the bus, besides this one and the daemon.
    std::vector<uint> peerPids() const
    {
        std::vector<uint> pids;
        QDBusConnectionInterface* names = serverConnection->interface();
        for (const QString& name : names->registeredServiceNames().value()) {
            const uint pid = names->servicePid(name).value();
            if (name.startsWith(u':') && pid != 0 && pid != uint(::getpid()) &&
                std::find(pids.begin(), pids.end(), pid) == pids.end()) {
                pids.push_back(pid);
            }
        }
        return pids;
    }

    bool agentRuns() const
    {
        return serverConnection->interface()->isServiceRegistered(NotificationAgent::bundleIdentifier()).value();
    }

    std::vector<Request> notifiesTitled(const QString& title) const
    {
        std::vector<Request> found;
        for (const Request& request : server.notifies()) {
            if (request.summary == title) {
                found.push_back(request);
            }
        }
        return found;
    }

    bool waitForNotify(const QString& title, std::chrono::milliseconds timeout)
    {
        return tests::runUntil([&] { return !notifiesTitled(title).empty(); }, timeout);
    }

    static void terminate(QProcess& process)
    {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        EXPECT_TRUE(process.waitForFinished(kStartTimeout.count() * 1000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
    }

    tests::ApplicationBundleScope bundle;
    std::unique_ptr<tests::PrivateSessionBus> bus;
    std::unique_ptr<QDBusConnection> serverConnection;
    tests::FakeNotificationServer server;
    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QString container;
};

TEST_F(NotificationAgentTest, AnAlertDueAfterTheApplicationQuitArrivesAndItsSnoozeReachesTheApplication)
{
    // Given the application running with an alert a few seconds ahead
    const QString title = QStringLiteral("Water the plants");
    const QString reminderID = storeReminderDueIn(kQuitLead, title);
    auto application = start(applicationExecutable());
    ASSERT_TRUE(waitForScheduled(1));
    const UserNotification scheduled = scheduledInFile().front();
    const auto dueAt = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(*scheduled.deliveryDate() - KTDate::now().milliseconds());

    // When the application quits
    terminate(*application);

    // Then the agent it started delivers the alert on time, with the same texts
    ASSERT_TRUE(waitForNotify(title, std::chrono::duration_cast<std::chrono::milliseconds>(
                                         dueAt - std::chrono::steady_clock::now() + kRecheckInterval)));
    EXPECT_GE(std::chrono::steady_clock::now(), dueAt - 1s) << "not early";
    const Request shown = notifiesTitled(title).front();
    EXPECT_EQ(shown.body, scheduled.subtitle());
    EXPECT_EQ(shown.actions,
              (QStringList{QStringLiteral("default"), QString(), kActionButtonKey, scheduled.actionButtonTitle()}));
    EXPECT_EQ(shown.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("com.velmora.Quenlow"));
    EXPECT_TRUE(scheduledInFile().empty()) << "delivered, so no longer scheduled";

    // When the user snoozes it, the application starts and snoozes the reminder
    const std::int64_t snoozedAt = KTDate::now().milliseconds();
    server.invokeAction(shown.id, kActionButtonKey);
    // (the snooze keeps whole minutes: it ends within the minute after)
    ASSERT_TRUE(
        tests::runUntil([&] { return fireDateOf(reminderID).value_or(0) >= snoozedAt + 14 * kMinute; }, kStartTimeout));
    EXPECT_LE(*fireDateOf(reminderID), KTDate::now().milliseconds() + 15 * kMinute);
    EXPECT_EQ(notifiesTitled(title).size(), 1u) << "shown once";
}

TEST_F(NotificationAgentTest, TheApplicationDeliversWhileItRunsAndTheAgentOfTheSessionTakesOverWhenItIsKilled)
{
    // Given start at login on, the agent started as the session does, and
    // one alert due while the application will run, one after it is killed
    ASSERT_TRUE(platform::LoginItem::setEnabled(kLaunchHelperIdentifier, true));
    const std::optional<QString> agentExecutable =
        platform::LoginItem::helperExecutable(NotificationAgent::bundleIdentifier());
    ASSERT_TRUE(agentExecutable);
    ASSERT_TRUE(platform::LoginItem::isEnabled(NotificationAgent::bundleIdentifier())) << "it starts at login too";
    auto agent = start(*agentExecutable);
    ASSERT_TRUE(tests::runUntil([&] { return agentRuns(); }));
    const QString first = QStringLiteral("While running");
    const QString second = QStringLiteral("After the kill");
    storeReminderDueIn(kWhileRunningLead, first);
    storeReminderDueIn(kAfterKillLead, second);

    // When the application starts, it delivers the first alert, once
    auto application = start(applicationExecutable());
    ASSERT_TRUE(waitForScheduled(2));
    ASSERT_TRUE(waitForNotify(first, kWhileRunningLead + kRecheckInterval));
    tests::runFor(1s);
    ASSERT_EQ(notifiesTitled(first).size(), 1u);
    EXPECT_EQ(notifiesTitled(first).front().senderPid, uint(application->processId()));
    EXPECT_EQ(agent->state(), QProcess::Running) << "the agent of the session stands by";

    // When it is killed, the agent delivers the second alert
    ::kill(static_cast<pid_t>(application->processId()), SIGKILL);
    ASSERT_TRUE(application->waitForFinished());
    ASSERT_TRUE(waitForNotify(second, kAfterKillLead - kWhileRunningLead + kRecheckInterval));
    ASSERT_EQ(notifiesTitled(second).size(), 1u);
    EXPECT_EQ(notifiesTitled(second).front().senderPid, uint(agent->processId()));
    EXPECT_EQ(notifiesTitled(first).size(), 1u) << "nothing shown again";
    agent->kill();
    agent->waitForFinished();
}

TEST_F(NotificationAgentTest, AnAgentStartedAtQuitEndsWhenTheApplicationStartsAndNoneIsStartedForNothing)
{
    // Quitting with nothing scheduled starts no agent.
    auto application = start(applicationExecutable());
    ASSERT_TRUE(tests::runUntil([&] { return peerPids().size() == 1; }, kStartTimeout)) << "the application is up";
    tests::runFor(500ms);
    terminate(*application);
    tests::runFor(1500ms);
    EXPECT_FALSE(agentRuns());
    EXPECT_TRUE(peerPids().empty());

    // With an alert ahead, the agent started at quit ends once the
    // application runs again, which then delivers the alert itself.
    const QString title = QStringLiteral("Later");
    storeReminderDueIn(kQuitLead, title);
    application = start(applicationExecutable());
    ASSERT_TRUE(waitForScheduled(1));
    terminate(*application);
    ASSERT_TRUE(tests::runUntil([&] { return agentRuns(); }));
    application = start(applicationExecutable());
    EXPECT_TRUE(tests::runUntil([&] { return !agentRuns(); }, kRecheckInterval + 2s)) << "the agent ended";
    ASSERT_TRUE(waitForNotify(title, kQuitLead + kRecheckInterval));
    tests::runFor(1s);
    ASSERT_EQ(notifiesTitled(title).size(), 1u);
    EXPECT_EQ(notifiesTitled(title).front().senderPid, uint(application->processId()));
}

} // namespace
