#pragma once

#include "platform/cloud/DatabaseScope.h"
#include "platform/cloud/RecordZoneID.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace platform::cloud {

// Where a reader stands in the changes of a database or of one zone. Opaque
// to callers, who keep it (archived) and hand it back to read on from there.
// A token can expire: the server then refuses it and the reader starts over.
class ServerChangeToken {
public:
    // What a token holds; read and made by backends only.
    struct Position {
        QString databaseIdentifier;
        QString account;
        DatabaseScope scope = DatabaseScope::Private;
        std::optional<RecordZoneID> zoneID;
        std::int64_t epoch = 0;
        std::int64_t sequence = 0;

        bool operator==(const Position&) const = default;
    };

    explicit ServerChangeToken(Position position);

    const Position& position() const { return _position; }

    QByteArray archive() const;
    static std::optional<ServerChangeToken> unarchive(const QByteArray& data);

    bool operator==(const ServerChangeToken&) const = default;

private:
    Position _position;
};

} // namespace platform::cloud
