#pragma once

#include "platform/contacts/Contact.h"
#include "platform/contacts/ContactStore.h"

#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The application's one reader of the user's contacts: access checks, the
// access request, and a cache of the contacts that have an e-mail address or
// a phone number, kept in memory for the life of the process.
class KTContactsManager {
public:
    using KTContacts = std::vector<platform::contacts::Contact>;
    using KTContactsCompletion = std::function<void(const KTContacts& contacts)>;

    // The process-wide manager, made on first use from any thread.
    static KTContactsManager& sharedInstance();

    // A manager on the address book of the settings, with an empty cache.
    KTContactsManager();
    // A manager on the given address book, with an empty cache.
    explicit KTContactsManager(std::unique_ptr<platform::contacts::ContactStore> contactsStore);

    // YES when contacts are supported and access is neither restricted nor
    // denied: granted, or never decided.
    static bool hasContactsAccess();
    // YES when contacts are supported and access was never decided.
    static bool shouldAskForContactsAccess();

    // Asks the address book for access; its answer reaches the completion
    // unchanged, on the address book's thread.
    void requestAccess(platform::contacts::ContactStore::AccessCompletion completion);

    // Delivers the cache at once, on the caller's thread, when it holds any
    // contact; then reads the address book off the main thread, replaces the
    // cache with what it read (also with nothing) and delivers that on the
    // main thread. The completion is called once or twice. Errors of the
    // read are not reported: what was read is delivered.
    void fetchAllContactsWithEmailsOrPhoneNumbers(KTContactsCompletion completion);

    // The contacts of the cache, in cache order, whose given name contains
    // the given name and whose family name contains the family name, in any
    // letter case. An empty name to match finds nothing. The contacts
    // argument is not consulted: the search runs over the cache. Any thread.
    KTContacts filterContacts(const KTContacts& contacts, const QString& givenName, const QString& familyName) const;

    // A copy of the cache as it stands. Any thread.
    KTContacts contactsWithEmailOrPhone() const;

private:
    // Shared with the reads still running, which may outlast the manager.
    struct State {
        std::unique_ptr<platform::contacts::ContactStore> contactsStore;
        mutable std::mutex mutex;
        KTContacts contactsWithEmailOrPhone;
    };

    std::shared_ptr<State> _state;
};
