#pragma once

#include "platform/location/AuthorizationStatus.h"

namespace platform::location {

// What the system last answered about location access, kept in the user's
// settings (the suite "location", key "LocationAuthorization": "authorized",
// "denied" or "restricted"; not determined when unset; any other text reads
// as denied, so that a damaged setting never grants access). Any thread.
class LocationSettings {
public:
    LocationSettings() = delete;

    static AuthorizationStatus authorizationStatus();
    // Returns whether the status reached the settings file.
    static bool storeAuthorizationStatus(AuthorizationStatus status);

    // Opens the desktop's location privacy settings (GNOME's "Location
    // Services" panel) where the desktop has them; returns whether it did.
    static bool openSystemLocationSettings();
};

} // namespace platform::location
