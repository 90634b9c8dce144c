#pragma once

#include "platform/notifications/UserNotification.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace platform::notifications {

// The user's response to a notification that the notification agent
// delivered, as the arguments the agent starts the application with (or
// hands to the running one): "--user-notification-response", the answer
// ("clicked" or "action-button") and the notification's identifier. Nothing
// else of the notification goes on the command line, which other users of
// the machine may read; the application takes the notification itself from
// its schedule file.
struct NotificationResponse {
    QString identifier;
    UserNotification::ActivationType activationType = UserNotification::ActivationType::ContentsClicked;

    // The arguments that carry the response, without the program's name.
    QStringList arguments() const;

    // The response among a program's arguments (its name first, as the
    // program received them), or nothing when they hold none or hold one
    // that is malformed.
    static std::optional<NotificationResponse> fromArguments(const QStringList& arguments);
};

} // namespace platform::notifications
