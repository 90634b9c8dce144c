/*
 * Builds errors and gives access to the details they carry. The maps of single failures sit behind
 * shared pointers to const, which lets the class hold maps of its own type and lets copies of an
 * error share one map. Each factory fills just the details of its own kind, and the map accessors
 * answer an empty map when there is none.
 */
#include "platform/cloud/CloudError.h"

namespace platform::cloud {

namespace {

const auto kDomain = QStringLiteral("CKErrorDomain");

} // namespace

CloudError::CloudError(CloudErrorCode code, QString description, std::optional<double> retryAfterSeconds)
    : _code(code)
    , _description(std::move(description))
    , _retryAfterSeconds(retryAfterSeconds)
{
}

QString CloudError::domain()
{
    return kDomain;
}

const std::map<RecordID, CloudError>& CloudError::partialErrorsByItemID() const
{
    // Static, so the returned reference stays valid after the call; a map found instead lives as
    // long as some copy of the error.
    static const std::map<RecordID, CloudError> none;
    return _itemErrors ? *_itemErrors : none;
}

const std::map<RecordZoneID, CloudError>& CloudError::partialErrorsByZoneID() const
{
    static const std::map<RecordZoneID, CloudError> none;
    return _zoneErrors ? *_zoneErrors : none;
}

CloudError CloudError::partialFailure(std::map<RecordID, CloudError> itemErrors)
{
    // The count goes into the text before the map is moved away below; two failed records give
    // "(2)".
    CloudError error(CloudErrorCode::PartialFailure,
                     QStringLiteral("Failed to modify some records (%1)").arg(itemErrors.size()));
    error._itemErrors = std::make_shared<const std::map<RecordID, CloudError>>(std::move(itemErrors));
    return error;
}

CloudError CloudError::partialFailure(std::map<RecordZoneID, CloudError> zoneErrors)
{
    CloudError error(CloudErrorCode::PartialFailure,
                     QStringLiteral("Failed to modify some record zones (%1)").arg(zoneErrors.size()));
    error._zoneErrors = std::make_shared<const std::map<RecordZoneID, CloudError>>(std::move(zoneErrors));
    return error;
}

CloudError CloudError::serverRecordChanged(RecordPtr serverRecord, RecordPtr clientRecord)
{
    CloudError error(CloudErrorCode::ServerRecordChanged, QStringLiteral("record to insert already exists"));
    error._serverRecord = std::move(serverRecord);
    error._clientRecord = std::move(clientRecord);
    return error;
}

} // namespace platform::cloud
