#include "platform/location/LocationSettings.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/workspace/Workspace.h"

#include <QStandardPaths>

namespace platform::location {

namespace {

const auto kSuiteName = QStringLiteral("location");
const auto kAuthorizationKey = QStringLiteral("LocationAuthorization");
const auto kAuthorized = QStringLiteral("authorized");
const auto kDenied = QStringLiteral("denied");
const auto kRestricted = QStringLiteral("restricted");
const auto kSettingsProgram = QStringLiteral("gnome-control-center");
const auto kSettingsPanel = QStringLiteral("location");

} // namespace

AuthorizationStatus LocationSettings::authorizationStatus()
{
    const std::optional<QString> text = UserDefaults(kSuiteName).stringForKey(kAuthorizationKey);
    if (!text) {
        return AuthorizationStatus::NotDetermined;
    }
    if (*text == kAuthorized) {
        return AuthorizationStatus::Authorized;
    }
    if (*text == kRestricted) {
        return AuthorizationStatus::Restricted;
    }
    return AuthorizationStatus::Denied;
}

bool LocationSettings::storeAuthorizationStatus(AuthorizationStatus status)
{
    UserDefaults defaults(kSuiteName);
    switch (status) {
    case AuthorizationStatus::NotDetermined:
        return defaults.remove(kAuthorizationKey);
    case AuthorizationStatus::Restricted:
        return defaults.setString(kRestricted, kAuthorizationKey);
    case AuthorizationStatus::Denied:
        return defaults.setString(kDenied, kAuthorizationKey);
    case AuthorizationStatus::Authorized:
        return defaults.setString(kAuthorized, kAuthorizationKey);
    }
    return false;
}

bool LocationSettings::openSystemLocationSettings()
{
    const QString program = QStandardPaths::findExecutable(kSettingsProgram);
    return !program.isEmpty() && Workspace::launchApplication(program, {kSettingsPanel});
}

} // namespace platform::location
