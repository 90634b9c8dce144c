/*
 * Holds the two callbacks set by a backend's owner and passes the user's answers on to them. An
 * answer that arrives while its callback is empty is dropped.
 */
#include "platform/notifications/Backend.h"

namespace platform::notifications {

void Backend::setHandlers(ActivationHandler activated, DismissalHandler dismissed)
{
    _activated = std::move(activated);
    _dismissed = std::move(dismissed);
}

void Backend::reportActivation(const QString& identifier, UserNotification::ActivationType type) const
{
    if (_activated) {
        _activated(identifier, type);
    }
}

void Backend::reportDismissal(const QString& identifier) const
{
    if (_dismissed) {
        _dismissed(identifier);
    }
}

} // namespace platform::notifications
