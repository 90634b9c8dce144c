/*
 * Wraps a shared ICU zone together with its identifier. system() takes both from the current
 * settings, so a value made earlier keeps its old zone when the system's changes; named() asks
 * ICU, and utc() goes through it. Offsets are worked out on a clone, since other threads may hold
 * the same zone.
 */
#include "platform/calendar/TimeZone.h"

#include "platform/calendar/IcuConversions.h"
#include "platform/calendar/SystemEnvironment.h"
#include "platform/calendar/SystemSettings.h"
#include "platform/calendar/TimeZoneData.h"

#include <algorithm>

namespace platform {

namespace {

constexpr const char* kUtcIdentifier = "UTC";
constexpr int kMillisecondsPerSecond = 1000;

} // namespace

TimeZone::TimeZone(std::shared_ptr<const Data> data)
    : _data(std::move(data))
{
}

TimeZone TimeZone::system()
{
    const auto settings = SystemEnvironment::settings();
    return TimeZone(std::make_shared<const Data>(settings->timeZone, settings->timeZoneIdentifier));
}

TimeZone TimeZone::utc()
{
    return *named(QString::fromLatin1(kUtcIdentifier));
}

std::optional<TimeZone> TimeZone::named(const QString& identifier)
{
    std::shared_ptr<const icu::TimeZone> zone(
        icu::TimeZone::createTimeZone(icu_conversions::toUnicodeString(identifier)));
    icu::UnicodeString resolved;
    // ICU answers an unknown identifier with a placeholder zone instead of null, so the ID is
    // compared too; getID also fills resolved, whose spelling the value keeps.
    if (!zone || zone->getID(resolved) == icu::UnicodeString(UCAL_UNKNOWN_ZONE_ID)) {
        return std::nullopt;
    }
    return TimeZone(std::make_shared<const Data>(std::move(zone), icu_conversions::toQString(resolved)));
}

QString TimeZone::identifier() const
{
    return _data->identifier;
}

int TimeZone::secondsFromGMT(std::int64_t date) const
{
    // Beyond the supported range the zone's last rules apply anyway.
    const auto udate = static_cast<UDate>(std::clamp(date, -icu_conversions::kMaxDate, icu_conversions::kMaxDate));
    std::unique_ptr<icu::TimeZone> zone(_data->zone->clone());
    int32_t rawOffset = 0;
    int32_t dstOffset = 0;
    UErrorCode status = U_ZERO_ERROR;
    // False marks the date as UTC, not local time. Both offsets are in milliseconds: 3600000 +
    // 3600000 for Berlin in summer gives 7200 seconds.
    zone->getOffset(udate, false, rawOffset, dstOffset, status);
    if (U_FAILURE(status)) {
        return 0;
    }
    return (rawOffset + dstOffset) / kMillisecondsPerSecond;
}

} // namespace platform
