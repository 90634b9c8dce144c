#pragma once

#include "platform/cloud/CloudErrorCode.h"
#include "platform/cloud/Record.h"
#include "platform/cloud/RecordID.h"
#include "platform/cloud/RecordZoneID.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace platform::cloud {

// An error of the cloud's domain: a code, a text for people, and what the
// code carries: when to try again, the failures of the single items of a
// batch, and on a change-tag conflict the server's and the client's record.
class CloudError {
public:
    CloudError(CloudErrorCode code, QString description, std::optional<double> retryAfterSeconds = std::nullopt);

    // The name of the error domain.
    static QString domain();

    CloudErrorCode code() const { return _code; }
    std::int64_t codeValue() const { return static_cast<std::int64_t>(_code); }
    const QString& description() const { return _description; }
    // Seconds to wait before asking again, where the server says so.
    const std::optional<double>& retryAfterSeconds() const { return _retryAfterSeconds; }

    // The failed items of a partial failure, by record and by zone.
    const std::map<RecordID, CloudError>& partialErrorsByItemID() const;
    const std::map<RecordZoneID, CloudError>& partialErrorsByZoneID() const;
    // On a change-tag conflict: the record as the server holds it, and the one sent.
    const RecordPtr& serverRecord() const { return _serverRecord; }
    const RecordPtr& clientRecord() const { return _clientRecord; }

    // A partial failure carrying the given item errors.
    static CloudError partialFailure(std::map<RecordID, CloudError> itemErrors);
    static CloudError partialFailure(std::map<RecordZoneID, CloudError> zoneErrors);
    // A change-tag conflict on one record.
    static CloudError serverRecordChanged(RecordPtr serverRecord, RecordPtr clientRecord);

private:
    CloudErrorCode _code;
    QString _description;
    std::optional<double> _retryAfterSeconds;
    std::shared_ptr<const std::map<RecordID, CloudError>> _itemErrors;
    std::shared_ptr<const std::map<RecordZoneID, CloudError>> _zoneErrors;
    RecordPtr _serverRecord;
    RecordPtr _clientRecord;
};

} // namespace platform::cloud
