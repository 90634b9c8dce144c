/*
 * Registers and removes push subscriptions in the private and the shared cloud database. Both
 * kinds of registration go through one save step, which picks the database and the subscription by
 * scope. If the server refuses a save as a duplicate, a recovery step lists what the server holds
 * and either takes over a single subscription or deletes several and saves once more with recovery
 * switched off. The callbacks of this chain hold the manager weakly, so it ends without a report
 * once the manager is gone.
 */
#include "sync/KTCloudKitSubscriptionManager.h"

#include "sync/KTCloudKitRecord.h"

#include "model/KTReminderKeys.h"

#include "platform/cloud/CloudErrorCode.h"
#include "platform/cloud/Query.h"

#include <atomic>
#include <vector>

using platform::cloud::CloudError;
using platform::cloud::CloudErrorCode;
using platform::cloud::DatabaseScope;
using platform::cloud::Subscription;

namespace {

const auto kSharedSubscriptionID = QStringLiteral("shared-changes");
const auto kDuplicateText = QStringLiteral("subscription is duplicate");

bool isDuplicate(const std::optional<CloudError>& error)
{
    // The error code also covers other refusals, so the text has to match too. The match is
    // case-sensitive, and a rejection worded differently is not treated as a duplicate.
    return error && error->code() == CloudErrorCode::ServerRejectedRequest &&
           error->description().contains(kDuplicateText);
}

} // namespace

const QString& KTCloudKitSubscriptionManager::sharedSubscriptionID()
{
    return kSharedSubscriptionID;
}

std::shared_ptr<KTCloudKitSubscriptionManager>
KTCloudKitSubscriptionManager::make(std::shared_ptr<platform::cloud::Container> container)
{
    // The constructor is private, so make_shared could not call it. The object must be owned by a
    // shared_ptr, because the requests use weak_from_this to outlive it without harm.
    return std::shared_ptr<KTCloudKitSubscriptionManager>(new KTCloudKitSubscriptionManager(std::move(container)));
}

KTCloudKitSubscriptionManager::KTCloudKitSubscriptionManager(std::shared_ptr<platform::cloud::Container> container)
    : _container(std::move(container))
{
}

platform::cloud::Database& KTCloudKitSubscriptionManager::_database(DatabaseScope scope) const
{
    return scope == DatabaseScope::Shared ? *_container->sharedCloudDatabase() : *_container->privateCloudDatabase();
}

Subscription KTCloudKitSubscriptionManager::_subscriptionFor(DatabaseScope scope)
{
    if (scope == DatabaseScope::Shared) {
        // This subscription has a fixed identifier, while the query subscription below is given
        // none, so its identifier is learned from what the server returns.
        Subscription subscription = Subscription::database(kSharedSubscriptionID);
        subscription.shouldSendContentAvailable = true;
        return subscription;
    }
    // The predicate matches every record of the type, and the three options together cover its
    // creation, update and deletion, so no change to a reminder goes unannounced by choice of
    // filter.
    Subscription subscription = Subscription::query(
        KTCloudKitRecord::recordType(), platform::cloud::Query::truePredicate(),
        Subscription::FiresOnRecordCreation | Subscription::FiresOnRecordUpdate | Subscription::FiresOnRecordDeletion);
    // Only these two fields are asked for in the push, enough to tell which reminder changed and
    // when.
    subscription.desiredKeys = {KTReminderKey::reminderID, KTReminderKey::modified_date};
    subscription.shouldSendContentAvailable = true;
    return subscription;
}

void KTCloudKitSubscriptionManager::createSubscriptionForRemindersWithSuccess(SubscriptionSuccess success)
{
    _save(DatabaseScope::Private, std::move(success), true);
}

void KTCloudKitSubscriptionManager::createSubscriptionForSharesWithSuccess(SubscriptionSuccess success)
{
    _save(DatabaseScope::Shared, std::move(success), true);
}

