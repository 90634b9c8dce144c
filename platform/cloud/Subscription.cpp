/*
 * Builds the two kinds of subscription; whatever a maker does not set, such as desiredKeys, keeps
 * the struct's default until the caller fills it in.
 */
#include "platform/cloud/Subscription.h"

#include <QUuid>

namespace platform::cloud {

Subscription Subscription::query(const QString& recordType, const QString& predicateFormat, std::int64_t options)
{
    Subscription subscription;
    // A random identifier, so two queries for the same thing still differ in it.
    subscription.subscriptionID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    subscription.kind = Kind::Query;
    subscription.recordType = recordType;
    subscription.predicateFormat = predicateFormat;
    subscription.options = options;
    return subscription;
}

Subscription Subscription::database(const QString& subscriptionID)
{
    Subscription subscription;
    subscription.subscriptionID = subscriptionID;
    subscription.kind = Kind::Database;
    return subscription;
}

} // namespace platform::cloud
