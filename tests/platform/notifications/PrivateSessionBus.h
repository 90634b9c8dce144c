#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include <memory>

namespace tests {

// A session bus daemon of the test's own, so that no test reaches the
// desktop of whoever runs it. Ends the daemon when destroyed.
class PrivateSessionBus {
public:
    // Starts the daemon; nothing when dbus-daemon is missing or fails.
    static std::unique_ptr<PrivateSessionBus> start();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // A new connection to the bus; the name need not be unique.
    QDBusConnection connect(const QString& name);
    // The bus's address, for the programs a test starts on it.
    const QString& address() const { return _address; }

private:
    PrivateSessionBus() = default;

    QProcess _daemon;
    QString _address;
    QStringList _connections;
};

} // namespace tests
