#pragma once

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <QString>

#include <cstdint>
#include <memory>

namespace platform {

// One reading of the system's locale and time zone as ICU objects. A reading
// never changes once made, so threads may share it; ICU objects taken from it
// are cloned before use, since ICU objects in use are not thread-safe.
struct SystemSettings {
    // Grows by one whenever the locale or the time zone read differs from the
    // previous reading, so that caches know when to rebuild.
    std::uint64_t generation = 0;
    QString localeIdentifier;
    QString timeZoneIdentifier;
    icu::Locale locale;
    std::shared_ptr<const icu::TimeZone> timeZone;
};

} // namespace platform
