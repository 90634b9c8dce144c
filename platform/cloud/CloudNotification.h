#pragma once

#include "platform/cloud/DatabaseScope.h"
#include "platform/cloud/RecordID.h"
#include "platform/cloud/RecordValue.h"

#include <QString>

#include <map>
#include <optional>

namespace platform::cloud {

// A push: one subscription fired. A query subscription's push names the
// record and why; a database subscription's push only says that something
// changed.
struct CloudNotification {
    enum class Type : std::int64_t { Query = 1, Database = 4 };
    enum class Reason : std::int64_t { RecordCreated = 1, RecordUpdated = 2, RecordDeleted = 3 };

    Type type = Type::Database;
    QString subscriptionID;
    DatabaseScope databaseScope = DatabaseScope::Private;
    std::optional<RecordID> recordID;
    std::optional<Reason> queryNotificationReason;
    // The subscription's desired keys of the changed record.
    std::map<QString, RecordValue> recordFields;
};

} // namespace platform::cloud
