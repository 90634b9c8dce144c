#pragma once

#include "platform/notifications/Backend.h"

#include <mutex>
#include <vector>

namespace platform::notifications {

// A backend that shows nothing and keeps what would be on screen, for tests.
// Its readers may be called from any thread; the simulated answers of the
// user must be called on the main thread, as a real desktop reports them.
class RecordingBackend final : public Backend {
public:
    void show(const UserNotification& notification) override;
    void withdraw(const QString& identifier) override;

    // On screen now, in the order first shown; a replacement keeps its place.
    std::vector<UserNotification> shownNotifications() const;

    // Each does nothing unless the notification is on screen (and, for the
    // action button, has one).
    void click(const QString& identifier);
    void pressActionButton(const QString& identifier);
    void dismiss(const QString& identifier);

private:
    std::optional<UserNotification> shownNotification(const QString& identifier) const;

    mutable std::mutex _mutex;
    std::vector<UserNotification> _shown;
};

} // namespace platform::notifications
