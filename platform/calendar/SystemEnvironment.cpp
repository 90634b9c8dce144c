/*
 * Keeps one shared reading of the system's locale and time zone and renews it when its sources
 * change. Each request gathers the raw environment texts into a fingerprint and compares it with
 * the last one; only a difference, or a forced refresh, leads to a full reading through ICU. A
 * reading with a new locale or zone identifier replaces the settings and raises their generation,
 * by which formatters tell that what they built is stale. A changed locale is also announced,
 * after the lock is released.
 */
#include "platform/calendar/SystemEnvironment.h"

#include "platform/calendar/IcuConversions.h"
#include "platform/calendar/SystemSettings.h"
#include "platform/core/NotificationCenter.h"

#include <QRegularExpression>

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

// In order of precedence: the first one with a non-empty value decides.
constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_TIME", "LANG"};
constexpr const char* kTimeZoneVariable = "TZ";
constexpr const char* kLocalTimeLink = "/etc/localtime";
constexpr const char* kPosixLocale = "en_US_POSIX";
constexpr const char* kUtcZone = "UTC";
constexpr std::size_t kLinkBufferSize = 4096;

// What the quick check compares: the raw texts the readings come from.
struct Fingerprint {
    QString locale;
    bool timeZoneSet = false;
    QString timeZone;
    QString localTimeLink;

    bool operator==(const Fingerprint&) const = default;
};

// An unset variable and an empty one both give empty text; isSet tells them apart, which matters
// for TZ.
QString environmentValue(const char* name, bool* isSet = nullptr)
{
    const char* value = std::getenv(name);
    if (isSet) {
        *isSet = value != nullptr;
    }
    return value ? QString::fromLocal8Bit(value) : QString();
}

Fingerprint currentFingerprint()
{
    Fingerprint fingerprint;
    for (const char* name : kLocaleVariables) {
        // An empty value counts as not set, so an empty LC_ALL lets LC_TIME or LANG decide. If all
        // are empty the text stays empty, which later means the POSIX locale.
        fingerprint.locale = environmentValue(name);
        if (!fingerprint.locale.isEmpty()) {
            break;
        }
    }
    fingerprint.timeZone = environmentValue(kTimeZoneVariable, &fingerprint.timeZoneSet);
    // The link is looked at only when TZ is absent, so while TZ is set a change of the link does
    // not cause a new reading.
    if (!fingerprint.timeZoneSet) {
        std::array<char, kLinkBufferSize> target{};
        // readlink adds no terminating null, so the text is built from the returned length. When
        // it fails, as for a plain file, the link text stays empty.
        const ssize_t length = ::readlink(kLocalTimeLink, target.data(), target.size() - 1);
        if (length > 0) {
            fingerprint.localTimeLink = QString::fromLocal8Bit(target.data(), length);
        }
    }
    return fingerprint;
}

// "de_DE.UTF-8@euro" names the locale de_DE; "C" and "POSIX" are the POSIX locale.
icu::Locale localeFromPosixName(const QString& name)
{
    QString base = name;
    const qsizetype cut = base.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0) {
        base.truncate(cut);
    }
    if (base.isEmpty() || base == QLatin1String("C") || base == QLatin1String("POSIX")) {
        return icu::Locale(kPosixLocale);
    }
    icu::Locale locale(base.toLatin1().constData());
    // A name without a language is no use for formatting, so it falls back to the POSIX locale as
    // well.
    if (locale.isBogus() || QString::fromLatin1(locale.getLanguage()).isEmpty()) {
        return icu::Locale(kPosixLocale);
    }
    return locale;
}

