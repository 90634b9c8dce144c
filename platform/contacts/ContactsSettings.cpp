#include "platform/contacts/ContactsSettings.h"

#include "platform/defaults/UserDefaults.h"

#include <QDir>
#include <QStandardPaths>

namespace platform::contacts {

namespace {

const auto kSuiteName = QStringLiteral("contacts");
const auto kFolderKey = QStringLiteral("ContactsFolder");
const auto kAuthorizationKey = QStringLiteral("ContactsAuthorization");
const auto kDefaultFolder = QStringLiteral("contacts");
const auto kAuthorized = QStringLiteral("authorized");
const auto kDenied = QStringLiteral("denied");
const auto kRestricted = QStringLiteral("restricted");

AuthorizationStatus statusFromText(const std::optional<QString>& text)
{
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

std::optional<QString> textFromStatus(AuthorizationStatus status)
{
    switch (status) {
    case AuthorizationStatus::NotDetermined:
        return std::nullopt;
    case AuthorizationStatus::Restricted:
        return kRestricted;
    case AuthorizationStatus::Denied:
        return kDenied;
    case AuthorizationStatus::Authorized:
        return kAuthorized;
    }
    return kDenied;
}

} // namespace

ContactsSettings ContactsSettings::current()
{
    const UserDefaults defaults(kSuiteName);
    return read(defaults);
}

ContactsSettings ContactsSettings::read(const UserDefaults& defaults)
{
    ContactsSettings settings;
    settings.folder =
        defaults.stringForKey(kFolderKey)
            .value_or(
                QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(kDefaultFolder));
    settings.authorization = statusFromText(defaults.stringForKey(kAuthorizationKey));
    return settings;
}

bool ContactsSettings::storeAuthorization(AuthorizationStatus status)
{
    UserDefaults defaults(kSuiteName);
    return defaults.setString(textFromStatus(status), kAuthorizationKey);
}

} // namespace platform::contacts
