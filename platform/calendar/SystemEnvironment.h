#pragma once

#include <QString>

#include <memory>

namespace platform {

struct SystemSettings;

// The system's locale and time zone, as the calendars and formatters of this
// layer use them. The locale comes from LC_ALL, LC_TIME or LANG (the first one
// set), the time zone from TZ or else /etc/localtime. Every reading checks
// whether those have changed since the last one and takes the new values at
// once, so a change shows at the next call anywhere. All members are safe to
// call from any thread.
class SystemEnvironment {
public:
    // Posted on the default notification centre, object none, on the thread
    // whose call noticed that the locale changed.
    static const QString currentLocaleDidChangeNotification;

    // An ICU locale identifier such as "en_US"; "en_US_POSIX" for the C locale.
    static QString localeIdentifier();
    // A time zone identifier such as "Europe/Berlin"; "UTC" when none is known.
    static QString timeZoneIdentifier();

    // Reads the locale and time zone again even when the environment looks
    // unchanged, for changes the quick check cannot see (a rewritten
    // /etc/localtime file, a new /etc/timezone).
    static void refresh();

    // The current reading, for the classes of this layer.
    static std::shared_ptr<const SystemSettings> settings();
};

} // namespace platform
