#pragma once

#include "platform/notifications/UserNotification.h"

namespace platform::notifications {

class UserNotificationCenter;

// Told by the centre what happens to its notifications. Every call is made
// on the main thread, with a copy of the notification.
class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;

    // Whether a notification being delivered is put on screen; without a
    // delegate, or by default, it is. Not asked for remote notifications.
    virtual bool shouldPresentNotification(UserNotificationCenter& center, const UserNotification& notification);

    // After a notification was delivered (and presented, when it was to be),
    // remote ones included.
    virtual void didDeliverNotification(UserNotificationCenter& center, const UserNotification& notification);

    // After the user clicked a delivered notification or its action button;
    // the notification carries the activation type. It stays delivered until
    // removed.
    virtual void didActivateNotification(UserNotificationCenter& center, const UserNotification& notification);
};

} // namespace platform::notifications
