#pragma once

#include "platform/cloud/RecordZoneID.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>

namespace platform::cloud {

// Names a record: its record name within a zone. Hashable, ordered and
// archivable, so it serves as a key and survives in user defaults.
class RecordID {
public:
    // A record in the default zone.
    explicit RecordID(QString recordName);
    RecordID(QString recordName, RecordZoneID zoneID);

    const QString& recordName() const { return _recordName; }
    const RecordZoneID& zoneID() const { return _zoneID; }

    QByteArray archive() const;
    static std::optional<RecordID> unarchive(const QByteArray& data);

    bool operator==(const RecordID&) const = default;
    bool operator<(const RecordID& other) const;

private:
    QString _recordName;
    RecordZoneID _zoneID;
};

} // namespace platform::cloud

template <> struct std::hash<platform::cloud::RecordID> {
    std::size_t operator()(const platform::cloud::RecordID& record) const noexcept;
};
