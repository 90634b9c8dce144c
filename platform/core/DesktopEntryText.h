#pragma once

#include <QString>

namespace platform {

// The escapes of the desktop-entry file format, shared by every writer of
// such files so that no value can add a line or a command-line argument.

// An Exec argument: the whole argument in double quotes, the four characters
// that stay special inside them escaped, and "%" doubled so that it is no
// field code. The result still takes desktopEntryEscapedString as a value.
QString desktopEntryQuotedArgument(const QString& argument);

// A value of string type: backslash and the characters a line cannot hold
// escaped, a leading space kept.
QString desktopEntryEscapedString(const QString& value);

} // namespace platform
