/*
 * Checks how contacts are read from a folder of vCard files and how the stored authorization
 * decides whether they may be read at all. The status and the folder are kept in settings outside
 * the ContactStore objects, so they carry over from one store, and one test, to the next. The
 * fixture therefore stores Authorized before each test and NotDetermined after it, and a test that
 * needs another status stores it first. Stores are built afresh for each call, and requestAccess()
 * turns their asynchronous answer into a plain value.
 */
#include "platform/contacts/ContactStore.h"

#include "platform/contacts/ContactsSettings.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/defaults/UserDefaults.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <future>
#include <thread>

using platform::contacts::AuthorizationStatus;
using platform::contacts::Contact;
using platform::contacts::ContactsError;
using platform::contacts::ContactsSettings;
using platform::contacts::ContactStore;

namespace {

const QString kAddressBook = QStringLiteral(TARN_CONTACTS_FIXTURES "/addressbook");

class ContactStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ContactsSettings::storeAuthorization(AuthorizationStatus::Authorized)); }
    // Runs after a failed test as well, so a refusal or a damaged setting stored by one test does
    // not reach the next.
    void TearDown() override { ContactsSettings::storeAuthorization(AuthorizationStatus::NotDetermined); }
};

// Keeps the order of the contacts, so comparing the result checks the sorting as well as the
// content.
QStringList identifiers(const std::vector<Contact>& contacts)
{
    QStringList result;
    for (const Contact& contact : contacts) {
        result.append(contact.identifier);
    }
    return result;
}

// The answer to an access request, with the thread it arrived on, so that a test can tell whether
// the block ran on the caller's thread.
struct AccessAnswer {
    bool granted;
    std::optional<ContactsError> error;
    std::thread::id thread;
};

// Blocks until the answer comes. An answer queued for the calling thread would therefore never
// arrive, and a block called twice would throw in set_value.
AccessAnswer requestAccess()
{
    std::promise<AccessAnswer> answer;
    // The store is a temporary that is gone when this statement ends, so the answer must not
    // depend on it. The promise outlives the call because the function waits for the future before
    // it returns.
    ContactStore(kAddressBook).requestAccess([&answer](bool granted, std::optional<ContactsError> error) {
        answer.set_value({granted, std::move(error), std::this_thread::get_id()});
    });
    return answer.get_future().get();
}

TEST_F(ContactStoreTest, ReadsTheCardFilesOfTheFolderAndItsCollectionsInNameOrder)
{
    // The capture has to exist before the folder is read, or the message about the damaged card
    // would be missed.
    const platform::Log::Capture log;
    std::optional<ContactsError> error;
    const auto contacts = ContactStore(kAddressBook).contacts(&error);

    // Hidden files and files that are not .vcf are passed over; the broken
    // file's unended card is dropped and logged.
    EXPECT_FALSE(error);
    // The last identifier has the form given to a card without a UID: its file name and its place
    // in the file, counted from 1.
    EXPECT_EQ(identifiers(contacts), QStringList({"anna-berg", "dora-holm", "johanna-bergman", "bjorn.vcf#1"}));
    EXPECT_TRUE(log.contains("Contacts: skipped 1 damaged cards of " + kAddressBook + "/broken.vcf"));

    const Contact& anna = contacts[0];
    EXPECT_EQ(anna.givenName, "Anna");
    EXPECT_EQ(anna.familyName, "Berg");
    EXPECT_EQ(anna.emailAddresses, QStringList{"anna@example.org"});
    EXPECT_EQ(anna.phoneNumbers, QStringList{"+46 70 111 22 33"});
    EXPECT_FALSE(anna.imageData.isEmpty());
    EXPECT_TRUE(contacts[2].imageData.isEmpty()) << "its photo data is cut short";
    const Contact& bjorn = contacts[3];
    EXPECT_EQ(bjorn.familyName, QString::fromUtf8("Åberg, Lund"));
    EXPECT_EQ(bjorn.namePrefix, "Dr.");
    EXPECT_EQ(bjorn.phoneNumbers, QStringList{"+46-8-123-45"});
}

