#pragma once

#include <QString>

namespace platform {

// The user-visible text for a key, from the main bundle's string table: the
// compiled id-based translation files "<Name>_<language>.qm" in its
// resources, Name being the bundle's folder name without ".app". The table
// of the current locale is asked first, then the English one; a key neither
// knows reads as the key itself. Callable from any thread; a change of the
// locale or of the main bundle takes effect with the next call.
QString Localized(const QString& key);

} // namespace platform
