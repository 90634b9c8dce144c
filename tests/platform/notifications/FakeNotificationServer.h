#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace tests {

// A desktop notification server on a test's bus that records what it is
// asked and sends the signals a real server would. Numbers notifications
// from 1, or keeps the number of the one replaced. Notes which process asked
// for each notification.
class FakeNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Request {
        QString applicationName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        uint id = 0;
        uint senderPid = 0;
    };

    // Registers the service on the connection; whether that worked.
    bool registerOn(QDBusConnection connection);
    void setCapabilities(QStringList capabilities) { _capabilities = std::move(capabilities); }

    const std::vector<Request>& notifies() const { return _notifies; }
    const std::vector<uint>& closed() const { return _closed; }

    void invokeAction(uint id, const QString& actionKey);
    void closeByServer(uint id, uint reason);

public slots:
    QStringList GetCapabilities();
    uint Notify(const QString& applicationName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout);
    void CloseNotification(uint id);

private:
    void emitSignal(const QString& name, const QVariantList& arguments);

    QDBusConnection _connection{QString()};
    QStringList _capabilities;
    std::vector<Request> _notifies;
    std::vector<uint> _closed;
    uint _lastId = 0;
};

} // namespace tests