TEST_F(ContactStoreTest, ReadsNothingWithoutAuthorization)
{
    // An undecided status refuses just as Denied does, with the same code: reading does not ask
    // for access by itself. Restricted has a code of its own.
    const std::pair<AuthorizationStatus, ContactsError::Code> cases[] = {
        {AuthorizationStatus::NotDetermined, ContactsError::Code::AuthorizationDenied},
        {AuthorizationStatus::Denied, ContactsError::Code::AuthorizationDenied},
        {AuthorizationStatus::Restricted, ContactsError::Code::AuthorizationRestricted},
    };
    for (const auto& [status, code] : cases) {
        SCOPED_TRACE(static_cast<int>(status));
        ASSERT_TRUE(ContactsSettings::storeAuthorization(status));
        // Declared inside the loop, so an error left by one case cannot satisfy the next.
        std::optional<ContactsError> error;
        EXPECT_TRUE(ContactStore(kAddressBook).contacts(&error).empty());
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, code);
    }
}

TEST_F(ContactStoreTest, AMissingFolderHoldsNoContactsAndATooLargeFileIsSkipped)
{
    std::optional<ContactsError> error;
    EXPECT_TRUE(ContactStore(kAddressBook + "/missing").contacts(&error).empty());
    EXPECT_FALSE(error);

    QTemporaryDir folder;
    QFile large(folder.filePath("large.vcf"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    large.write("BEGIN:VCARD\r\nN:Berg;Anna\r\nNOTE:");
    // The card is complete and well formed, so its 9 MiB note is the one reason to skip it. Its
    // small neighbour, copied in below, must still be read.
    large.write(QByteArray(9 * 1024 * 1024, 'x'));
    large.write("\r\nEND:VCARD\r\n");
    large.close();
    QFile::copy(kAddressBook + "/dora-holm.vcf", folder.filePath("dora-holm.vcf"));
    const platform::Log::Capture log;
    EXPECT_EQ(identifiers(ContactStore(folder.path()).contacts()), QStringList{"dora-holm"});
    // One message, for the large file; reading the good one logs nothing.
    EXPECT_EQ(log.messages().size(), 1);
}

TEST_F(ContactStoreTest, TheSettingsNameTheFolderAndADamagedAuthorizationReadsAsDenied)
{
    platform::UserDefaults defaults(QStringLiteral("contacts"));
    // Holds just while no folder is set, which is why the test removes ContactsFolder at its end.
    // The checks in between are not fatal, so that removal is reached even when one of them fails.
    EXPECT_TRUE(ContactStore().folder().endsWith("/contacts"));
    defaults.setString(kAddressBook, QStringLiteral("ContactsFolder"));
    EXPECT_EQ(ContactStore().folder(), kAddressBook);
    // Text that is no status must close access. Read as NotDetermined, it could be turned into a
    // grant by the next request.
    defaults.setString(QStringLiteral("yes please"), QStringLiteral("ContactsAuthorization"));
    EXPECT_EQ(ContactStore::authorizationStatus(), AuthorizationStatus::Denied);
    defaults.remove(QStringLiteral("ContactsFolder"));
}

TEST_F(ContactStoreTest, RequestingAccessGrantsAnUndecidedStatusAndNeverADecidedOne)
{
    // SetUp has stored Authorized, which would be granted without any decision being made.
    ContactsSettings::storeAuthorization(AuthorizationStatus::NotDetermined);
    const auto granted = requestAccess();
    EXPECT_TRUE(granted.granted);
    EXPECT_FALSE(granted.error);
    EXPECT_NE(granted.thread, std::this_thread::get_id());
    EXPECT_EQ(ContactStore::authorizationStatus(), AuthorizationStatus::Authorized);
    // Asking again once access is granted gives the same answer.
    EXPECT_TRUE(requestAccess().granted);

    const std::pair<AuthorizationStatus, ContactsError::Code> refusals[] = {
        {AuthorizationStatus::Denied, ContactsError::Code::AuthorizationDenied},
        {AuthorizationStatus::Restricted, ContactsError::Code::AuthorizationRestricted},
    };
    for (const auto& [status, code] : refusals) {
        ContactsSettings::storeAuthorization(status);
        const auto refused = requestAccess();
        EXPECT_FALSE(refused.granted);
        ASSERT_TRUE(refused.error);
        EXPECT_EQ(refused.error->code, code);
        // The request must leave the stored status alone, so a refusal cannot be worn down by
        // asking again.
        EXPECT_EQ(ContactStore::authorizationStatus(), status);
    }
}

} // namespace
