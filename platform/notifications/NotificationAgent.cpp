/*
 * Lets the centre give up delivery first, and launches the agent's executable only when the centre
 * returns true.
 */
#include "platform/notifications/NotificationAgent.h"

#include "platform/core/Log.h"
#include "platform/loginitem/LoginItem.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/workspace/Workspace.h"

namespace platform::notifications {

namespace {

constexpr auto kStartFailedMessage = "UserNotificationCenter: the notification agent could not be started";

} // namespace

const QString& NotificationAgent::bundleIdentifier()
{
    static const QString identifier = QStringLiteral("com.velmora.Quenlow.TarnNotificationAgent");
    return identifier;
}

bool NotificationAgent::handOver(UserNotificationCenter& center)
{
    // A false here ends the call without a launch and without a log entry.
    if (!center.handOverDelivery()) {
        return false;
    }
    const std::optional<QString> executable = LoginItem::helperExecutable(bundleIdentifier());
    // A missing executable and a failed launch are logged alike; by then the centre has already
    // been asked to hand over.
    if (!executable || !Workspace::launchApplication(*executable)) {
        Log::write(QString::fromLatin1(kStartFailedMessage));
        return false;
    }
    return true;
}

} // namespace platform::notifications
