#pragma once

#include "platform/location/AuthorizationStatus.h"
#include "platform/location/Location.h"

#include <QString>

#include <vector>

namespace platform::location {

class LocationManager;

// What a location manager tells its owner, on the main thread. Optional
// methods do nothing unless overridden.
class LocationManagerDelegate {
public:
    virtual ~LocationManagerDelegate() = default;

    // New fixes, the latest last.
    virtual void didUpdateLocations(LocationManager& manager, const std::vector<Location>& locations);
    // The source failed; the last fix stays.
    virtual void didFailWithError(LocationManager& manager, const QString& error);
    // The status changed (for any manager of the process).
    virtual void didChangeAuthorizationStatus(LocationManager& manager, AuthorizationStatus status);
};

} // namespace platform::location
