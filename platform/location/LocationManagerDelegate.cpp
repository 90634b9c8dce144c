/*
 * Gives the optional callbacks empty bodies, so that a delegate overrides just the ones it wants
 * to hear.
 */
#include "platform/location/LocationManagerDelegate.h"

namespace platform::location {

void LocationManagerDelegate::didUpdateLocations(LocationManager&, const std::vector<Location>&) {}

void LocationManagerDelegate::didFailWithError(LocationManager&, const QString&) {}

void LocationManagerDelegate::didChangeAuthorizationStatus(LocationManager&, AuthorizationStatus) {}

} // namespace platform::location
