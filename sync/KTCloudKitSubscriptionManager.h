#pragma once

#include "platform/cloud/Container.h"
#include "platform/cloud/Database.h"
#include "platform/cloud/Subscription.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

// Registers and removes the two push subscriptions on the cloud: the query
// subscription of every "Reminder" record in the private database, and the
// database subscription "shared-changes" of the shared database. It only
// talks to the server; the sync manager keeps the identifiers. Callbacks run
// on the cloud layer's queue. Errors other than a duplicate rejection are
// dropped without a callback: the next full pass registers again.
class KTCloudKitSubscriptionManager : public std::enable_shared_from_this<KTCloudKitSubscriptionManager> {
public:
    // Receives the identifier the server now holds, or nothing when none is left.
    using SubscriptionSuccess = std::function<void(const std::optional<QString>& subscriptionID)>;
    using RemovalSuccess = std::function<void()>;

    static const QString& sharedSubscriptionID();

    static std::shared_ptr<KTCloudKitSubscriptionManager> make(std::shared_ptr<platform::cloud::Container> container);

    // Registers the query subscription. When the server already holds one
    // like it, the existing one is taken (one) or all are replaced by a new
    // one (several), once; success must be given.
    void createSubscriptionForRemindersWithSuccess(SubscriptionSuccess success);
    // The same for the shared database's subscription "shared-changes".
    void createSubscriptionForSharesWithSuccess(SubscriptionSuccess success);
    // Deletes a subscription of the private or the shared database; nothing
    // without an identifier. success (may be empty) once the server deleted it.
    void removeSubscriptionWithID(const std::optional<QString>& subscriptionID, RemovalSuccess success);
    void removeShareSubscriptionWithID(const std::optional<QString>& subscriptionID, RemovalSuccess success);

private:
    explicit KTCloudKitSubscriptionManager(std::shared_ptr<platform::cloud::Container> container);

    platform::cloud::Database& _database(platform::cloud::DatabaseScope scope) const;
    static platform::cloud::Subscription _subscriptionFor(platform::cloud::DatabaseScope scope);
    void _save(platform::cloud::DatabaseScope scope, SubscriptionSuccess success, bool mayRecover);
    void _fetchAndSaveExistingSubcriptionWithDB(platform::cloud::DatabaseScope scope, SubscriptionSuccess success);
    void _removeSubscriptionWithDB(platform::cloud::DatabaseScope scope, const std::optional<QString>& subscriptionID,
                                   RemovalSuccess success);

    std::shared_ptr<platform::cloud::Container> _container;
};
