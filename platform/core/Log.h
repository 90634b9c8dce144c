#pragma once

#include "platform/core/TextFormat.h"

#include <QString>
#include <QStringList>

#include <mutex>

namespace platform {

// The system log. Each message is written as given, one line, with nothing
// added, so that fixed texts stay exact. Messages go to standard error, where
// the desktop session's journal collects them.
class Log {
public:
    static void write(const QString& message);

    // The pattern with its placeholders filled (formatText), written.
    template <typename... Args> static void write(const QString& pattern, const Args&... args)
    {
        write(formatText(pattern, args...));
    }

    // Receives every message besides the standard error output while it lives;
    // tests use it to read what was logged.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        QStringList messages() const;
        bool contains(const QString& message) const;

    private:
        mutable std::mutex _mutex;
        QStringList _messages;
        friend class Log;
    };
};

} // namespace platform
