#pragma once

#include <QString>

#include <chrono>

namespace platform::notifications {

// Which process delivers the scheduled notifications of a storage
// directory: the one holding this lock, a file lock on
// "notification-delivery.lock" in the directory. The system frees it when
// its holder ends in any way, a kill included. Held per object: two objects
// of one process on the same directory exclude each other as two processes
// would. Not synchronised: its owner calls it from one thread at a time.
class DeliveryLock {
public:
    explicit DeliveryLock(const QString& directory);
    ~DeliveryLock();
    DeliveryLock(const DeliveryLock&) = delete;
    DeliveryLock& operator=(const DeliveryLock&) = delete;

    // Takes the lock when nobody holds it; whether this object holds it now.
    bool tryAcquire();
    // Waits up to the timeout for the lock; whether this object holds it now.
    bool acquire(std::chrono::milliseconds timeout);
    void release();
    bool isHeld() const { return _descriptor >= 0; }

private:
    QString _path;
    int _descriptor = -1;
};

} // namespace platform::notifications
