#pragma once

#include <QString>
#include <QStringList>

#include <concepts>
#include <functional>
#include <mutex>
#include <type_traits>

namespace platform {

// The system log. Each message is written as given, one line, with nothing
// added, so that fixed texts stay exact. Messages go to standard error, where
// the desktop session's journal collects them.
class Log {
public:
    static void write(const QString& message);

    // Fills "%@", "%ld", "%d" and "%lu" placeholders in order with the
    // arguments' text, the way the fixed texts of the system are written.
    template <typename... Args>
    static QString format(const QString& pattern, const Args&... args)
    {
        return fill(pattern, QStringList{text(args)...});
    }

    template <typename... Args>
    static void write(const QString& pattern, const Args&... args)
    {
        write(format(pattern, args...));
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

private:
    static QString fill(const QString& pattern, const QStringList& arguments);

    static QString text(const QString& value) { return value; }
    static QString text(const char* value) { return QString::fromUtf8(value); }
    template <typename T>
        requires std::integral<T> || std::floating_point<T>
    static QString text(T value)
    {
        return QString::number(value);
    }
};

} // namespace platform
