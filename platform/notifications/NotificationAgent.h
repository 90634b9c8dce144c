#pragma once

#include <QString>

namespace platform::notifications {

class UserNotificationCenter;

// The notification agent: a background program in the application bundle
// (Contents/Library/LoginItems, beside the login helper) that delivers the
// scheduled notifications while the application does not run. It is a
// stand-by centre on the application's storage directory, started at login
// along with the login helper and by the application as it quits with
// notifications scheduled.
class NotificationAgent {
public:
    // The agent bundle's identifier, by which its executable and login item
    // are found.
    static const QString& bundleIdentifier();

    // As the application quits: the centre hands delivery over
    // (UserNotificationCenter::handOverDelivery) and, when notifications
    // remain scheduled, the agent is started to deliver them. Returns
    // whether an agent was started (failures are logged).
    static bool handOver(UserNotificationCenter& center);
};

} // namespace platform::notifications
