/*
 * Lets processes that share a directory wake each other through Unix datagram sockets, one socket
 * file per listener. listen binds the socket, makes a wake pipe and starts a thread that polls
 * both. stop writes to the pipe, joins the thread, and then closes the descriptors and removes the
 * file. ringOthers works without listening: it finds sockets by their suffix and sends them one
 * byte.
 */
#include "platform/cloud/Doorbell.h"

#include "platform/core/Log.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::cloud {

namespace {

const auto kSocketSuffix = QStringLiteral(".bell");

bool fillAddress(const QString& path, sockaddr_un* address)
{
    const QByteArray native = QFile::encodeName(path);
    // Counts encoded bytes, not characters, and keeps one for the terminating zero that the memset
    // supplies. Where sun_path has 108 bytes, as on Linux, the longest path is 107.
    if (native.size() >= static_cast<qsizetype>(sizeof(address->sun_path))) {
        return false;
    }
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, native.constData(), native.size());
    return true;
}

} // namespace

Doorbell::Doorbell(QString directory)
    : _directory(std::move(directory))
{
}

Doorbell::~Doorbell()
{
    stop();
}

bool Doorbell::listen(std::function<void()> ring)
{
    stop();
    if (!QDir().mkpath(_directory)) {
        return false;
    }
    ::chmod(QFile::encodeName(_directory).constData(), 0700);
    // The random part keeps two listeners in one process apart, as they share the process ID.
    _socketPath = QDir(_directory)
                      .filePath(QString::number(::getpid()) + QLatin1Char('-') +
                                QString::number(QRandomGenerator::system()->generate(), 16) + kSocketSuffix);
    sockaddr_un address;
    if (!fillAddress(_socketPath, &address)) {
        Log::write(QStringLiteral("Cloud pushes are off: the path %1 is too long for a local socket"), _socketPath);
        return false;
    }
    _socket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (_socket < 0 || ::bind(_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::pipe2(_wakePipe, O_CLOEXEC) != 0) {
        stop();
        return false;
    }
    // Set before the thread starts and cleared after it is joined, so _run can read it without a
    // lock.
    _ring = std::move(ring);
    _thread = std::thread([this] { _run(); });
    return true;
}

void Doorbell::stop()
{
    if (_thread.joinable()) {
        const char wake = 0;
        [[maybe_unused]] const auto written = ::write(_wakePipe[1], &wake, 1);
        // The join must come before the closing below, or the thread could poll a descriptor
        // already closed or reused.
        _thread.join();
    }
    for (int* fd : {&_socket, &_wakePipe[0], &_wakePipe[1]}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
    if (!_socketPath.isEmpty()) {
        QFile::remove(_socketPath);
        _socketPath.clear();
    }
    _ring = nullptr;
}

void Doorbell::_run()
{
    for (;;) {
        pollfd fds[2] = {{_socket, POLLIN, 0}, {_wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Checked before the socket, so a stop wins over rings still waiting.
        if (fds[1].revents) {
            return;
        }
        if (fds[0].revents & POLLIN) {
            char buffer[16];
            bool rang = false;
            // Empties the queue until the non-blocking recv fails, so three waiting datagrams give
            // one call of _ring. Zero counts as success because a datagram may be empty.
            while (::recv(_socket, buffer, sizeof(buffer), 0) >= 0) {
                rang = true;
            }
            if (rang) {
                _ring();
            }
        }
    }
}

void Doorbell::ringOthers()
{
    // QDir::System is what makes Qt list sockets.
    const QStringList names = QDir(_directory).entryList({QLatin1Char('*') + kSocketSuffix}, QDir::System);
    const int sender = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (sender < 0) {
        return;
    }
    for (const QString& name : names) {
        const QString path = QDir(_directory).filePath(name);
        sockaddr_un address;
        if (path == _socketPath || !fillAddress(path, &address)) {
            continue;
        }
        const char ring = 0;
        // A refused connection means the file has outlived its listener; other errors, such as a
        // full queue, leave it in place.
        if (::sendto(sender, &ring, 1, 0, reinterpret_cast<sockaddr*>(&address), sizeof(address)) < 0 &&
            errno == ECONNREFUSED) {
            QFile::remove(path);
        }
    }
    ::close(sender);
}

} // namespace platform::cloud
