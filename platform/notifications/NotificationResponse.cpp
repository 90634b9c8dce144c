/*
 * Writes a response as three command line arguments and reads it back, so both directions have to
 * agree on their order.
 */
#include "platform/notifications/NotificationResponse.h"

namespace platform::notifications {

namespace {

const QString kOption = QStringLiteral("--user-notification-response");
const QString kClicked = QStringLiteral("clicked");
const QString kActionButton = QStringLiteral("action-button");

} // namespace

QStringList NotificationResponse::arguments() const
{
    const bool action = activationType == UserNotification::ActivationType::ActionButtonClicked;
    return {kOption, action ? kActionButton : kClicked, identifier};
}

std::optional<NotificationResponse> NotificationResponse::fromArguments(const QStringList& arguments)
{
    // The search starts at 1 to pass over the program's name.
    const qsizetype option = arguments.indexOf(kOption, 1);
    // Both values must follow the option: found at index 1, it needs at least four arguments in
    // all.
    if (option < 0 || option + 2 >= arguments.size()) {
        return std::nullopt;
    }
    const QString& answer = arguments.at(option + 1);
    NotificationResponse response;
    response.identifier = arguments.at(option + 2);
    if (answer == kActionButton) {
        response.activationType = UserNotification::ActivationType::ActionButtonClicked;
    } else if (answer != kClicked) {
        // A plain click needs no assignment, being the default; any other unknown answer makes the
        // response malformed.
        return std::nullopt;
    }
    if (response.identifier.isEmpty()) {
        return std::nullopt;
    }
    return response;
}

} // namespace platform::notifications
