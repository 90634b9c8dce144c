/*
 * Supplies the defaults of the delegate's calls, so a subclass overrides only those it needs:
 * presentation is allowed, and delivery and activation are ignored.
 */
#include "platform/notifications/UserNotificationCenterDelegate.h"

namespace platform::notifications {

bool UserNotificationCenterDelegate::shouldPresentNotification(UserNotificationCenter&, const UserNotification&)
{
    return true;
}

void UserNotificationCenterDelegate::didDeliverNotification(UserNotificationCenter&, const UserNotification&) {}

void UserNotificationCenterDelegate::didActivateNotification(UserNotificationCenter&, const UserNotification&) {}

} // namespace platform::notifications
