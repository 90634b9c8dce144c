#pragma once

#include "platform/cloud/RecordValue.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace platform::cloud {

// The stored form of a record's values. Reading data that is not such a
// form gives nothing, never partly read values.
class RecordCoding {
public:
    static QByteArray encode(const std::map<QString, RecordValue>& values);
    static std::optional<std::map<QString, RecordValue>> decode(const QByteArray& data);
};

} // namespace platform::cloud
