/*
 * Sends notifications to the desktop's notification server over D-Bus without blocking, and turns
 * the server's signals back into activations and dismissals. What is shown before the capabilities
 * reply waits in a list; after it, show, send and onNotifyReply carry a notification through, with
 * one Notify call outstanding per identifier. _shown maps an identifier to its state, and
 * _identifiers maps the server's number back to the identifier, which is how a signal finds its
 * notification. The two maps have to change together.
 */
#include "platform/notifications/DBusBackend.h"

#include "platform/core/Log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>

namespace platform::notifications {

namespace {

constexpr auto kService = "org.freedesktop.Notifications";
constexpr auto kPath = "/org/freedesktop/Notifications";
constexpr auto kInterface = "org.freedesktop.Notifications";
constexpr auto kNotifyMethod = "Notify";
constexpr auto kCloseMethod = "CloseNotification";
constexpr auto kCapabilitiesMethod = "GetCapabilities";
constexpr auto kActionInvokedSignal = "ActionInvoked";
constexpr auto kClosedSignal = "NotificationClosed";

constexpr auto kBodyMarkupCapability = "body-markup";
constexpr auto kDefaultActionKey = "default";
constexpr auto kActionButtonKey = "action-button";
constexpr auto kDesktopEntryHint = "desktop-entry";
constexpr auto kSoundNameHint = "sound-name";
constexpr auto kSuppressSoundHint = "suppress-sound";
// The sound theme's name for an incoming message.
constexpr auto kDefaultSoundName = "message-new-instant";

// Let the server decide how long a notification stays up.
constexpr int kServerDefaultTimeout = -1;
// The server's reasons for closing a notification that concern us.
constexpr uint kExpired = 1;
// Only this reason is reported as a dismissal; the remaining ones, apart from expiry, just drop
// the state kept here.
constexpr uint kClosedByUser = 2;

constexpr auto kNotifyFailedMessage = "UserNotificationCenter: the notification server refused a notification: %@";
constexpr auto kCapabilitiesFailedMessage = "UserNotificationCenter: the notification server did not answer: %@";

QString text(const char* value)
{
    return QString::fromLatin1(value);
}

QDBusMessage call(const char* method)
{
    return QDBusMessage::createMethodCall(text(kService), text(kPath), text(kInterface), text(method));
}

} // namespace

std::unique_ptr<DBusBackend> DBusBackend::forSessionBus(Options options)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return nullptr;
    }
    return std::make_unique<DBusBackend>(bus, std::move(options));
}

DBusBackend::DBusBackend(const QDBusConnection& connection, Options options)
    : _connection(connection)
    , _options(std::move(options))
{
    _connection.connect(text(kService), text(kPath), text(kInterface), text(kActionInvokedSignal), this,
                        SLOT(onActionInvoked(uint, QString)));
    _connection.connect(text(kService), text(kPath), text(kInterface), text(kClosedSignal), this,
                        SLOT(onNotificationClosed(uint, uint)));
    // The watcher is a child of the backend and dies with it, so a reply that comes later calls
    // nothing.
    auto* watcher = new QDBusPendingCallWatcher(_connection.asyncCall(call(kCapabilitiesMethod)), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &DBusBackend::onCapabilities);
}

DBusBackend::~DBusBackend()
{
    _connection.disconnect(text(kService), text(kPath), text(kInterface), text(kActionInvokedSignal), this,
                           SLOT(onActionInvoked(uint, QString)));
    _connection.disconnect(text(kService), text(kPath), text(kInterface), text(kClosedSignal), this,
                           SLOT(onNotificationClosed(uint, uint)));
}

void DBusBackend::show(const UserNotification& notification)
{
    if (!_capabilitiesKnown) {
        // An earlier version still waiting is dropped, so that only the latest is sent, at the
        // place of the latest call.
        std::erase_if(_waiting, [&](const UserNotification& waiting) {
            return waiting.identifier() == notification.identifier();
        });
        _waiting.push_back(notification);
        return;
    }
    // Makes a new entry, with number 0 and nothing pending, when the identifier is not there yet.
    Shown& shown = _shown[notification.identifier()];
    // Showing again takes back a withdrawal that still waits for the server's answer.
    shown.withdrawn = false;
    if (shown.pending) {
        // Only the newest version is kept: when B and then C are shown while A is on its way, B is
        // never sent and C replaces A.
        shown.next = notification;
    } else {
        send(notification, shown);
    }
}

void DBusBackend::withdraw(const QString& identifier)
{
    std::erase_if(_waiting, [&](const UserNotification& waiting) { return waiting.identifier() == identifier; });
    const auto shown = _shown.find(identifier);
    if (shown == _shown.end()) {
        return;
    }
    if (shown->second.pending) {
        // Closed once the server has answered with its number.
        shown->second.withdrawn = true;
        // A replacement still queued would otherwise outlive the withdrawal.
        shown->second.next.reset();
    } else {
        forget(shown, true);
    }
}

void DBusBackend::onCapabilities(QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    const QDBusPendingReply<QStringList> reply = *watcher;
    if (reply.isError()) {
        Log::write(text(kCapabilitiesFailedMessage), reply.error().message());
    } else {
        // After an error the flag stays false, and text goes out unescaped.
        _bodyMarkup = reply.value().contains(text(kBodyMarkupCapability));
    }
    // Set before the loop, or show would put each notification straight back into the waiting
    // list.
    _capabilitiesKnown = true;
    for (const UserNotification& notification : std::exchange(_waiting, {})) {
        show(notification);
    }
}

