/*
 * Starts a dbus-daemon as a child process and reads its address from its output; connections are
 * then opened to that address by name. The destructor closes them before ending the daemon, and
 * kills it if it won't stop in time.
 */
#include "PrivateSessionBus.h"

#include <QStandardPaths>

namespace tests {

namespace {

constexpr int kStartTimeoutMilliseconds = 5000;

} // namespace

std::unique_ptr<PrivateSessionBus> PrivateSessionBus::start()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        return nullptr;
    }
    std::unique_ptr<PrivateSessionBus> bus(new PrivateSessionBus());
    // Without forking, the daemon stays the direct child that QProcess can stop. The address is
    // printed to standard output.
    bus->_daemon.start(program,
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!bus->_daemon.waitForStarted(kStartTimeoutMilliseconds)) {
        return nullptr;
    }
    // Output may arrive in pieces, so this waits for a full line. It gives up when a wait times
    // out or the daemon exits, which leaves the address empty.
    while (!bus->_daemon.canReadLine() && bus->_daemon.waitForReadyRead(kStartTimeoutMilliseconds)) {
    }
    bus->_address = QString::fromUtf8(bus->_daemon.readLine()).trimmed();
    if (bus->_address.isEmpty()) {
        return nullptr;
    }
    return bus;
}

PrivateSessionBus::~PrivateSessionBus()
{
    for (const QString& name : _connections) {
        QDBusConnection::disconnectFromBus(name);
    }
    if (_daemon.state() != QProcess::NotRunning) {
        _daemon.terminate();
        if (!_daemon.waitForFinished(kStartTimeoutMilliseconds)) {
            _daemon.kill();
            _daemon.waitForFinished();
        }
    }
}

QDBusConnection PrivateSessionBus::connect(const QString& name)
{
    // Each bus of the process gets names of its own: a connection closes
    // only once its last handle is gone.
    static int generation = 0;
    const QString unique = QStringLiteral("%1-%2").arg(name).arg(++generation);
    _connections.append(unique);
    return QDBusConnection::connectToBus(_address, unique);
}

} // namespace tests
