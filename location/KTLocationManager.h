#pragma once

#include "platform/location/AuthorizationStatus.h"

#include <cstdint>

// The location-access questions the picker and the editor ask, from what
// the system last answered (platform::location::LocationManager), and the
// limits of a place reminder's activation radius. Class operations only.
class KTLocationManager {
public:
    KTLocationManager() = delete;

    // NO when access is restricted or denied; YES otherwise, also while
    // the system has not been asked yet (ask shouldAskForLocationAccess first).
    static bool hasLocationAccess();
    // YES exactly while the system has not been asked yet.
    static bool shouldAskForLocationAccess();
    // The radius limits in metres: the picker's slider and the editor's
    // first radius of a place reminder.
    static std::uint64_t minimumActivationDistanceInMeters();
    static std::uint64_t maximumActivationDistanceInMeters();

    // The status the two questions read.
    static platform::location::AuthorizationStatus authorizationStatus();
};
