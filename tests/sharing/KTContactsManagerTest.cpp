/*
 * Checks a contact cache against a fixture address book on disk: what a fetch delivers and when,
 * how names are matched, and how the stored authorization status decides access. That status lies
 * outside the manager, so the fixture sets it to Authorized before each test and back to
 * NotDetermined afterwards. Deliveries arrive through the event loop; fetch() runs it until the
 * expected number has come and then a little longer, so that a surplus call shows up in the count.
 * Name matching reads the cache alone, so a test has to fetch before it can expect a match.
 */
#include "sharing/KTContactsManager.h"

#include "platform/contacts/ContactsSettings.h"
#include "platform/core/Dispatch.h"
#include "tests/support/EventLoop.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

using platform::contacts::AuthorizationStatus;
using platform::contacts::Contact;
using platform::contacts::ContactsSettings;
using platform::contacts::ContactStore;

namespace {

const QString kAddressBook = QStringLiteral(TARN_CONTACTS_FIXTURES "/addressbook");
const QString kCollection = QStringLiteral("work");
constexpr auto kSettleTime = std::chrono::milliseconds(200);

// Keeps the order of the contacts, so comparing the result with a list checks the order as well as
// the selection.
QStringList identifiers(const KTContactsManager::KTContacts& contacts)
{
    QStringList result;
    for (const Contact& contact : contacts) {
        result.append(contact.identifier);
    }
    return result;
}

// One completion call: what it received and whether it ran on the main thread.
struct Delivery {
    QStringList identifiers;
    bool onMainThread;
};

class KTContactsManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ContactsSettings::storeAuthorization(AuthorizationStatus::Authorized)); }
    void TearDown() override { ContactsSettings::storeAuthorization(AuthorizationStatus::NotDetermined); }

    // Fetches and waits for the delivery from the refresh, and a little
    // longer for any call that should not come.
    std::vector<Delivery> fetch(KTContactsManager& manager, std::size_t expectedCalls)
    {
        // Shared with the completion, so a call that comes after this function has returned still
        // writes to a living vector.
        auto deliveries = std::make_shared<std::vector<Delivery>>();
        manager.fetchAllContactsWithEmailsOrPhoneNumbers([deliveries](const KTContactsManager::KTContacts& contacts) {
            deliveries->push_back({identifiers(contacts), platform::dispatch::isMainThread()});
        });
        // Waits for at least the expected number, so a surplus call does not turn into a timeout;
        // the callers compare the exact count.
        EXPECT_TRUE(tests::runUntil([&] { return deliveries->size() >= expectedCalls; }));
        tests::runFor(kSettleTime);
        return *deliveries;
    }

    // A copy of the fixture address book that a test may change.
    QString copyOfAddressBook()
    {
        // QFile::copy does not create directories, so the collection's folder must exist before
        // its card is copied.
        QDir(_folder.path()).mkdir(kCollection);
        for (const char* name : {"anna-berg.vcf", "dora-holm.vcf", "johanna-bergman.vcf", "work/bjorn.vcf"}) {
            QFile::copy(kAddressBook + "/" + name, _folder.filePath(QString::fromUtf8(name)));
        }
        return _folder.path();
    }

    QTemporaryDir _folder;
};

const QStringList kReachable{"anna-berg", "johanna-bergman", "bjorn.vcf#1"};

TEST_F(KTContactsManagerTest, FirstFetchDeliversOnceOnTheMainThreadTheContactsWithEmailOrPhone)
{
    KTContactsManager manager(std::make_unique<ContactStore>(kAddressBook));
    const auto deliveries = fetch(manager, 1);

    // Dora Holm has neither an e-mail address nor a phone number.
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].identifiers, kReachable);
    EXPECT_TRUE(deliveries[0].onMainThread);
    EXPECT_EQ(identifiers(manager.contactsWithEmailOrPhone()), kReachable);
}

TEST_F(KTContactsManagerTest, LaterFetchDeliversTheCacheAtOnceThenTheRefreshedContacts)
{
    const QString folder = copyOfAddressBook();
    KTContactsManager manager(std::make_unique<ContactStore>(folder));
    fetch(manager, 1);
    // Removing a card on disk tells the two deliveries apart: the cache still lists three
    // contacts, the refresh two.
    QFile::remove(folder + "/anna-berg.vcf");

    // fetch() is not used here because it runs the event loop before it returns, and the first
    // delivery has to be seen before the loop runs.
    std::vector<Delivery> deliveries;
    manager.fetchAllContactsWithEmailsOrPhoneNumbers([&](const KTContactsManager::KTContacts& contacts) {
        deliveries.push_back({identifiers(contacts), platform::dispatch::isMainThread()});
    });
    ASSERT_EQ(deliveries.size(), 1u) << "the cache comes before the call returns";
    EXPECT_EQ(deliveries[0].identifiers, kReachable);

    ASSERT_TRUE(tests::runUntil([&] { return deliveries.size() == 2; }));
    tests::runFor(kSettleTime);
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[1].identifiers, QStringList({"johanna-bergman", "bjorn.vcf#1"}));
    EXPECT_TRUE(deliveries[1].onMainThread);
}

