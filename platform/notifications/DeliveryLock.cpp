/*
 * Takes an exclusive flock on a file in the storage directory and holds it as long as the
 * descriptor stays open. acquire repeats tryAcquire until its deadline; release leaves the file
 * itself in place.
 */
#include "platform/notifications/DeliveryLock.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <thread>

namespace platform::notifications {

namespace {

constexpr auto kLockFileName = "notification-delivery.lock";
constexpr mode_t kLockFileMode = 0600;
constexpr std::chrono::milliseconds kRetryInterval{20};

} // namespace

DeliveryLock::DeliveryLock(const QString& directory)
    : _path(QDir(directory).filePath(QString::fromLatin1(kLockFileName)))
{
}

DeliveryLock::~DeliveryLock()
{
    release();
}

bool DeliveryLock::tryAcquire()
{
    if (isHeld()) {
        return true;
    }
    const int descriptor =
        ::open(QFile::encodeName(_path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockFileMode);
    if (descriptor < 0) {
        return false;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return false;
    }
    _descriptor = descriptor;
    return true;
}

bool DeliveryLock::acquire(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!tryAcquire()) {
        // Checked after a try, so a timeout of zero still makes one attempt. The wait can overrun
        // by a retry interval: 50 ms gives tries at about 0, 20, 40 and 60 ms.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(kRetryInterval);
    }
    return true;
}

void DeliveryLock::release()
{
    if (isHeld()) {
        // Closing the descriptor frees the lock.
        ::close(_descriptor);
        _descriptor = -1;
    }
}

} // namespace platform::notifications
