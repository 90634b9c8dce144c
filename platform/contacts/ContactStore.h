#pragma once

#include "platform/contacts/AuthorizationStatus.h"
#include "platform/contacts/Contact.h"
#include "platform/contacts/ContactsError.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace platform::contacts {

// The user's address book: the .vcf files of a vCard folder and of its
// immediate subfolders (one per collection, as vdirsyncer lays them out).
// Hidden entries and other files are passed over. A file that cannot be
// read or is too large is logged and passed over; one with damaged cards is
// logged and its complete cards are read. Every member may be called from
// any thread.
class ContactStore {
public:
    using AccessCompletion = std::function<void(bool granted, std::optional<ContactsError> error)>;

    // The folder of the settings.
    ContactStore();
    explicit ContactStore(QString folder);

    const QString& folder() const { return _folder; }

    // The status of the settings, read afresh on every call.
    static AuthorizationStatus authorizationStatus();

    // Asks for access. There is no system prompt on this desktop: the
    // program's own prompt is the user's answer, so a status not determined
    // becomes authorized (and is stored). Denied and restricted stay and
    // answer NO with their error. The completion runs once, on a thread of
    // the store's own, never before this call returns.
    void requestAccess(AccessCompletion completion) const;

    // Every contact of the folder, in file-name order and then file order.
    // Without authorization, nothing, with an error. A missing folder holds
    // no contacts; an unreadable one gives the error with nothing read.
    std::vector<Contact> contacts(std::optional<ContactsError>* error = nullptr) const;

private:
    QString _folder;
};

} // namespace platform::contacts
