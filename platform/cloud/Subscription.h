#pragma once

#include "platform/cloud/DatabaseScope.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace platform::cloud {

// A standing request to be told of changes: of records of a type (a query
// subscription, in the private database) or of anything in a database (a
// database subscription). The server refuses a second subscription with
// the same identifier or asking for the same thing.
struct Subscription {
    enum class Kind : std::int64_t { Query = 1, Database = 3 };
    enum Option : std::int64_t {
        FiresOnRecordCreation = 1,
        FiresOnRecordUpdate = 2,
        FiresOnRecordDeletion = 4,
    };

    QString subscriptionID;
    Kind kind = Kind::Database;
    QString recordType;
    QString predicateFormat;
    std::int64_t options = 0;
    // What a push carries: the values of these keys of the changed record.
    QStringList desiredKeys;
    bool shouldSendContentAvailable = false;

    // A query subscription under a fresh identifier.
    static Subscription query(const QString& recordType, const QString& predicateFormat, std::int64_t options);
    static Subscription database(const QString& subscriptionID);
};

} // namespace platform::cloud
