#pragma once

#include "platform/notifications/UserNotification.h"

#include <QString>

#include <functional>

namespace platform::notifications {

// Where delivered notifications appear on the desktop. The centre calls a
// backend on the main thread only, and a backend reports what the user did
// on the main thread only, by the identifiers of the notifications shown.
class Backend {
public:
    using ActivationHandler = std::function<void(const QString& identifier, UserNotification::ActivationType type)>;
    using DismissalHandler = std::function<void(const QString& identifier)>;

    virtual ~Backend() = default;

    // Puts the notification on screen, in place of one shown with the same
    // identifier.
    virtual void show(const UserNotification& notification) = 0;

    // Takes the notification with the identifier off the screen, if shown.
    virtual void withdraw(const QString& identifier) = 0;

    // Set by the centre that owns the backend: a click or the action button,
    // and the user closing a notification without either.
    void setHandlers(ActivationHandler activated, DismissalHandler dismissed);

protected:
    void reportActivation(const QString& identifier, UserNotification::ActivationType type) const;
    void reportDismissal(const QString& identifier) const;

private:
    ActivationHandler _activated;
    DismissalHandler _dismissed;
};

} // namespace platform::notifications
