/*
 * Saves, edits, snoozes, completes and deletes reminders through the manager and compares what the
 * notification center then holds as scheduled or delivered. The manager does its notification work
 * on a queue, so a test settles or waits for that queue before it reads the center. Expected dates
 * are offsets from kNow in milliseconds. Tests that run a table empty the center before each case
 * and delete the reminder after it, so that one case leaves nothing for the next.
 */
#include "tests/service/support/ServiceFixture.h"

#include "platform/strings/Localized.h"

#include "tests/service/support/ApplicationBundleScope.h"

#include <future>

using platform::notifications::UserNotification;
using tests::ReminderBuilder;

namespace {

// Now is Tuesday 10 March 2026, 10:00 in Europe/Berlin.
class KTReminderManagerNotificationsTest : public tests::ServiceFixture {
protected:
    // Waits for the queue first, since a read before that could miss alerts still being scheduled.
    // The dates come in the center's own order, and the tests compare that order too.
    std::vector<std::int64_t> scheduledDates()
    {
        manager->waitForNotificationQueue();
        std::vector<std::int64_t> dates;
        for (const UserNotification& notification : center->scheduledNotifications()) {
            // A notification without a date becomes -1, so it shows up as a mismatch instead of
            // dropping out of the comparison.
            dates.push_back(notification.deliveryDate().value_or(-1));
        }
        return dates;
    }

    std::shared_ptr<KTReminderObject> store(const std::shared_ptr<KTReminderObject>& reminder)
    {
        manager->saveReminder(reminder, false);
        settle();
        return reminder;
    }

    tests::ApplicationBundleScope bundle;
};

using Dates = std::vector<std::int64_t>;

} // namespace

TEST_F(KTReminderManagerNotificationsTest, EachReminderGetsItsAlertsNagsAndComingWeek)
{
    // One day ahead less one hour: 09:00 on Wednesday.
    const std::int64_t tomorrow0900 = kNow + kDay - kHour;
    struct Case {
        const char* name;
        ReminderBuilder builder;
        // Changes the built reminder before it is stored, for properties the case does not set
        // through the builder. It may be null, and the loop checks for that before calling it.
        std::function<void(KTReminderObject&)> adjust;
        Dates expected;
    };
    // A single alert at 11:00 stays single, and nagging adds 11:10, 11:20 and 11:30. A daily
    // reminder gets seven alerts, one for each day of the coming week, and an end date one minute
    // after the second of them leaves two. An interval with its highest bit set still steps by one
    // day. Suppressed, placed, completed, undated and past reminders get none.
    Case cases[] = {
        {"plain", ReminderBuilder().startingAt(at(kHour)).firingAt(at(kHour)), nullptr, {kNow + kHour}},
        {"nagging",
         ReminderBuilder().startingAt(at(kHour)).firingAt(at(kHour)),
         [](KTReminderObject& r) { r.setNaggingNotifications(true); },
         {kNow + kHour, kNow + kHour + 10 * kMinute, kNow + kHour + 20 * kMinute, kNow + kHour + 30 * kMinute}},
        {"daily",
         ReminderBuilder().startingAt(KTDate(tomorrow0900)).firingAt(KTDate(tomorrow0900)).repeating(1),
         nullptr,
         {tomorrow0900, tomorrow0900 + kDay, tomorrow0900 + 2 * kDay, tomorrow0900 + 3 * kDay, tomorrow0900 + 4 * kDay,
          tomorrow0900 + 5 * kDay, tomorrow0900 + 6 * kDay}},
        {"daily with the sign bit set in its interval",
         ReminderBuilder().startingAt(KTDate(tomorrow0900)).firingAt(KTDate(tomorrow0900)).repeating(1),
         [](KTReminderObject& r) { r.setCustomRepeatInterval(std::numeric_limits<std::uint64_t>::max()); },
         {tomorrow0900, tomorrow0900 + kDay, tomorrow0900 + 2 * kDay, tomorrow0900 + 3 * kDay, tomorrow0900 + 4 * kDay,
          tomorrow0900 + 5 * kDay, tomorrow0900 + 6 * kDay}},
        {"daily, ending the day after tomorrow",
         ReminderBuilder().startingAt(KTDate(tomorrow0900)).firingAt(KTDate(tomorrow0900)).repeating(1),
         [=](KTReminderObject& r) { r.setEnd_date(KTDate(tomorrow0900 + kDay + kMinute)); },
         {tomorrow0900, tomorrow0900 + kDay}},
        {"nagging past the end",
         ReminderBuilder().startingAt(at(kHour)).firingAt(at(kHour)),
         [](KTReminderObject& r) {
             r.setNaggingNotifications(true);
             // The end at 11:15 cuts the nags as well: 11:10 still fits, 11:20 and 11:30 do not.
             r.setEnd_date(at(kHour + 15 * kMinute));
         },
         {kNow + kHour, kNow + kHour + 10 * kMinute}},
        {"suppressed",
         ReminderBuilder().startingAt(at(kHour)).firingAt(at(kHour)),
         [](KTReminderObject& r) { r.setShouldSuppressNotifications(true); },
         {}},
        {"place", ReminderBuilder().startingAt(at(kHour)).firingAt(at(kHour)).at(52.5, 13.4), nullptr, {}},
        {"completed", ReminderBuilder().startingAt(at(kHour)).firingAt(at(kHour)).completedAt(at(-kHour)), nullptr, {}},
        {"undated", ReminderBuilder().firingAt(at(kHour)), nullptr, {}},
        {"past alert", ReminderBuilder().startingAt(at(-kHour)).firingAt(at(-kHour)), nullptr, {}},
    };
    for (Case& c : cases) {
        // Leftovers from an earlier case would otherwise be counted among this one's dates.
        center->setScheduledNotifications({});
        const auto reminder = c.builder.titled(c.name).build();
        if (c.adjust) {
            c.adjust(*reminder);
        }
        store(reminder);
        EXPECT_EQ(scheduledDates(), c.expected) << c.name;
        manager->deleteReminder(reminder, false);
        settle();
    }
}

