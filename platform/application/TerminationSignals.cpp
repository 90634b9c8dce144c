#include "platform/application/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <csignal>

namespace platform {

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT};

// The signal handler may only write to a descriptor; the event loop reads
// the other end. Global, as a signal handler has no object.
int gSignalSockets[2] = {-1, -1};

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalSockets) != 0) {
        return;
    }
    _notifier = std::make_unique<QSocketNotifier>(gSignalSockets[1], QSocketNotifier::Read);
    connect(_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::quit);
    struct sigaction action {};
    action.sa_handler = &TerminationSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) {
        ::sigaction(signal, &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!_notifier) {
        return;
    }
    for (const int signal : kSignals) {
        std::signal(signal, SIG_DFL);
    }
    _notifier.reset();
    ::close(gSignalSockets[0]);
    ::close(gSignalSockets[1]);
    gSignalSockets[0] = gSignalSockets[1] = -1;
}

void TerminationSignals::handle(int)
{
    const char byte = 1;
    // Nothing can be done about a failed write inside a signal handler.
    [[maybe_unused]] const ssize_t written = ::write(gSignalSockets[0], &byte, 1);
}

void TerminationSignals::quit()
{
    char byte = 0;
    [[maybe_unused]] const ssize_t read = ::read(gSignalSockets[1], &byte, 1);
    QCoreApplication::quit();
}

} // namespace platform
