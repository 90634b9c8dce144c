/*
 * Turns a record's values into bytes and back. The layout is a version byte, a 32-bit count, then
 * for each entry its key, a kind byte and the payload. encode() and decode() must agree on this
 * order, on the widths and on the stream version. decode() returns a map only when each entry
 * reads well and no byte is left over.
 */
#include "platform/cloud/RecordCoding.h"

#include <QDataStream>
#include <QIODevice>

namespace platform::cloud {

namespace {

constexpr quint8 kFormatVersion = 1;
// These numbers are part of the stored bytes: renumbering one makes existing data unreadable or
// read as another kind.
enum Kind : quint8 { String = 1, Integer = 2, Double = 3, DateKind = 4, IntegerList = 5 };

} // namespace

QByteArray RecordCoding::encode(const std::map<QString, RecordValue>& values)
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // Pinned so that the byte form does not change with the Qt release in use.
    out.setVersion(QDataStream::Qt_6_4);
    // An empty map gives five bytes: the version and a four-byte zero count.
    out << kFormatVersion << static_cast<quint32>(values.size());
    for (const auto& [key, value] : values) {
        out << key;
        if (const auto* text = std::get_if<QString>(&value)) {
            out << quint8(String) << *text;
        } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            out << quint8(Integer) << static_cast<qint64>(*integer);
        } else if (const auto* number = std::get_if<double>(&value)) {
            out << quint8(Double) << *number;
        } else if (const auto* date = std::get_if<Date>(&value)) {
            out << quint8(DateKind) << static_cast<qint64>(date->milliseconds());
        } else {
            // The one kind left; std::get would throw for a kind added to RecordValue without a
            // branch here.
            const auto& list = std::get<std::vector<std::int64_t>>(value);
            out << quint8(IntegerList) << static_cast<quint32>(list.size());
            for (std::int64_t element : list) {
                out << static_cast<qint64>(element);
            }
        }
    }
    return data;
}

std::optional<std::map<QString, RecordValue>> RecordCoding::decode(const QByteArray& data)
{
    QDataStream in(data);
    in.setVersion(QDataStream::Qt_6_4);
    quint8 version = 0;
    quint32 count = 0;
    in >> version >> count;
    if (in.status() != QDataStream::Ok || version != kFormatVersion) {
        return std::nullopt;
    }
    std::map<QString, RecordValue> values;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        quint8 kind = 0;
        in >> key >> kind;
        switch (kind) {
        case String: {
            QString text;
            in >> text;
            // Should a key occur twice in the data, the later entry wins.
            values.insert_or_assign(key, text);
            break;
        }
        case Integer: {
            qint64 integer = 0;
            in >> integer;
            values.insert_or_assign(key, static_cast<std::int64_t>(integer));
            break;
        }
        case Double: {
            double number = 0;
            in >> number;
            values.insert_or_assign(key, number);
            break;
        }
        case DateKind: {
            qint64 milliseconds = 0;
            in >> milliseconds;
            values.insert_or_assign(key, Date(milliseconds));
            break;
        }
        case IntegerList: {
            quint32 size = 0;
            in >> size;
            // The size comes from the data, so it is bounded before reserve() allocates for it. In
            // 40 bytes of data a size of 41 is refused; a real list takes 8 bytes an element and
            // stays well below the bound.
            if (in.status() != QDataStream::Ok || size > static_cast<quint32>(data.size())) {
                return std::nullopt;
            }
            std::vector<std::int64_t> list;
            list.reserve(size);
            for (quint32 j = 0; j < size; ++j) {
                qint64 element = 0;
                in >> element;
                list.push_back(element);
            }
            values.insert_or_assign(key, std::move(list));
            break;
        }
        default:
            return std::nullopt;
        }
        // One check covers key, kind and payload, because the stream keeps its first error.
        if (in.status() != QDataStream::Ok) {
            return std::nullopt;
        }
    }
    if (!in.atEnd()) {
        return std::nullopt;
    }
    return values;
}

} // namespace platform::cloud