TEST_F(KTReminderManagerNotificationsTest, ANotificationCarriesItsReminder)
{
    const auto reminder =
        store(ReminderBuilder().titled("Dentist").startingAt(at(kHour)).firingAt(at(kHour - 15 * kMinute)).build());
    reminder->setEarlyReminderType(KTEarlyReminderTypeMinutes);
    reminder->setEarlyReminderInterval(15);
    // The reminder was already scheduled when it was stored, so the edit has to replace that
    // alert. Adding a second one would fail the size check below.
    manager->updateReminder(reminder, true, false);
    settle();
    const auto scheduled = center->scheduledNotifications();
    ASSERT_EQ(scheduled.size(), 1u);
    const UserNotification& notification = scheduled.front();
    // The identifier joins the reminder's own with the alert time in UTC: 10:45 in Berlin is 09:45
    // +0000. The due time of 11:00 plays no part in it.
    EXPECT_EQ(notification.identifier(), *reminder->reminderID() + "+2026-03-10 09:45:00 +0000");
    EXPECT_EQ(notification.userInfoValue(KTNotificationReminderIDKey), reminder->reminderID());
    EXPECT_EQ(notification.title(), QStringLiteral("Dentist"));
    EXPECT_TRUE(notification.hasActionButton());
    EXPECT_EQ(notification.actionButtonTitle(), platform::Localized(QStringLiteral("Snooze_Action")));
    // If the lookup gave back the key itself, both sides of the comparison above would be equal
    // and it would prove nothing.
    EXPECT_NE(notification.actionButtonTitle(), QStringLiteral("Snooze_Action")) << "the key has an English text";
    // ICU writes a narrow no-break space before the day period.
    EXPECT_EQ(notification.subtitle(), QStringLiteral("Due today at 11:00\u202FAM"))
        << "the due time seen from the alert's";
}