std::shared_ptr<const icu::TimeZone> timeZoneFromSystem(const Fingerprint& fingerprint)
{
    // An empty TZ means UTC to the C library; ICU would look at /etc/localtime instead.
    if (fingerprint.timeZoneSet && fingerprint.timeZone.trimmed().isEmpty()) {
        return std::shared_ptr<const icu::TimeZone>(icu::TimeZone::createTimeZone(kUtcZone));
    }
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    // A TZ naming no known zone gets a made-up zone from ICU; the C library
    // reads such a TZ as UTC, and so do we.
    icu::UnicodeString identifier;
    icu::UnicodeString canonical;
    UBool isSystemZone = false;
    UErrorCode status = U_ZERO_ERROR;
    if (zone) {
        icu::TimeZone::getCanonicalID(zone->getID(identifier), canonical, isSystemZone, status);
    }
    // isSystemZone stays false unless ICU knows the identifier, so this one test also covers the
    // made-up zones.
    if (!zone || U_FAILURE(status) || !isSystemZone) {
        zone.reset(icu::TimeZone::createTimeZone(kUtcZone));
    }
    return std::shared_ptr<const icu::TimeZone>(std::move(zone));
}

class EnvironmentState {
public:
    static EnvironmentState& shared()
    {
        static EnvironmentState state;
        return state;
    }

    std::shared_ptr<const SystemSettings> settings(bool force)
    {
        const Fingerprint fingerprint = currentFingerprint();
        bool localeChanged = false;
        std::shared_ptr<const SystemSettings> result;
        {
            std::lock_guard lock(_mutex);
            // The first call has no settings yet and always goes on to read.
            if (_settings && !force && fingerprint == _fingerprint) {
                return _settings;
            }
            // ICU's host zone detection works on process-wide buffers, so it
            // runs only here, under the lock.
            auto next = read(fingerprint);
            // Stored even if the settings stay the same. Going from "de_DE.UTF-8" to "de_DE"
            // changes the text but not the locale, so the generation stays, formatters are kept
            // and the next call returns early again.
            _fingerprint = fingerprint;
            if (!_settings || next->localeIdentifier != _settings->localeIdentifier ||
                next->timeZoneIdentifier != _settings->timeZoneIdentifier) {
                // Worked out before _settings is replaced below. The first reading is no change,
                // and a new time zone alone raises the generation without an announcement.
                localeChanged = _settings && next->localeIdentifier != _settings->localeIdentifier;
                next->generation = _settings ? _settings->generation + 1 : 0;
                _settings = std::move(next);
            }
            // Copied under the lock, as another thread may replace _settings once it is released.
            result = _settings;
        }
        // Posted without the lock, since an observer that asks for the settings would otherwise
        // block on this mutex.
        if (localeChanged) {
            NotificationCenter::defaultCenter().post(SystemEnvironment::currentLocaleDidChangeNotification);
        }
        return result;
    }

private:
    static std::shared_ptr<SystemSettings> read(const Fingerprint& fingerprint)
    {
        auto settings = std::make_shared<SystemSettings>();
        settings->locale = localeFromPosixName(fingerprint.locale);
        settings->localeIdentifier = QString::fromLatin1(settings->locale.getName());
        settings->timeZone = timeZoneFromSystem(fingerprint);
        icu::UnicodeString identifier;
        settings->timeZone->getID(identifier);
        settings->timeZoneIdentifier = icu_conversions::toQString(identifier);
        return settings;
    }

    std::mutex _mutex;
    Fingerprint _fingerprint;
    // Replaced as a whole and not edited once stored, so a caller can go on using the reading it
    // holds while others get a newer one.
    std::shared_ptr<const SystemSettings> _settings;
};

} // namespace

const QString SystemEnvironment::currentLocaleDidChangeNotification =
    QStringLiteral("platform.CurrentLocaleDidChangeNotification");

QString SystemEnvironment::localeIdentifier()
{
    return settings()->localeIdentifier;
}

QString SystemEnvironment::timeZoneIdentifier()
{
    return settings()->timeZoneIdentifier;
}

void SystemEnvironment::refresh()
{
    // Forces a reading for changes the fingerprint cannot show, such as new contents in a plain
    // /etc/localtime file. The generation still rises only if an identifier differs.
    EnvironmentState::shared().settings(true);
}

std::shared_ptr<const SystemSettings> SystemEnvironment::settings()
{
    return EnvironmentState::shared().settings(false);
}

} // namespace platform
