/*
 * Runs the D-Bus notification backend against a fake server on a private bus and checks both
 * directions of traffic. Calls to show and withdraw must arrive at the server as Notify and
 * CloseNotification requests, and the server's signals must come back through
 * UserNotificationCenter as activations and removals. Server and client sit on separate
 * connections but share the test's thread, so nothing is delivered until the event loop runs, and
 * each step therefore waits through runUntil. Where dbus-daemon is missing, the tests are skipped.
 */
#include "platform/notifications/DBusBackend.h"

#include "platform/notifications/UserNotificationCenter.h"

#include "FakeNotificationServer.h"
#include "PrivateSessionBus.h"

#include "tests/support/EventLoop.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using platform::notifications::DBusBackend;
using platform::notifications::UserNotification;
using platform::notifications::UserNotificationCenter;
using platform::notifications::UserNotificationCenterDelegate;
using tests::FakeNotificationServer;
using ActivationType = UserNotification::ActivationType;
using namespace std::chrono_literals;

// In order, these reach the server as the application name, the icon and the desktop-entry hint.
const DBusBackend::Options kOptions{QStringLiteral("Reminders"), QStringLiteral("reminders-icon"),
                                    QStringLiteral("org.example.Reminders")};

// The texts hold ampersands and angle brackets on purpose, so that a missing or doubled escape
// shows in the request.
UserNotification alert(const QString& identifier)
{
    UserNotification notification;
    notification.setIdentifier(identifier);
    notification.setTitle(QStringLiteral("Milk & <eggs>"));
    notification.setSubtitle(QStringLiteral("Due <b>now</b>"));
    notification.setInformativeText(QStringLiteral("Aisle 5 & 6"));
    notification.setPlaysSound(true);
    notification.setHasActionButton(true);
    notification.setActionButtonTitle(QStringLiteral("Later"));
    return notification;
}

// Keeps a copy of each activated notification in order of arrival, including the activation type
// set for that click.
class ActivationDelegate final : public UserNotificationCenterDelegate {
public:
    void didActivateNotification(UserNotificationCenter&, const UserNotification& notification) override
    {
        activated.push_back(notification);
    }

    std::vector<UserNotification> activated;
};

// A private bus with a fake notification server on one connection and the
// backend under test on another.
class DBusBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bus = tests::PrivateSessionBus::start();
        if (!bus) {
            // Skipping in SetUp keeps the test body from running, but TearDown still runs, with
            // its pointers null.
            GTEST_SKIP() << "dbus-daemon is not available";
        }
    }

    // The order matters. The center and backend go first, as they are the clients, and work still
    // queued on the main thread then runs while the server and bus exist. The bus goes last
    // because its destructor disconnects the connections and ends the daemon.
    void TearDown() override
    {
        center.reset();
        backend.reset();
        tests::drainMainQueue();
        server.reset();
        bus.reset();
    }

    void startServer(const QStringList& capabilities)
    {
        server = std::make_unique<FakeNotificationServer>();
        server->setCapabilities(capabilities);
        // Server and client use different connection names, so the messages really pass through
        // the daemon.
        ASSERT_TRUE(server->registerOn(bus->connect(QStringLiteral("server"))));
    }

    // The count covers all requests since the server was created, not just new ones, so a caller
    // that reuses the server must add the earlier number.
    bool waitForNotifies(std::size_t count)
    {
        return tests::runUntil([&] { return server->notifies().size() >= count; }, 5s);
    }

    std::unique_ptr<tests::PrivateSessionBus> bus;
    std::unique_ptr<FakeNotificationServer> server;
    std::unique_ptr<DBusBackend> backend;
    std::unique_ptr<UserNotificationCenter> center;
};