// An example of the longest path: a save with mayRecover true is refused as a duplicate, the
// server lists A and B, both are deleted, and a second save with mayRecover false returns C, which
// success receives.
void KTCloudKitSubscriptionManager::_save(DatabaseScope scope, SubscriptionSuccess success, bool mayRecover)
{
    _database(scope).saveSubscription(_subscriptionFor(scope), [weak = weak_from_this(), scope, success,
                                                                mayRecover](const std::optional<Subscription>& saved,
                                                                            const std::optional<CloudError>& error) {
        auto self = weak.lock();
        if (!self) {
            return;
        }
        if (!error) {
            if (success) {
                // The save can succeed without handing back a subscription; success then still
                // runs, with no identifier.
                success(saved ? std::optional<QString>(saved->subscriptionID) : std::nullopt);
            }
            return;
        }
        // A registration after a recovery that is still refused stops
        // here: recovering again could go round for ever.
        if (isDuplicate(error) && mayRecover) {
            self->_fetchAndSaveExistingSubcriptionWithDB(scope, success);
        }
    });
}

void KTCloudKitSubscriptionManager::_fetchAndSaveExistingSubcriptionWithDB(DatabaseScope scope,
                                                                           SubscriptionSuccess success)
{
    _database(scope).fetchAllSubscriptions(
        [weak = weak_from_this(), scope, success](const std::vector<Subscription>& subscriptions,
                                                  const std::optional<CloudError>&) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (subscriptions.size() < 2) {
                if (success) {
                    // A single subscription is taken over by its identifier with no further save.
                    // With an empty list success runs without an identifier.
                    success(subscriptions.empty() ? std::nullopt
                                                  : std::optional<QString>(subscriptions.front().subscriptionID));
                }
                return;
            }
            // Several: all go, and one new one is registered once the server has
            // answered every deletion, so it is not refused as a duplicate again.
            auto pending = std::make_shared<std::atomic<std::size_t>>(subscriptions.size());
            // The counter already holds the full number before the first deletion is sent, so an
            // early answer cannot bring it to zero too soon. It is shared because the answers come
            // after this callback has returned, and atomic because they may come at the same time.
            for (const Subscription& subscription : subscriptions) {
                self->_database(scope).deleteSubscriptionWithID(
                    subscription.subscriptionID,
                    [weak, scope, success, pending](const std::optional<QString>&, const std::optional<CloudError>&) {
                        // fetch_sub returns the value before the subtraction. With three deletions
                        // the answers see 3, 2 and 1, and only the one that sees 1 goes on to
                        // save. Failed deletions are counted as well, otherwise one error would
                        // keep the save from ever starting.
                        if (pending->fetch_sub(1) > 1) {
                            return;
                        }
                        if (auto again = weak.lock()) {
                            again->_save(scope, success, false);
                        }
                    });
            }
        });
}

void KTCloudKitSubscriptionManager::removeSubscriptionWithID(const std::optional<QString>& subscriptionID,
                                                             RemovalSuccess success)
{
    _removeSubscriptionWithDB(DatabaseScope::Private, subscriptionID, std::move(success));
}

void KTCloudKitSubscriptionManager::removeShareSubscriptionWithID(const std::optional<QString>& subscriptionID,
                                                                  RemovalSuccess success)
{
    _removeSubscriptionWithDB(DatabaseScope::Shared, subscriptionID, std::move(success));
}

void KTCloudKitSubscriptionManager::_removeSubscriptionWithDB(DatabaseScope scope,
                                                              const std::optional<QString>& subscriptionID,
                                                              RemovalSuccess success)
{
    if (!subscriptionID) {
        return;
    }
    _database(scope).deleteSubscriptionWithID(
        *subscriptionID, [success](const std::optional<QString>&, const std::optional<CloudError>& error) {
            // One the server no longer has is as removed as can be; otherwise
            // its identifier would stay stored and be deleted again for ever.
            const bool removed = !error || error->code() == CloudErrorCode::UnknownItem;
            if (removed && success) {
                success();
            }
        });
}
