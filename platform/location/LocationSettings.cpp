/*
 * Keeps the access status as text in the user defaults and opens the desktop's location panel.
 * Nothing is cached here: reading and writing each make their own UserDefaults on the same suite
 * and key.
 */
#include "platform/location/LocationSettings.h"

#include "platform/defaults/UserDefaults.h"
#include "platform/workspace/Workspace.h"

#include <QStandardPaths>

namespace platform::location {

namespace {

const auto kSuiteName = QStringLiteral("location");
const auto kAuthorizationKey = QStringLiteral("LocationAuthorization");
const auto kSettingsProgram = QStringLiteral("gnome-control-center");
const auto kSettingsPanel = QStringLiteral("location");

} // namespace

AuthorizationStatus LocationSettings::authorizationStatus()
{
    return authorizationStatusFromText(UserDefaults(kSuiteName).stringForKey(kAuthorizationKey));
}

bool LocationSettings::storeAuthorizationStatus(AuthorizationStatus status)
{
    return UserDefaults(kSuiteName).setString(authorizationStatusText(status), kAuthorizationKey);
}

bool LocationSettings::openSystemLocationSettings()
{
    const QString program = QStandardPaths::findExecutable(kSettingsProgram);
    // Without the program on the path nothing is launched and the answer is false.
    return !program.isEmpty() && Workspace::launchApplication(program, {kSettingsPanel});
}

} // namespace platform::location
