/*
 * Sends each message to standard error and to every live capture under one global mutex, so all of
 * them get messages in the same order. Captures enlist on construction and leave on destruction.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <vector>

namespace platform {

namespace {

std::mutex& captureMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<Log::Capture*>& captures()
{
    static std::vector<Log::Capture*> list;
    return list;
}

} // namespace

void Log::write(const QString& message)
{
    const QByteArray line = message.toUtf8() + '\n';
    std::lock_guard lock(captureMutex());
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
    for (Capture* capture : captures()) {
        // Always taken after the global lock; messages() takes this one alone, so the two cannot
        // deadlock.
        std::lock_guard captureLock(capture->_mutex);
        capture->_messages.append(message);
    }
}

Log::Capture::Capture()
{
    std::lock_guard lock(captureMutex());
    captures().push_back(this);
}

Log::Capture::~Capture()
{
    std::lock_guard lock(captureMutex());
    // The lock makes destruction wait for a write that may still be using this capture.
    std::erase(captures(), this);
}

QStringList Log::Capture::messages() const
{
    std::lock_guard lock(_mutex);
    return _messages;
}

bool Log::Capture::contains(const QString& message) const
{
    return messages().contains(message);
}

} // namespace platform
