/*
 * Keeps shown notifications in a list guarded by a mutex and plays the user's part by reporting
 * answers for them. The simulated answers look a notification up under the lock but report after
 * it is released, so a handler can call show or withdraw without blocking on the mutex, which is
 * not recursive.
 */
#include "platform/notifications/RecordingBackend.h"

#include <algorithm>

namespace platform::notifications {

void RecordingBackend::show(const UserNotification& notification)
{
    std::lock_guard lock(_mutex);
    const auto shown = std::find_if(_shown.begin(), _shown.end(), [&](const UserNotification& candidate) {
        return candidate.identifier() == notification.identifier();
    });
    if (shown != _shown.end()) {
        *shown = notification;
    } else {
        _shown.push_back(notification);
    }
}

void RecordingBackend::withdraw(const QString& identifier)
{
    std::lock_guard lock(_mutex);
    std::erase_if(_shown, [&](const UserNotification& candidate) { return candidate.identifier() == identifier; });
}

std::vector<UserNotification> RecordingBackend::shownNotifications() const
{
    std::lock_guard lock(_mutex);
    return _shown;
}

std::optional<UserNotification> RecordingBackend::shownNotification(const QString& identifier) const
{
    std::lock_guard lock(_mutex);
    const auto shown = std::find_if(_shown.begin(), _shown.end(), [&](const UserNotification& candidate) {
        return candidate.identifier() == identifier;
    });
    if (shown == _shown.end()) {
        return std::nullopt;
    }
    // Returns a copy, as a reference into the list would no longer be guarded once the lock is
    // released.
    return *shown;
}

void RecordingBackend::click(const QString& identifier)
{
    if (shownNotification(identifier)) {
        // The notification stays on screen after a click; only withdraw and dismiss remove it.
        reportActivation(identifier, UserNotification::ActivationType::ContentsClicked);
    }
}

void RecordingBackend::pressActionButton(const QString& identifier)
{
    const std::optional<UserNotification> shown = shownNotification(identifier);
    if (shown && shown->hasActionButton()) {
        reportActivation(identifier, UserNotification::ActivationType::ActionButtonClicked);
    }
}

void RecordingBackend::dismiss(const QString& identifier)
{
    if (shownNotification(identifier)) {
        // Withdrawn first, so that the handler already finds it gone from the screen.
        withdraw(identifier);
        reportDismissal(identifier);
    }
}

} // namespace platform::notifications
