/*
 * Checks that a notice can be shown from a thread without an event loop, by a call that blocks
 * until the server has answered. The fake server runs on the test's own thread, so that thread
 * must keep its loop turning meanwhile.
 */
#include "platform/notifications/ImmediateNotice.h"

#include "FakeNotificationServer.h"
#include "PrivateSessionBus.h"

#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using platform::notifications::ImmediateNotice;

TEST(ImmediateNoticeTest, ReachesTheServerFromAnotherThreadAndStaysUntilClosed)
{
    const auto bus = tests::PrivateSessionBus::start();
    if (!bus) {
        GTEST_SKIP() << "dbus-daemon is not available";
    }
    tests::FakeNotificationServer server;
    ASSERT_TRUE(server.registerOn(bus->connect(QStringLiteral("server"))));
    const QDBusConnection sender = bus->connect(QStringLiteral("sender"));

    // The server answers on this thread's event loop; the notice waits on another, as a store queue would.
    std::atomic<int> shown{-1};
    // The result is -1 while the call is running, then 0 or 1, so the wait below also ends when
    // showing fails.
    std::thread thread([&] {
        shown = ImmediateNotice::show(sender, {QStringLiteral("Tarn"), QStringLiteral("tarn-icon"),
                                               QStringLiteral("The reminder store is damaged"),
                                               QStringLiteral("/home/a/Quenlow.sqlite")});
    });
    // Must come before the join, which would block the thread the server needs to answer on.
    EXPECT_TRUE(tests::runUntil([&] { return shown.load() >= 0; }));
    thread.join();
    EXPECT_EQ(shown.load(), 1);
    ASSERT_EQ(server.notifies().size(), 1u);
    const auto& request = server.notifies().front();
    EXPECT_EQ(request.applicationName, QStringLiteral("Tarn"));
    EXPECT_EQ(request.summary, QStringLiteral("The reminder store is damaged"));
    EXPECT_EQ(request.body, QStringLiteral("/home/a/Quenlow.sqlite"));
    // In the protocol, a timeout of 0 means the notice never expires, and urgency 2 is critical.
    EXPECT_EQ(request.timeout, 0);
    EXPECT_EQ(request.hints.value(QStringLiteral("urgency")).toInt(), 2);

    EXPECT_FALSE(ImmediateNotice::show(QDBusConnection(QStringLiteral("nowhere")), {}))
        << "no bus, no notice, and no wait";
}