void DBusBackend::send(const UserNotification& notification, Shown& shown)
{
    shown.pending = true;

    QStringList bodyLines;
    // Empty parts are left out, so a notification without a subtitle does not start with a blank
    // line.
    for (const QString& line : {notification.subtitle(), notification.informativeText()}) {
        if (!line.isEmpty()) {
            // Servers that read markup would take a "<" or "&" of the user's
            // text for markup.
            bodyLines.append(_bodyMarkup ? line.toHtmlEscaped() : line);
        }
    }
    // A flat list of pairs, each an action's key followed by its label. The default action is a
    // click on the notification itself, so its label stays empty.
    QStringList actions{text(kDefaultActionKey), QString()};
    if (notification.hasActionButton()) {
        actions << text(kActionButtonKey) << notification.actionButtonTitle();
    }
    QVariantMap hints;
    if (!_options.desktopEntry.isEmpty()) {
        hints.insert(text(kDesktopEntryHint), _options.desktopEntry);
    }
    if (notification.playsSound()) {
        hints.insert(text(kSoundNameHint), text(kDefaultSoundName));
    } else {
        hints.insert(text(kSuppressSoundHint), true);
    }

    QDBusMessage message = call(kNotifyMethod);
    // The number is the notification to replace, and 0 asks for a new one. The explicit uint
    // matters, since D-Bus matches arguments by type.
    message.setArguments({_options.applicationName, QVariant::fromValue(uint(shown.serverId)), _options.iconName,
                          notification.title(), bodyLines.join(u'\n'), actions, hints, kServerDefaultTimeout});
    auto* watcher = new QDBusPendingCallWatcher(_connection.asyncCall(message), this);
    // The identifier is copied into the handler because the notification passed in may be gone by
    // the time the reply comes.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier = notification.identifier()](QDBusPendingCallWatcher* finished) {
                onNotifyReply(identifier, finished);
            });
}

void DBusBackend::onNotifyReply(const QString& identifier, QDBusPendingCallWatcher* watcher)
{
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    const auto shown = _shown.find(identifier);
    if (shown == _shown.end()) {
        return;
    }
    Shown& entry = shown->second;
    entry.pending = false;
    // After a refused replacement the old number stays, so the version still on screen can be
    // clicked or withdrawn.
    if (reply.isError()) {
        Log::write(text(kNotifyFailedMessage), reply.error().message());
    } else {
        // A server gives a new number when the one replaced had gone.
        if (entry.serverId != 0 && entry.serverId != reply.value()) {
            _identifiers.erase(entry.serverId);
        }
        entry.serverId = reply.value();
        _identifiers[entry.serverId] = identifier;
    }
    if (entry.withdrawn) {
        forget(shown, true);
    } else if (entry.next) {
        // Taken out of the entry before sending; left in place, the same version would be sent
        // again after every reply.
        const UserNotification next = *std::exchange(entry.next, std::nullopt);
        send(next, entry);
    } else if (entry.serverId == 0) {
        // Refused with no earlier version on screen, so nothing is left to track or to close.
        forget(shown, false);
    }
}

// Removes a notification from both maps. The server's closing signal for it then finds no
// identifier, so a withdrawal is not reported as the user's dismissal. The iterator is invalid
// afterwards.
void DBusBackend::forget(std::map<QString, Shown>::iterator shown, bool closeOnServer)
{
    const std::uint32_t serverId = shown->second.serverId;
    if (serverId != 0) {
        _identifiers.erase(serverId);
        if (closeOnServer) {
            close(serverId);
        }
    }
    _shown.erase(shown);
}

void DBusBackend::close(std::uint32_t serverId)
{
    QDBusMessage message = call(kCloseMethod);
    message.setArguments({QVariant::fromValue(uint(serverId))});
    // Nobody waits for the reply, and a failure goes unnoticed.
    _connection.call(message, QDBus::NoBlock);
}

void DBusBackend::onActionInvoked(uint serverId, const QString& actionKey)
{
    const auto identifier = _identifiers.find(serverId);
    if (identifier == _identifiers.end()) {
        return;
    }
    // An activation leaves the maps alone; the entry goes when the server reports the notification
    // closed. Other action keys are ignored.
    if (actionKey == text(kDefaultActionKey)) {
        reportActivation(identifier->second, UserNotification::ActivationType::ContentsClicked);
    } else if (actionKey == text(kActionButtonKey)) {
        reportActivation(identifier->second, UserNotification::ActivationType::ActionButtonClicked);
    }
}

void DBusBackend::onNotificationClosed(uint serverId, uint reason)
{
    const auto found = _identifiers.find(serverId);
    // An expired notification stays delivered, and servers that keep a
    // history may still report a click on it.
    if (found == _identifiers.end() || reason == kExpired) {
        return;
    }
    // A copy, because the map entry it comes from is erased before the report below.
    const QString identifier = found->second;
    const auto shown = _shown.find(identifier);
    if (shown != _shown.end() && shown->second.serverId == serverId) {
        if (shown->second.pending) {
            // The replacement on its way can no longer replace this one.
            _identifiers.erase(found);
            // If number 7 closes while its replacement is pending, the entry falls back to 0. A
            // reply of 8 is then recorded as a new notification, and an error makes onNotifyReply
            // forget the entry.
            shown->second.serverId = 0;
        } else {
            forget(shown, false);
        }
    } else {
        _identifiers.erase(found);
    }
    // Reported last, when both maps are up to date, so the handler may show or withdraw
    // notifications itself.
    if (reason == kClosedByUser) {
        reportDismissal(identifier);
    }
}

} // namespace platform::notifications
