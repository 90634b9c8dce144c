/*
 * Plays the desktop's notification service on a test bus. Calls arriving over D-Bus are recorded
 * for the test to inspect, and the test triggers the user's side, clicks and closings, by sending
 * signals. Both use the connection handed to registerOn, which must therefore come first.
 */
#include "FakeNotificationServer.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace tests {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

bool FakeNotificationServer::registerOn(QDBusConnection connection)
{
    _connection = connection;
    // The object is exported before the name is claimed, so a client that sees the service can
    // already call it.
    return _connection.registerObject(kPath, this, QDBusConnection::ExportAllSlots) &&
           _connection.registerService(kService);
}

QStringList FakeNotificationServer::GetCapabilities()
{
    return _capabilities;
}

uint FakeNotificationServer::Notify(const QString& applicationName, uint replacesId, const QString& icon,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int timeout)
{
    const uint id = replacesId != 0 ? replacesId : ++_lastId;
    // Asks the bus who owns the caller's connection. The calling context exists only during a
    // D-Bus call, so Notify can't be called directly.
    const uint senderPid = connection().interface()->servicePid(message().service()).value();
    _notifies.push_back({applicationName, replacesId, icon, summary, body, actions, hints, timeout, id, senderPid});
    return id;
}

// Only records the request; no NotificationClosed signal follows unless the test sends one.
void FakeNotificationServer::CloseNotification(uint id)
{
    _closed.push_back(id);
}

void FakeNotificationServer::invokeAction(uint id, const QString& actionKey)
{
    emitSignal(QStringLiteral("ActionInvoked"), {QVariant::fromValue(id), actionKey});
}

void FakeNotificationServer::closeByServer(uint id, uint reason)
{
    emitSignal(QStringLiteral("NotificationClosed"), {QVariant::fromValue(id), QVariant::fromValue(reason)});
}

void FakeNotificationServer::emitSignal(const QString& name, const QVariantList& arguments)
{
    // The service name doubles as the interface name.
    QDBusMessage message = QDBusMessage::createSignal(kPath, kService, name);
    message.setArguments(arguments);
    _connection.send(message);
}

} // namespace tests
