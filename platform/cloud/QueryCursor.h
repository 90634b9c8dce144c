#pragma once

#include "platform/cloud/DatabaseScope.h"
#include "platform/cloud/RecordZoneID.h"

#include <QString>

#include <optional>

namespace platform::cloud {

// Where a query's next page begins. Opaque to callers, who hand it to a new
// query operation to read on.
struct QueryCursor {
    QString databaseIdentifier;
    DatabaseScope scope = DatabaseScope::Private;
    std::optional<RecordZoneID> zoneID;
    QString recordType;
    QString afterRecordName;
    QString afterOwnerName;
};

} // namespace platform::cloud
