/*
 * Follows one alert from saving through delivery and the press of its button to the snoozed alert
 * that replaces it. The delegate records deliveries and hands the button press to the manager,
 * which changes the stored reminder and schedules again. Time moves only when the test sets the
 * clock, and checkDue() then makes the centre look at it. Work finishes on other queues, so the
 * test settles or waits for a condition before it reads a result.
 */
#include "tests/service/support/ServiceFixture.h"

#include "platform/notifications/UserNotificationCenterDelegate.h"

using platform::notifications::UserNotification;
using tests::ReminderBuilder;

namespace {

// Answers the centre as the application does: the action button snoozes the
// reminder through the service, and every delivery is counted.
class SnoozingDelegate : public platform::notifications::UserNotificationCenterDelegate {
public:
    // Only a reference is kept, so the manager must outlive the delegate.
    explicit SnoozingDelegate(KTReminderManager& manager) : _manager(manager) {}

    void didDeliverNotification(platform::notifications::UserNotificationCenter&,
                                const UserNotification& notification) override
    {
        delivered << notification.identifier();
    }

    void didActivateNotification(platform::notifications::UserNotificationCenter&,
                                 const UserNotification& notification) override
    {
        // Other kinds of activation leave the reminder untouched.
        if (notification.activationType() == UserNotification::ActivationType::ActionButtonClicked) {
            _manager.snoozeReminder(
                _manager.fetchReminderWithReminderID(notification.userInfoValue(KTNotificationReminderIDKey)));
        }
    }

    QStringList delivered;

private:
    KTReminderManager& _manager;
};

class KTReminderManagerActivationTest : public tests::ServiceFixture {};

} // namespace

TEST_F(KTReminderManagerActivationTest, AnAlertFiresOnTimeAndItsSnoozeButtonSnoozes)
{
    // Must be set before the button is pressed, as it decides the 15 minutes expected below.
    KTSettingsObject::sharedSettings().setSnoozeType(KTSnoozeTypeFifteenMinutes);
    const auto delegate = std::make_shared<SnoozingDelegate>(*manager);
    center->setDelegate(delegate);
    const auto reminder = ReminderBuilder().titled("Stretch").startingAt(at(kHour)).firingAt(at(kHour)).build();
    manager->saveReminder(reminder, false);
    // The alert has to be scheduled before the clock moves.
    settle();

    clock.clock().setNow(kNow + kHour - 1000);
    center->checkDue();
    tests::drainMainQueue();
    EXPECT_TRUE(delegate->delivered.isEmpty()) << "not a second early";

    clock.clock().setNow(kNow + kHour);
    center->checkDue();
    // Asserted, because front() below needs an entry.
    ASSERT_TRUE(tests::runUntil([&] { return delegate->delivered.size() == 1; }));
    const QString identifier = delegate->delivered.front();

    backend->pressActionButton(identifier);
    ASSERT_TRUE(tests::runUntil([&] {
        settle();
        const auto stored = manager->fetchReminderWithReminderID(reminder->reminderID());
        return stored && stored->fire_date() == at(kHour + 15 * kMinute);
    }));
    // The new alert is scheduled from the update's completion, a turn of the
    // main queue after the stored record changed.
    ASSERT_TRUE(tests::runUntil([&] {
        manager->waitForNotificationQueue();
        return !center->scheduledNotifications().empty();
    })) << "the snoozed alert is scheduled again";
    const auto scheduled = center->scheduledNotifications();
    // Exactly one: the delivered alert must not remain beside the new one.
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(scheduled.front().deliveryDate(), kNow + kHour + 15 * kMinute);
    KTSettingsObject::sharedSettings().setSnoozeType(KTSnoozeTypeNextDay);
}
