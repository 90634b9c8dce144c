/*
 * Hands the user's answer to the application as launch arguments, and ends the agent's event loop
 * when a check finds no more work. The two steps meet in the centre's delivered list: an
 * activation shortens it, and the loop can end only once it is empty.
 */
#include "platform/notifications/agent/AgentDelegate.h"

#include "platform/core/Log.h"
#include "platform/notifications/NotificationResponse.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/workspace/Workspace.h"

#include <QCoreApplication>

namespace platform::notifications {

namespace {

constexpr auto kResponseFailedMessage = "NotificationAgent: the application could not be started with the answer to "
                                        "%@";

} // namespace

AgentDelegate::AgentDelegate(QString applicationExecutable, bool standsByForTheSession)
    : _applicationExecutable(std::move(applicationExecutable))
    , _standsByForTheSession(standsByForTheSession)
{
}

void AgentDelegate::didActivateNotification(UserNotificationCenter& center, const UserNotification& notification)
{
    const NotificationResponse response{notification.identifier(), notification.activationType()};
    // A running application receives the arguments through its single
    // instance, as from any later launch.
    if (!Workspace::launchApplication(_applicationExecutable, response.arguments())) {
        Log::write(QString::fromLatin1(kResponseFailedMessage), notification.identifier());
    }
    // Runs after a failed launch too, since an entry left in the list would keep centerChecked
    // from quitting.
    center.removeDeliveredNotification(notification);
}

void AgentDelegate::centerChecked(UserNotificationCenter& center, bool delivering, std::size_t scheduled)
{
    // With delivering true and scheduled 0, one delivered notification still holds the agent; the
    // first check after its removal quits.
    if (_standsByForTheSession || (delivering && scheduled > 0) || !center.deliveredNotifications().empty()) {
        return;
    }
    QCoreApplication::quit();
}

} // namespace platform::notifications
