/*
 * Reads the address book through a ContactStore, keeps the contacts that can be reached by e-mail
 * or phone, and searches them by name. A fetch hands out the cached contacts first, then reads the
 * book in a detached task, replaces the cache and delivers again on the main thread. Store, cache
 * and lock live in one shared State that the task holds too, so a read can finish after the
 * manager has gone. Searches see the cache alone, so they find nothing until a fetch has filled
 * it.
 */
#include "sharing/KTContactsManager.h"

#include "model/KTDispatch.h"
#include "platform/core/Dispatch.h"
#include "toolkit/KTHelpers.h"

#include <algorithm>

using platform::contacts::AuthorizationStatus;
using platform::contacts::Contact;
using platform::contacts::ContactStore;

namespace {

bool hasEmailOrPhone(const Contact& contact)
{
    return !contact.phoneNumbers.isEmpty() || !contact.emailAddresses.isEmpty();
}

} // namespace

KTContactsManager& KTContactsManager::sharedInstance()
{
    static KTContactsManager manager;
    return manager;
}

KTContactsManager::KTContactsManager()
    : KTContactsManager(std::make_unique<ContactStore>())
{
}

KTContactsManager::KTContactsManager(std::unique_ptr<ContactStore> contactsStore)
    : _state(std::make_shared<State>())
{
    _state->contactsStore = std::move(contactsStore);
}

bool KTContactsManager::hasContactsAccess()
{
    if (!KTHelpers::canSupportContactsRequest()) {
        return false;
    }
    const auto status = ContactStore::authorizationStatus();
    // An undecided status passes as well, so a caller that needs access already granted must also
    // check shouldAskForContactsAccess(), as the sharing screen does.
    return status != AuthorizationStatus::Restricted && status != AuthorizationStatus::Denied;
}

bool KTContactsManager::shouldAskForContactsAccess()
{
    return KTHelpers::canSupportContactsRequest() &&
           ContactStore::authorizationStatus() == AuthorizationStatus::NotDetermined;
}

void KTContactsManager::requestAccess(ContactStore::AccessCompletion completion)
{
    _state->contactsStore->requestAccess(std::move(completion));
}

void KTContactsManager::fetchAllContactsWithEmailsOrPhoneNumbers(KTContactsCompletion completion)
{
    // The cache is copied under the lock but delivered without it, so the completion may call back
    // into the manager without a deadlock.
    if (const KTContacts cached = contactsWithEmailOrPhone(); !cached.empty()) {
        completion(cached);
    }
    platform::dispatch::detached([state = _state, completion = std::move(completion)] {
        KTContacts taken;
        for (auto& contact : state->contactsStore->contacts()) {
            if (hasEmailOrPhone(contact)) {
                taken.push_back(std::move(contact));
            }
        }
        {
            // The lock covers the replacement and not the slow read above, so searches go on with
            // the old contacts meanwhile.
            const std::lock_guard lock(state->mutex);
            state->contactsWithEmailOrPhone = taken;
        }
        KTRunOnMainThread([completion, taken = std::move(taken)] { completion(taken); });
    });
}

KTContactsManager::KTContacts KTContactsManager::filterContacts(const KTContacts&, const QString& givenName,
                                                                const QString& familyName) const
{
    // Every name contains the empty text, so an empty name would match the
    // whole address book.
    if (givenName.isEmpty() || familyName.isEmpty()) {
        return {};
    }
    const std::lock_guard lock(_state->mutex);
    KTContacts matches;
    std::copy_if(_state->contactsWithEmailOrPhone.cbegin(), _state->contactsWithEmailOrPhone.cend(),
                 std::back_inserter(matches), [&](const Contact& contact) {
                     // Both names match as parts of a name: "ann" and "lee" also find Joanna
                     // Leeson.
                     return contact.givenName.contains(givenName, Qt::CaseInsensitive) &&
                            contact.familyName.contains(familyName, Qt::CaseInsensitive);
                 });
    return matches;
}

KTContactsManager::KTContacts KTContactsManager::contactsWithEmailOrPhone() const
{
    const std::lock_guard lock(_state->mutex);
    return _state->contactsWithEmailOrPhone;
}
