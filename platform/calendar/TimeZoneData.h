#pragma once

#include "platform/calendar/TimeZone.h"

#include <unicode/timezone.h>

namespace platform {

// The ICU zone behind a TimeZone; never used in place, only cloned.
struct TimeZone::Data {
    Data(std::shared_ptr<const icu::TimeZone> zone, QString identifier)
        : zone(std::move(zone))
        , identifier(std::move(identifier))
    {
    }

    std::shared_ptr<const icu::TimeZone> zone;
    QString identifier;
};

} // namespace platform
