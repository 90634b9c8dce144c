/*
 * Turns a folder of card files into a list of contacts, subject to an access status kept in the
 * settings. A store takes its folder once, when constructed, but asks ContactsSettings for the
 * status again on each request. requestAccess() settles that status on a detached task and reports
 * through its completion; contacts() checks it before touching the disk. Reading then lists card
 * files, passes the bytes of one file at a time to VCardReader and gathers the complete cards in
 * one vector. Trouble with a single file goes to the log, while trouble with access or the main
 * folder goes to the caller.
 */
#include "platform/contacts/ContactStore.h"

#include "platform/contacts/ContactsSettings.h"
#include "platform/contacts/VCardReader.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform::contacts {

namespace {

// A card with a large photo is well under a megabyte; anything far beyond
// is not an address-book entry and is not read into memory.
constexpr qint64 kMaximumFileSize = 8 * 1024 * 1024;
constexpr QLatin1StringView kCardSuffix("vcf");
const auto kUnreadableFileMessage = QStringLiteral("Contacts: cannot read %@");
const auto kLargeFileMessage = QStringLiteral("Contacts: skipped %@, larger than %ld bytes");
const auto kDamagedFileMessage = QStringLiteral("Contacts: skipped %d damaged cards of %@");
const auto kUnreadableFolderMessage = QStringLiteral("The contacts folder cannot be read: %@");
const auto kNotAuthorizedMessage = QStringLiteral("Access to contacts was not granted");
const auto kDeniedMessage = QStringLiteral("Access to contacts was denied in the settings");
const auto kRestrictedMessage = QStringLiteral("Access to contacts is restricted in the settings");
const auto kNotStoredMessage = QStringLiteral("The access to contacts could not be stored in the settings");

// suffix() is the text after the last dot, so "a.b.VCF" qualifies. Without QDir::Hidden in the
// filter, hidden files stay out of the listing.
QFileInfoList cardFiles(const QDir& folder)
{
    QFileInfoList files;
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name)) {
        if (file.suffix().compare(kCardSuffix, Qt::CaseInsensitive) == 0) {
            files.append(file);
        }
    }
    return files;
}

// Appends to the vector and returns nothing: a file that fails is logged and adds no contacts, so
// the caller's loop goes on with the next one.
void readFile(const QFileInfo& file, std::vector<Contact>& contacts)
{
    // The listed size lets a huge file be refused before it is opened.
    if (file.size() > kMaximumFileSize) {
        Log::write(kLargeFileMessage, file.filePath(), kMaximumFileSize);
        return;
    }
    QFile input(file.filePath());
    if (!input.open(QIODevice::ReadOnly)) {
        Log::write(kUnreadableFileMessage, file.filePath());
        return;
    }
    // The size is read again: the file may have grown since it was listed.
    const QByteArray data = input.read(kMaximumFileSize + 1);
    // Asking for one byte past the limit tells a full file from an oversized one: 8388608 bytes
    // pass, 8388609 do not. Parsing the cut data instead would lose the cards after the cut.
    if (data.size() > kMaximumFileSize) {
        Log::write(kLargeFileMessage, file.filePath(), kMaximumFileSize);
        return;
    }
    auto result = VCardReader::read(data, file.fileName());
    if (result.damagedCards > 0) {
        Log::write(kDamagedFileMessage, result.damagedCards, file.filePath());
    }
    std::move(result.contacts.begin(), result.contacts.end(), std::back_inserter(contacts));
}

// Callers that passed no place for the error are served too. It is written on failure alone; a
// successful read leaves the caller's value as it was.
void setError(std::optional<ContactsError>* error, ContactsError::Code code, const QString& description)
{
    if (error) {
        *error = ContactsError{code, description};
    }
}

} // namespace

ContactStore::ContactStore()
    : ContactStore(ContactsSettings::current().folder)
{
}

ContactStore::ContactStore(QString folder)
    : _folder(std::move(folder))
{
}

AuthorizationStatus ContactStore::authorizationStatus()
{
    return ContactsSettings::current().authorization;
}

void ContactStore::requestAccess(AccessCompletion completion) const
{
    // The task captures the completion and not the store, so the store may be destroyed before the
    // task runs.
    dispatch::detached([completion = std::move(completion)] {
        switch (authorizationStatus()) {
        case AuthorizationStatus::Authorized:
            completion(true, std::nullopt);
            return;
        case AuthorizationStatus::NotDetermined:
            // The grant is reported after it has been stored; if storing fails the answer is
            // false, since contacts() would read the old status and refuse.
            if (ContactsSettings::storeAuthorization(AuthorizationStatus::Authorized)) {
                completion(true, std::nullopt);
            } else {
                completion(false, ContactsError{ContactsError::Code::AuthorizationNotStored, kNotStoredMessage});
            }
            return;
        case AuthorizationStatus::Denied:
            completion(false, ContactsError{ContactsError::Code::AuthorizationDenied, kDeniedMessage});
            return;
        case AuthorizationStatus::Restricted:
            completion(false, ContactsError{ContactsError::Code::AuthorizationRestricted, kRestrictedMessage});
            return;
        }
    });
}

std::vector<Contact> ContactStore::contacts(std::optional<ContactsError>* error) const
{
    switch (authorizationStatus()) {
    case AuthorizationStatus::Authorized:
        break;
    case AuthorizationStatus::Restricted:
        setError(error, ContactsError::Code::AuthorizationRestricted, kRestrictedMessage);
        return {};
    case AuthorizationStatus::Denied:
        setError(error, ContactsError::Code::AuthorizationDenied, kDeniedMessage);
        return {};
    // Shares its code with a denial and differs in the text; authorizationStatus() tells the two
    // apart.
    case AuthorizationStatus::NotDetermined:
        setError(error, ContactsError::Code::AuthorizationDenied, kNotAuthorizedMessage);
        return {};
    }
    const QDir folder(_folder);
    // Must come before the readability test, because a missing folder is not readable either and
    // would be reported as an error.
    if (!folder.exists()) {
        return {};
    }
    if (!QFileInfo(_folder).isReadable()) {
        setError(error, ContactsError::Code::FolderUnreadable, formatText(kUnreadableFolderMessage, _folder));
        return {};
    }
    std::vector<Contact> contacts;
    for (const QFileInfo& file : cardFiles(folder)) {
        readFile(file, contacts);
    }
    // Without NoDotAndDotDot, "." would read the main folder's cards a second time and ".." would
    // read its parent's.
    for (const QString& collection : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        for (const QFileInfo& file : cardFiles(QDir(folder.filePath(collection)))) {
            readFile(file, contacts);
        }
    }
    return contacts;
}

} // namespace platform::contacts
