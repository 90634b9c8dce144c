/*
 * Tests that post calls the observers of its name in registration order before it returns, and
 * that resetting the Registration obtained from addObserver ends delivery. The resets happen
 * inside a callback, from another thread and after the center is gone.
 */
#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <optional>
#include <thread>

using platform::Notification;
using platform::NotificationCenter;
using platform::Registration;

namespace {

const QString kName = QStringLiteral("test.SomethingHappened");

} // namespace

TEST(NotificationCenter, DeliversSynchronouslyInRegistrationOrderWithTheObject)
{
    NotificationCenter center;
    QStringList calls;
    auto first = center.addObserver(kName, [&](const Notification& n) {
        // The second post carries no object, so objectAs<int>() is null there and -1 is recorded.
        calls << QStringLiteral("first:%1").arg(n.objectAs<int>() ? *n.objectAs<int>() : -1);
    });
    auto second = center.addObserver(kName, [&](const Notification&) { calls << QStringLiteral("second"); });
    auto other = center.addObserver(QStringLiteral("test.Other"), [&](const Notification&) { calls << "other"; });

    center.post(kName, 7);
    center.post(kName);
    EXPECT_EQ(calls, (QStringList{"first:7", "second", "first:-1", "second"}));
}

TEST(NotificationCenter, AnObserverGoneDuringAPostIsNotCalledAgain)
{
    NotificationCenter center;
    int laterCalls = 0;
    std::optional<Registration> later;
    // Registered first and therefore called first: it drops the later observer before that one's
    // turn in the same post, so laterCalls stays 0.
    auto remover = center.addObserver(kName, [&](const Notification&) { later.reset(); });
    later = center.addObserver(kName, [&](const Notification&) { ++laterCalls; });
    // Declared before it is assigned because the callback captures it. The reset happens within
    // its own call, where waiting for the callback to end would deadlock.
    auto selfRemoving = Registration();
    selfRemoving = center.addObserver(kName, [&](const Notification&) { selfRemoving.reset(); });

    center.post(kName);
    center.post(kName);
    EXPECT_EQ(laterCalls, 0);
    EXPECT_FALSE(selfRemoving.isActive());
}

TEST(NotificationCenter, RemovalFromAnotherThreadWaitsForARunningCallback)
{
    NotificationCenter center;
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    auto registration = center.addObserver(kName, [&](const Notification&) {
        inside = true;
        while (!release) {
            std::this_thread::yield();
        }
        finished = true;
    });
    std::thread poster([&] { center.post(kName); });
    // Go on only once the callback is running; otherwise the reset could remove the observer
    // before it was ever called.
    while (!inside) {
        std::this_thread::yield();
    }
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    // Has to block until the releaser lets the callback end, about 20 ms later.
    registration.reset();
    EXPECT_TRUE(finished) << "reset() returned while the callback was still running";
    poster.join();
    releaser.join();
}

TEST(NotificationCenter, RegistrationMayOutliveTheCenter)
{
    Registration registration;
    {
        NotificationCenter center;
        registration = center.addObserver(kName, [](const Notification&) {});
    }
    registration.reset();
    SUCCEED();
}
