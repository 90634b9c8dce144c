/*
 * Maps one settings suite to a ContactsSettings value and writes the access status back. current()
 * opens the suite and leaves the work to read(), which accepts defaults opened by its caller; no
 * copy is kept between calls.
 */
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
    // An absent text and an unknown one part ways here: the first leaves the question open, the
    // second refuses.
    settings.authorization = authorizationStatusFromText(defaults.stringForKey(kAuthorizationKey));
    return settings;
}

bool ContactsSettings::storeAuthorization(AuthorizationStatus status)
{
    UserDefaults defaults(kSuiteName);
    // NotDetermined has no text, so for it setString() receives an empty optional.
    return defaults.setString(authorizationStatusText(status), kAuthorizationKey);
}

} // namespace platform::contacts
