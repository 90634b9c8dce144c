/*
 * Escapes text in two layers: an argument is quoted first, then the whole value is escaped. One
 * backslash in an argument thus becomes two after quoting and four in the file.
 */
#include "platform/core/DesktopEntryText.h"

namespace platform {

QString desktopEntryQuotedArgument(const QString& argument)
{
    QString quoted(u'"');
    for (const QChar character : argument) {
        if (character == u'"' || character == u'`' || character == u'$' || character == u'\\') {
            quoted += u'\\';
        } else if (character == u'%') {
            // An argument of 50% becomes "50%%", quotes included.
            quoted += u'%';
        }
        quoted += character;
    }
    return quoted + u'"';
}

QString desktopEntryEscapedString(const QString& value)
{
    QString escaped;
    escaped.reserve(value.size());
    for (qsizetype index = 0; index < value.size(); ++index) {
        const QChar character = value.at(index);
        if (character == u'\\') {
            escaped += QStringLiteral("\\\\");
        } else if (character == u'\n') {
            escaped += QStringLiteral("\\n");
        } else if (character == u'\t') {
            escaped += QStringLiteral("\\t");
        } else if (character == u'\r') {
            escaped += QStringLiteral("\\r");
        } else if (character == u' ' && index == 0) {
            // Only a space at index 0 would be lost after the equals sign; two leading spaces
            // become \s and a plain space.
            escaped += QStringLiteral("\\s");
        } else {
            escaped += character;
        }
    }
    return escaped;
}

} // namespace platform
