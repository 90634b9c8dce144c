#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>

namespace platform::cloud {

// Names a record zone: the zone's name and the account that owns it. The
// owner name of the current user's own zones is currentUserName(); the
// default zone of a database is defaultZone().
class RecordZoneID {
public:
    RecordZoneID(QString zoneName, QString ownerName = currentUserName());

    // The owner name that stands for whoever is signed in.
    static QString currentUserName();
    static QString defaultZoneName();
    static RecordZoneID defaultZone();

    const QString& zoneName() const { return _zoneName; }
    const QString& ownerName() const { return _ownerName; }
    bool isDefaultZone() const { return _zoneName == defaultZoneName(); }

    // A keyed archive of the identifier, and its reading; nothing for data
    // that is not such an archive.
    QByteArray archive() const;
    static std::optional<RecordZoneID> unarchive(const QByteArray& data);

    bool operator==(const RecordZoneID&) const = default;
    bool operator<(const RecordZoneID& other) const;

private:
    QString _zoneName;
    QString _ownerName;
};

} // namespace platform::cloud

template <> struct std::hash<platform::cloud::RecordZoneID> {
    std::size_t operator()(const platform::cloud::RecordZoneID& zone) const noexcept;
};
