#pragma once

#include "platform/notifications/UserNotificationCenterDelegate.h"

#include <QString>

#include <cstddef>

namespace platform::notifications {

// What the notification agent does with its stand-by centre: a click on a
// notification, or its action button, starts the application (or reaches
// the running one) with the response, and the agent ends once it has
// nothing left to do. An agent started at login stands by for the whole
// session instead, so that it delivers whenever the application is not
// running. Lives on the main thread.
class AgentDelegate final : public UserNotificationCenterDelegate {
public:
    AgentDelegate(QString applicationExecutable, bool standsByForTheSession);

    void didActivateNotification(UserNotificationCenter& center, const UserNotification& notification) override;

    // After each check of the centre: an agent not kept for the session quits
    // the event loop when the application delivers again or nothing is left
    // scheduled, once no notification it delivered awaits an answer.
    void centerChecked(UserNotificationCenter& center, bool delivering, std::size_t scheduled);

private:
    QString _applicationExecutable;
    bool _standsByForTheSession;
};

} // namespace platform::notifications
