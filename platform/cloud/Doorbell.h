#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <thread>

namespace platform::cloud {

// Wakes the other processes that share a directory: each listener binds a
// local datagram socket in it, and a ring sends one empty datagram to every
// other socket there. A ring carries nothing; whoever hears it looks for
// itself what changed. The directory is private to the user (0700).
class Doorbell {
public:
    explicit Doorbell(QString directory);
    ~Doorbell();
    Doorbell(const Doorbell&) = delete;
    Doorbell& operator=(const Doorbell&) = delete;

    // Binds this process's socket and calls ring, on a thread of its own, for
    // each datagram; false when the socket cannot be made.
    bool listen(std::function<void()> ring);
    // Stops listening and removes the socket; ring is not called afterwards.
    void stop();
    // Rings every other listener; sockets nobody listens on any more are removed.
    void ringOthers();

private:
    void _run();

    QString _directory;
    QString _socketPath;
    int _socket = -1;
    int _wakePipe[2] = {-1, -1};
    std::function<void()> _ring;
    std::thread _thread;
};

} // namespace platform::cloud
