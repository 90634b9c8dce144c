/*
 * Gives a record identifier its order, hash and archive, each built on those of its zone. The
 * archive holds a tag, the record name and the zone's own archive as a nested byte array, so
 * RecordZoneID::unarchive() judges that part itself.
 */
#include "platform/cloud/RecordID.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>

#include <tuple>

namespace platform::cloud {

namespace {

constexpr auto kArchiveTag = "cloud.record-id.1";

} // namespace

RecordID::RecordID(QString recordName)
    : RecordID(std::move(recordName), RecordZoneID::defaultZone())
{
}

RecordID::RecordID(QString recordName, RecordZoneID zoneID)
    : _recordName(std::move(recordName))
    , _zoneID(std::move(zoneID))
{
}

bool RecordID::operator<(const RecordID& other) const
{
    // Zone first, so the records of one zone stand together in a sorted container.
    return std::tie(_zoneID, _recordName) < std::tie(other._zoneID, other._recordName);
}

QByteArray RecordID::archive() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << QByteArray(kArchiveTag) << _recordName << _zoneID.archive();
    return data;
}

std::optional<RecordID> RecordID::unarchive(const QByteArray& data)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_4);
    QByteArray tag;
    QString recordName;
    QByteArray zoneData;
    in >> tag >> recordName >> zoneData;
    // An identifier with an empty name can be archived but does not read back.
    if (in.status() != QDataStream::Ok || tag != kArchiveTag || !in.atEnd() || recordName.isEmpty()) {
        return std::nullopt;
    }
    const auto zone = RecordZoneID::unarchive(zoneData);
    if (!zone) {
        return std::nullopt;
    }
    return RecordID(recordName, *zone);
}

} // namespace platform::cloud

std::size_t std::hash<platform::cloud::RecordID>::operator()(const platform::cloud::RecordID& record) const noexcept
{
    // Mixes the two fields that equality compares, so equal identifiers hash alike.
    return qHashMulti(std::hash<platform::cloud::RecordZoneID>()(record.zoneID()), record.recordName());
}
