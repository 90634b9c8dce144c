/*
 * Turns the system's location authorization status into yes-or-no answers and holds the radius
 * limits. The status is read afresh on each call, so an answer can change between two calls.
 */
#include "location/KTLocationManager.h"

#include "platform/location/LocationManager.h"

namespace {

using platform::location::AuthorizationStatus;

constexpr std::uint64_t kMinimumActivationDistance = 150;
constexpr std::uint64_t kMaximumActivationDistance = 2000;

} // namespace

// Tests for the two refusals only, so an undetermined status passes here and in
// shouldAskForLocationAccess() alike.
bool KTLocationManager::hasLocationAccess()
{
    const AuthorizationStatus status = authorizationStatus();
    return status != AuthorizationStatus::Restricted && status != AuthorizationStatus::Denied;
}

bool KTLocationManager::shouldAskForLocationAccess()
{
    return authorizationStatus() == AuthorizationStatus::NotDetermined;
}

std::uint64_t KTLocationManager::minimumActivationDistanceInMeters()
{
    return kMinimumActivationDistance;
}

std::uint64_t KTLocationManager::maximumActivationDistanceInMeters()
{
    return kMaximumActivationDistance;
}

AuthorizationStatus KTLocationManager::authorizationStatus()
{
    return platform::location::LocationManager::authorizationStatus();
}
