#pragma once

#include "platform/notifications/Backend.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QDBusPendingCallWatcher;

namespace platform::notifications {

// Desktop notifications through the notification server of the desktop
// (org.freedesktop.Notifications). A click on a notification is its
// "default" action and the action button an action of its own; both come
// back as activations. A notification the user closes is reported
// dismissed; one that merely expires stays delivered. Notifications stay on
// screen when the backend ends, and what is done with them then goes
// unreported. Lives on the main thread, like the signals it receives.
class DBusBackend final : public QObject, public Backend {
    Q_OBJECT

public:
    // What the application tells the server about itself.
    struct Options {
        QString applicationName;
        // A themed icon name or a file URI; empty for none.
        QString iconName;
        // The application's desktop file, without ".desktop"; empty for none.
        QString desktopEntry;
    };

    // A backend on the session bus, or null when there is no session bus.
    static std::unique_ptr<DBusBackend> forSessionBus(Options options);

    // Asks the server at once what it can do; notifications shown before it
    // has answered are sent when it does.
    DBusBackend(const QDBusConnection& connection, Options options);
    ~DBusBackend() override;

    void show(const UserNotification& notification) override;
    void withdraw(const QString& identifier) override;

private slots:
    void onActionInvoked(uint serverId, const QString& actionKey);
    void onNotificationClosed(uint serverId, uint reason);

private:
    // A notification this backend put on the server. One request per
    // identifier is outstanding at a time, so that a replacement always
    // names the number the server gave (0 until it has given one).
    struct Shown {
        std::uint32_t serverId = 0;
        bool pending = false;
        bool withdrawn = false;
        std::optional<UserNotification> next;
    };

    void onCapabilities(QDBusPendingCallWatcher* watcher);
    void send(const UserNotification& notification, Shown& shown);
    void onNotifyReply(const QString& identifier, QDBusPendingCallWatcher* watcher);
    void forget(std::map<QString, Shown>::iterator shown, bool closeOnServer);
    void close(std::uint32_t serverId);

    QDBusConnection _connection;
    Options _options;
    bool _capabilitiesKnown = false;
    bool _bodyMarkup = false;
    std::vector<UserNotification> _waiting;
    std::map<QString, Shown> _shown;
    std::map<std::uint32_t, QString> _identifiers;
};

} // namespace platform::notifications