TEST_F(DBusBackendTest, ShowSendsTheNotificationWithItsActionsAndSafeText)
{
    struct Case {
        const char* name;
        QStringList capabilities;
        QString body;
        QString quietBody;
    };
    // The same notification is sent to two kinds of server. Without body-markup the body goes out
    // as typed; with it, the characters that mean something in markup are escaped. The subtitle
    // forms the first line of the body, and when it is empty no blank line is left in its place.
    for (const Case& c : {
             Case{"plain-text server",
                  {QStringLiteral("actions")},
                  QStringLiteral("Due <b>now</b>\nAisle 5 & 6"),
                  QStringLiteral("Aisle 5 & 6")},
             Case{"markup server",
                  {QStringLiteral("actions"), QStringLiteral("body-markup")},
                  QStringLiteral("Due &lt;b&gt;now&lt;/b&gt;\nAisle 5 &amp; 6"),
                  QStringLiteral("Aisle 5 &amp; 6")},
         }) {
        SCOPED_TRACE(c.name);
        // One server serves both cases, since it owns the well-known service name on this bus.
        // Only its capabilities change, and the new backend of each case has to ask for them
        // afresh.
        if (!server) {
            startServer(c.capabilities);
        }
        server->setCapabilities(c.capabilities);
        // 0 in the first case and 2 in the second, because each case adds two requests to the same
        // list.
        const std::size_t earlier = server->notifies().size();
        backend = std::make_unique<DBusBackend>(bus->connect(QStringLiteral("client")), kOptions);
        UserNotification quiet = alert(QStringLiteral("quiet"));
        quiet.setHasActionButton(false);
        quiet.setPlaysSound(false);
        quiet.setSubtitle(QString());

        // Shown at once: held until the server has said whether it reads markup.
        backend->show(alert(QStringLiteral("a")));
        backend->show(quiet);
        ASSERT_TRUE(waitForNotifies(earlier + 2));

        const FakeNotificationServer::Request& full = server->notifies()[earlier];
        EXPECT_EQ(full.applicationName, QStringLiteral("Reminders"));
        EXPECT_EQ(full.icon, QStringLiteral("reminders-icon"));
        // Zero asks the server for a new notification instead of replacing one.
        EXPECT_EQ(full.replacesId, 0u);
        EXPECT_EQ(full.summary, QStringLiteral("Milk & <eggs>")) << "the summary is never markup";
        EXPECT_EQ(full.body, c.body);
        // Actions travel as a flat list of key and label pairs. The default key stands for a click
        // on the notification itself and needs no label.
        EXPECT_EQ(full.actions, (QStringList{"default", "", "action-button", "Later"}));
        EXPECT_EQ(full.hints.value(QStringLiteral("desktop-entry")).toString(),
                  QStringLiteral("org.example.Reminders"));
        EXPECT_EQ(full.hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
        EXPECT_FALSE(full.hints.contains(QStringLiteral("suppress-sound")));
        // In the notification protocol, -1 leaves the time on screen to the server.
        EXPECT_EQ(full.timeout, -1);

        // The requests keep the order of the show calls, so the quiet one is second even though
        // both had to wait for the capabilities.
        const FakeNotificationServer::Request& bare = server->notifies()[earlier + 1];
        EXPECT_EQ(bare.body, c.quietBody);
        EXPECT_EQ(bare.actions, (QStringList{"default", ""}));
        EXPECT_TRUE(bare.hints.value(QStringLiteral("suppress-sound")).toBool());
        // Ends this backend before the next is built. The assignment alone would construct the new
        // one while the old still listened.
        backend.reset();
    }
}

TEST_F(DBusBackendTest, ServerSignalsBecomeActivationsAndDismissals)
{
    startServer({QStringLiteral("actions")});
    center = std::make_unique<UserNotificationCenter>(
        std::make_unique<DBusBackend>(bus->connect(QStringLiteral("client")), kOptions), std::nullopt);
    auto delegate = std::make_shared<ActivationDelegate>();
    center->setDelegate(delegate);
    for (const char* identifier : {"a", "b", "c"}) {
        center->deliverNotification(alert(QString::fromLatin1(identifier)));
    }
    ASSERT_TRUE(waitForNotifies(3));
    // The server numbers from 1, so these are 1, 2 and 3 in the order of delivery.
    const uint a = server->notifies()[0].id;
    const uint b = server->notifies()[1].id;
    const uint c = server->notifies()[2].id;

    server->invokeAction(a, QStringLiteral("default"));
    server->invokeAction(b, QStringLiteral("action-button"));
    // An unknown action key and an unknown number must both be ignored, so four signals yield only
    // two activations.
    server->invokeAction(c, QStringLiteral("unknown-action"));
    server->invokeAction(999, QStringLiteral("default"));
    ASSERT_TRUE(tests::runUntil([&] { return delegate->activated.size() == 2; }, 5s));
    EXPECT_EQ(delegate->activated[0].identifier(), QStringLiteral("a"));
    EXPECT_EQ(delegate->activated[0].activationType(), ActivationType::ContentsClicked);
    EXPECT_EQ(delegate->activated[1].identifier(), QStringLiteral("b"));
    EXPECT_EQ(delegate->activated[1].activationType(), ActivationType::ActionButtonClicked);

    // In the protocol, reason 2 means dismissed by the user and reason 1 means expired. Only the
    // first takes a notification off the delivered list.
    server->closeByServer(a, 2);
    server->closeByServer(b, 1);
    ASSERT_TRUE(tests::runUntil([&] { return center->deliveredNotifications().size() == 2; }, 5s))
        << "closed by the user: no longer delivered";
    // The wait above can end as soon as the first close is handled. This gives the second one time
    // to arrive, so that a wrong removal of b would show.
    tests::runFor(50ms);
    const std::vector<UserNotification> delivered = center->deliveredNotifications();
    ASSERT_EQ(delivered.size(), 2u) << "expired: still delivered";
    EXPECT_EQ(delivered[0].identifier(), QStringLiteral("b"));
    // Checked again after the extra time, in case the ignored signals led to a late activation.
    EXPECT_EQ(delegate->activated.size(), 2u);
}

TEST_F(DBusBackendTest, ShowingAgainReplacesAndWithdrawingCloses)
{
    startServer({QStringLiteral("actions")});
    backend = std::make_unique<DBusBackend>(bus->connect(QStringLiteral("client")), kOptions);

    backend->show(alert(QStringLiteral("a")));
    ASSERT_TRUE(waitForNotifies(1));
    const uint first = server->notifies()[0].id;
    // Sent at once when the backend has read the server's answer, or as soon
    // as it has: either way it names the number to replace.
    backend->show(alert(QStringLiteral("a")));
    ASSERT_TRUE(waitForNotifies(2));
    // The server keeps the number of a replaced notification, so the second request also has the
    // id held in first.
    EXPECT_EQ(server->notifies()[1].replacesId, first);

    backend->withdraw(QStringLiteral("a"));
    ASSERT_TRUE(tests::runUntil([&] { return !server->closed().empty(); }, 5s));

    // Withdrawn before the server has numbered it: closed once numbered.
    backend->show(alert(QStringLiteral("b")));
    backend->withdraw(QStringLiteral("b"));
    ASSERT_TRUE(tests::runUntil([&] { return server->closed().size() == 2; }, 5s));
    // The withdrawn b was still sent, since only the server's answer gives a number to close. The
    // three requests carry the ids 1, 1 and 2, so the closed list must be 1 and 2.
    ASSERT_EQ(server->notifies().size(), 3u);
    EXPECT_EQ(server->closed(), (std::vector<uint>{first, server->notifies()[2].id}));
}

} // namespace
