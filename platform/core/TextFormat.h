#pragma once

#include <QString>
#include <QStringList>

#include <concepts>

namespace platform {

// Fills "%@", "%ld", "%lu" and "%d" placeholders in order with the
// arguments' text, as the system's fixed and localized texts are written.
// Placeholders without an argument stay as they are.
QString fillPlaceholders(const QString& pattern, const QStringList& arguments);

inline QString placeholderText(const QString& value)
{
    return value;
}
inline QString placeholderText(const char* value)
{
    return QString::fromUtf8(value);
}
template <typename T>
requires std::integral<T> || std::floating_point<T> QString placeholderText(T value)
{
    return QString::number(value);
}

template <typename... Args> QString formatText(const QString& pattern, const Args&... args)
{
    return fillPlaceholders(pattern, QStringList{placeholderText(args)...});
}

} // namespace platform
