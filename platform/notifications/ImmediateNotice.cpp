/*
 * Sends one critical notification in a blocking D-Bus call and returns whether the server answered
 * without an error. The number in the reply is not kept, so the notice cannot be replaced or
 * withdrawn later.
 */
#include "platform/notifications/ImmediateNotice.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace platform::notifications {

namespace {

constexpr auto kService = "org.freedesktop.Notifications";
constexpr auto kPath = "/org/freedesktop/Notifications";
constexpr auto kInterface = "org.freedesktop.Notifications";
constexpr auto kNotifyMethod = "Notify";
constexpr auto kUrgencyHint = "urgency";
constexpr unsigned char kCriticalUrgency = 2;
// A critical notice stays until the user closes it.
constexpr int kNeverExpires = 0;
constexpr int kReplyTimeoutMilliseconds = 5000;

} // namespace

bool ImmediateNotice::show(const QDBusConnection& connection, const Content& content)
{
    if (!connection.isConnected()) {
        return false;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QString::fromLatin1(kNotifyMethod));
    // The unsigned char makes Qt send a D-Bus byte, the type that servers expect for the urgency.
    const QVariantMap hints{{QString::fromLatin1(kUrgencyHint), QVariant::fromValue(kCriticalUrgency)}};
    message.setArguments({content.applicationName, QVariant::fromValue(uint(0)), content.iconName, content.summary,
                          content.body, QStringList(), hints, kNeverExpires});
    // Blocks without running an event loop, for at most 5 seconds. A timeout comes back as an
    // error message and so counts as not shown.
    const QDBusMessage reply = connection.call(message, QDBus::Block, kReplyTimeoutMilliseconds);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool ImmediateNotice::showOnSessionBus(const Content& content)
{
    return show(QDBusConnection::sessionBus(), content);
}

} // namespace platform::notifications
