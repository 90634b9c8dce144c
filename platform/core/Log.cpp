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

constexpr const char* kPlaceholders[] = {"%@", "%ld", "%lu", "%d"};

} // namespace

void Log::write(const QString& message)
{
    const QByteArray line = message.toUtf8() + '\n';
    std::lock_guard lock(captureMutex());
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
    for (Capture* capture : captures()) {
        std::lock_guard captureLock(capture->_mutex);
        capture->_messages.append(message);
    }
}

QString Log::fill(const QString& pattern, const QStringList& arguments)
{
    QString result;
    qsizetype next = 0;
    qsizetype position = 0;
    while (position < pattern.size()) {
        bool replaced = false;
        if (pattern[position] == u'%' && next < arguments.size()) {
            for (const char* placeholder : kPlaceholders) {
                const QLatin1StringView token(placeholder);
                if (QStringView(pattern).mid(position).startsWith(token)) {
                    result += arguments[next++];
                    position += token.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            result += pattern[position++];
        }
    }
    return result;
}

Log::Capture::Capture()
{
    std::lock_guard lock(captureMutex());
    captures().push_back(this);
}

Log::Capture::~Capture()
{
    std::lock_guard lock(captureMutex());
    std::erase(captures(), this);
}

QStringList Log::Capture::messages() const
{
    std::lock_guard lock(_mutex);
    return _messages;
}

bool Log::Capture::contains(const QString& message) const { return messages().contains(message); }

} // namespace platform