TEST_F(KTReminderManagerNotificationsTest, TheSubtitleNamesTheDueTimeAsSeenWhenTheAlertFires)
{
    struct Case {
        const char* name;
        // An offset from kNow, not a point in time; at() turns it into a date.
        std::int64_t due;
        std::uint64_t earlyMinutes;
        const char16_t* subtitle;
    };
    // Now is 10:00; every alert lies ahead. ICU writes a narrow no-break space before the day period.
    const Case cases[] = {
        {"an early alert: fire 08:45 tomorrow, due 09:00", kDay - kHour, 15, u"Due today at 9:00\u202FAM"},
        {"an alert at the due time", kHour, 0, u"Due now"},
        {"an early alert the evening before", kDay - kHour, 12 * 60, u"Due tomorrow at 9:00\u202FAM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        center->setScheduledNotifications({});
        ReminderBuilder builder;
        builder.titled(c.name).startingAt(at(c.due));
        // With 0 minutes no early alert is set at all, so the alert falls on the due time and the
        // text is "Due now".
        if (c.earlyMinutes > 0) {
            builder.earlyAlert(KTEarlyReminderTypeMinutes, c.earlyMinutes);
        }
        const auto reminder = builder.build();
        // The alert is worked out from the due date and the early setting. Twelve hours before
        // 09:00 tomorrow is 21:00 today, so the due day reads as tomorrow; fifteen minutes before
        // is 08:45 on the due day itself, so it reads as today.
        reminder->onSetFireDate(reminder->dateAdjustedForEarlyReminderType(at(c.due)));
        store(reminder);
        const auto scheduled = center->scheduledNotifications();
        ASSERT_EQ(scheduled.size(), 1u);
        EXPECT_EQ(scheduled.front().deliveryDate(), reminder->fire_date()->milliseconds());
        EXPECT_EQ(scheduled.front().subtitle(), QString::fromUtf16(c.subtitle));
        manager->deleteReminder(reminder, false);
        settle();
    }
}

TEST_F(KTReminderManagerNotificationsTest, CompletingOrDeletingRemovesPendingNotifications)
{
    const auto first = store(ReminderBuilder().titled("First").startingAt(at(kHour)).firingAt(at(kHour)).build());
    const auto second =
        store(ReminderBuilder().titled("Second").startingAt(at(2 * kHour)).firingAt(at(2 * kHour)).build());
    // Both alerts must be there first, or their absence later would say nothing about the removal.
    EXPECT_EQ(scheduledDates(), (Dates{kNow + kHour, kNow + 2 * kHour}));
    // The completion callback is optional; null is accepted.
    manager->completeReminder(first, nullptr);
    settle();
    EXPECT_EQ(scheduledDates(), (Dates{kNow + 2 * kHour}));
    manager->deleteReminder(second, false);
    settle();
    EXPECT_EQ(scheduledDates(), Dates{});
}

TEST_F(KTReminderManagerNotificationsTest, ADeletionQueuedBehindARescheduleLeavesNothingScheduled)
{
    const auto reminder = store(ReminderBuilder().titled("Dentist").startingAt(at(kHour)).firingAt(at(kHour)).build());
    ASSERT_EQ(scheduledDates(), Dates{kNow + kHour});
    // Given the notification queue busy, so both calls below wait in it.
    std::promise<void> release;
    // The lambda below is copied into the callback, and a plain future cannot be copied, so a
    // shared one is used.
    std::shared_future<void> released = release.get_future().share();
    // The reminder here is a throwaway. What counts is the callback, which runs on the
    // notification queue and holds it until the promise is fulfilled.
    manager->_removeLocalNotificationsForReminder(ReminderBuilder().build(), [released] { released.wait(); });

    // When an edit's reschedule and then the deletion are queued.
    manager->_scheduleNotificationsForReminder(reminder);
    // Neither call may wait for the queue, because it is held until the next line and the test
    // would hang.
    manager->deleteReminder(reminder, false);
    // Nothing that waits for the queue may come before this line.
    release.set_value();
    settle();

    // Then the deletion comes after every part of the reschedule.
    EXPECT_EQ(scheduledDates(), Dates{});
}

TEST_F(KTReminderManagerNotificationsTest, TheRebuildKeepsARepeatingReminderWhoseAlertPassed)
{
    // Already an hour past, so the stored alert time itself can no longer be scheduled and the
    // rebuild must look ahead along the series.
    const std::int64_t today0900 = kNow - kHour;
    store(ReminderBuilder()
              .titled("Vitamins")
              .startingAt(KTDate(today0900 - kDay))
              .dueAt(KTDate(today0900))
              .firingAt(KTDate(today0900))
              .repeating(KTRepeatTypeDaily)
              .build());
    // Drops what storing the reminder scheduled, so the dates found later come from the rebuild.
    center->setScheduledNotifications({});
    // Atomic because the completion may run on another thread than the one that polls it.
    std::atomic<bool> done{false};
    manager->updateLocalNotificationsIfNecessaryWithCompletion([&] { done = true; });
    ASSERT_TRUE(tests::runUntil([&] { return done.load(); }));
    Dates expected;
    // Starts at 1 because today's 09:00 has passed: seven alerts, from Wednesday 11 to Tuesday 17
    // March.
    for (int day = 1; day <= 7; ++day) {
        expected.push_back(today0900 + day * kDay);
    }
    EXPECT_EQ(scheduledDates(), expected);
}

TEST_F(KTReminderManagerNotificationsTest, HousekeepingDropsStaleAndOutdatedNotifications)
{
    const auto kept = store(ReminderBuilder().titled("Kept").startingAt(at(kHour)).firingAt(at(kHour)).build());
    UserNotification orphan;
    orphan.setIdentifier(QStringLiteral("gone+1"));
    orphan.setDeliveryDate(kNow + 3 * kHour);
    // No stored reminder has this identifier, which is what makes the notification stale. Its date
    // lies ahead, so age cannot be the reason for its removal.
    orphan.setUserInfo({{KTNotificationReminderIDKey, QStringLiteral("gone")}});
    center->scheduleNotification(orphan);
    manager->removeStaleLocalNotifications();
    EXPECT_EQ(scheduledDates(), Dates{kNow + kHour});

    // Delivered at 11:00; snoozed afterwards to 13:00, so the delivered alert is outdated.
    clock.clock().setNow(kNow + kHour);
    // Moving the clock delivers nothing by itself; the center has to be told to look for what is
    // due.
    center->checkDue();
    ASSERT_TRUE(tests::runUntil([&] { return center->deliveredNotifications().size() == 1; }));
    manager->clearDeliveredNotifications();
    EXPECT_EQ(center->deliveredNotifications().size(), 1u) << "still due at that very alert time";
    manager->snoozeReminder(kept, at(3 * kHour));
    settle();
    manager->clearDeliveredNotifications();
    EXPECT_TRUE(center->deliveredNotifications().empty());
}