TEST_F(KTContactsManagerTest, WithoutAccessTheRefreshEmptiesTheCache)
{
    KTContactsManager manager(std::make_unique<ContactStore>(kAddressBook));
    fetch(manager, 1);
    // The cache is already filled, so the next fetch delivers the three old contacts first and an
    // empty list from the refresh.
    ContactsSettings::storeAuthorization(AuthorizationStatus::Denied);

    const auto deliveries = fetch(manager, 2);
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_EQ(deliveries[0].identifiers, kReachable);
    EXPECT_TRUE(deliveries[1].identifiers.isEmpty());
    EXPECT_TRUE(manager.filterContacts({}, "Anna", "Berg").empty());
}

TEST_F(KTContactsManagerTest, FiltersTheCacheByGivenAndFamilyNameInAnyCase)
{
    KTContactsManager manager(std::make_unique<ContactStore>(kAddressBook));
    EXPECT_TRUE(manager.filterContacts({}, "Anna", "Berg").empty()) << "nothing is cached before a fetch";
    fetch(manager, 1);

    struct Case {
        QString givenName;
        QString familyName;
        QStringList matches;
    };
    // Both names must match, each as a part of the contact's own: "Anna" is found in "Johanna" and
    // "Berg" in "Bergman", so the first case gives two contacts. Swapped names match nothing, and
    // an empty name matches nothing although every string contains it. Dora was not cached.
    const Case cases[] = {
        {"Anna", "Berg", {"anna-berg", "johanna-bergman"}},
        {"aNNA", "BERG", {"anna-berg", "johanna-bergman"}},
        {"Anna", "Bergman", {"johanna-bergman"}},
        {QString::fromUtf8("björn"), "lund", {"bjorn.vcf#1"}},
        {"Berg", "Anna", {}},
        {"Dora", "Holm", {}},
        {"", "Berg", {}},
        {"Anna", "", {}},
        {"", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.givenName + " " + c.familyName).toStdString());
        EXPECT_EQ(identifiers(manager.filterContacts({}, c.givenName, c.familyName)), c.matches);
    }
}

TEST_F(KTContactsManagerTest, AccessChecksFollowTheAuthorizationStatus)
{
    struct Case {
        AuthorizationStatus status;
        bool hasAccess;
        bool shouldAsk;
    };
    // An undecided status counts as access and as a reason to ask, so hasContactsAccess() alone
    // does not mean that the user has agreed.
    const Case cases[] = {
        {AuthorizationStatus::NotDetermined, true, true},
        {AuthorizationStatus::Restricted, false, false},
        {AuthorizationStatus::Denied, false, false},
        {AuthorizationStatus::Authorized, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.status));
        ASSERT_TRUE(ContactsSettings::storeAuthorization(c.status));
        EXPECT_EQ(KTContactsManager::hasContactsAccess(), c.hasAccess);
        EXPECT_EQ(KTContactsManager::shouldAskForContactsAccess(), c.shouldAsk);
    }
}

TEST_F(KTContactsManagerTest, RequestingAccessPassesTheAnswerOnAndThenTheFetchReads)
{
    ContactsSettings::storeAuthorization(AuthorizationStatus::NotDetermined);
    KTContactsManager manager(std::make_unique<ContactStore>(kAddressBook));
    std::atomic<int> answers = 0;
    std::atomic<bool> granted = false;
    // The answer is stored before the counter goes up, so a wait that sees the count of one also
    // sees the answer, on whatever thread it came.
    manager.requestAccess([&](bool answer, auto) {
        granted = answer;
        ++answers;
    });
    ASSERT_TRUE(tests::runUntil([&] { return answers == 1; }));
    EXPECT_TRUE(granted);
    EXPECT_FALSE(KTContactsManager::shouldAskForContactsAccess());
    EXPECT_EQ(fetch(manager, 1).at(0).identifiers, kReachable);
}

TEST_F(KTContactsManagerTest, MatchingWhileRefreshesReplaceTheCacheSeesAWholeCache)
{
    KTContactsManager manager(std::make_unique<ContactStore>(kAddressBook));
    fetch(manager, 1);
    std::atomic<bool> done = false;
    std::thread matcher([&] {
        // Two matches are required on each pass; fewer would mean that the matcher saw the cache
        // emptied or half filled during a refresh. A failed ASSERT here leaves the lambda and so
        // ends the thread, not the test function.
        while (!done) {
            const auto matches = manager.filterContacts({}, "Anna", "Berg");
            ASSERT_EQ(matches.size(), 2u);
        }
    });
    auto delivered = std::make_shared<std::atomic<int>>(0);
    constexpr int kRefreshes = 20;
    for (int i = 0; i < kRefreshes; ++i) {
        manager.fetchAllContactsWithEmailsOrPhoneNumbers([delivered](const auto&) { ++*delivered; });
    }
    // Each refresh delivers the cache at once and again when it has read.
    EXPECT_TRUE(tests::runUntil([&] { return *delivered == 2 * kRefreshes; }));
    // The thread must be stopped and joined before the manager it uses goes out of scope, so the
    // wait above is a non-fatal EXPECT that cannot return early.
    done = true;
    matcher.join();
}

} // namespace
