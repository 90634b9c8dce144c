#pragma once

#include "platform/contacts/AuthorizationStatus.h"

#include <QString>

namespace platform {
class UserDefaults;
}

namespace platform::contacts {

// Where the address book lives and whether the program may read it, from
// the user's settings (the suite "contacts"). The address book is a vCard
// folder (vdir) as khard and vdirsyncer keep it.
struct ContactsSettings {
    // "ContactsFolder"; "<XDG data>/contacts" when unset.
    QString folder;
    // "ContactsAuthorization": "authorized", "denied" or "restricted";
    // not determined when unset. Any other text reads as denied, so that a
    // damaged setting never grants access.
    AuthorizationStatus authorization = AuthorizationStatus::NotDetermined;

    static ContactsSettings current();
    static ContactsSettings read(const UserDefaults& defaults);

    // Writes the status; returns whether it reached the settings file.
    static bool storeAuthorization(AuthorizationStatus status);
};

} // namespace platform::contacts
