/*
 * Backs a zone identifier, a zone name with an owner name, and its order, hash and archive. Where
 * no owner is given, a fixed name stands for the current user, so defaultZone() is that user's own
 * default zone.
 */
#include "platform/cloud/RecordZoneID.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>

#include <tuple>

namespace platform::cloud {

namespace {

// Leads each archive, and unarchive() refuses any other tag; changing it makes stored archives
// unreadable.
constexpr auto kArchiveTag = "cloud.zone.1";
const auto kCurrentUserName = QStringLiteral("__defaultOwner__");
const auto kDefaultZoneName = QStringLiteral("_defaultZone");

} // namespace

RecordZoneID::RecordZoneID(QString zoneName, QString ownerName)
    : _zoneName(std::move(zoneName))
    , _ownerName(std::move(ownerName))
{
}

QString RecordZoneID::currentUserName()
{
    return kCurrentUserName;
}

QString RecordZoneID::defaultZoneName()
{
    return kDefaultZoneName;
}

RecordZoneID RecordZoneID::defaultZone()
{
    return RecordZoneID(kDefaultZoneName);
}

bool RecordZoneID::operator<(const RecordZoneID& other) const
{
    // Owner first: zone "z" of owner "a" sorts before zone "a" of owner "b".
    return std::tie(_ownerName, _zoneName) < std::tie(other._ownerName, other._zoneName);
}

QByteArray RecordZoneID::archive() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << QByteArray(kArchiveTag) << _zoneName << _ownerName;
    return data;
}

std::optional<RecordZoneID> RecordZoneID::unarchive(const QByteArray& data)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_4);
    QByteArray tag;
    QString zoneName;
    QString ownerName;
    in >> tag >> zoneName >> ownerName;
    // Tested once after the three reads, since a failed read leaves its error in the status. Bytes
    // left over also refuse the data.
    if (in.status() != QDataStream::Ok || tag != kArchiveTag || !in.atEnd() || zoneName.isEmpty() ||
        ownerName.isEmpty()) {
        return std::nullopt;
    }
    return RecordZoneID(zoneName, ownerName);
}

} // namespace platform::cloud

std::size_t
std::hash<platform::cloud::RecordZoneID>::operator()(const platform::cloud::RecordZoneID& zone) const noexcept
{
    // The 0 is the hash seed, kept constant so that equal zones hash alike.
    return qHashMulti(0, zone.zoneName(), zone.ownerName());
}
