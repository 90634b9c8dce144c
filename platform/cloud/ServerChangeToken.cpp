/*
 * Turns a change token into bytes that can be stored and back again. Both directions stream the
 * same fields in the same order under one fixed stream version, so archive and unarchive have to
 * change together. What cannot be read whole gives nullopt, not a partly filled token.
 */
#include "platform/cloud/ServerChangeToken.h"

#include <QDataStream>
#include <QIODevice>

namespace platform::cloud {

namespace {

constexpr auto kArchiveTag = "cloud.change-token.1";

} // namespace

ServerChangeToken::ServerChangeToken(Position position)
    : _position(std::move(position))
{
}

QByteArray ServerChangeToken::archive() const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << QByteArray(kArchiveTag) << _position.databaseIdentifier << _position.account
        << static_cast<qint64>(_position.scope) << (_position.zoneID ? _position.zoneID->archive() : QByteArray())
        << static_cast<qint64>(_position.epoch) << static_cast<qint64>(_position.sequence);
    return data;
}

std::optional<ServerChangeToken> ServerChangeToken::unarchive(const QByteArray& data)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_4);
    QByteArray tag;
    Position position;
    qint64 scope = 0;
    QByteArray zone;
    qint64 epoch = 0;
    qint64 sequence = 0;
    in >> tag >> position.databaseIdentifier >> position.account >> scope >> zone >> epoch >> sequence;
    // The end check refuses trailing bytes, and the scope is checked as a number before it is cast
    // to the enum.
    if (in.status() != QDataStream::Ok || tag != kArchiveTag || !in.atEnd() ||
        (scope != static_cast<qint64>(DatabaseScope::Private) && scope != static_cast<qint64>(DatabaseScope::Shared))) {
        return std::nullopt;
    }
    position.scope = static_cast<DatabaseScope>(scope);
    // Empty bytes are how archive writes a token for a whole database, so zoneID then stays unset.
    if (!zone.isEmpty()) {
        position.zoneID = RecordZoneID::unarchive(zone);
        if (!position.zoneID) {
            return std::nullopt;
        }
    }
    position.epoch = epoch;
    position.sequence = sequence;
    return ServerChangeToken(std::move(position));
}

} // namespace platform::cloud
