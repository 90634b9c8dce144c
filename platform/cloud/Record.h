#pragma once

#include "platform/cloud/Date.h"
#include "platform/cloud/RecordID.h"
#include "platform/cloud/RecordValue.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace platform::cloud {

class Record;
using RecordPtr = std::shared_ptr<Record>;

// A record of a type, named by its identifier, holding typed values under
// string keys. The server stamps a change tag on every version it stores;
// a record that never reached the server has none.
//
// A record is one object that its holder changes; it is not locked. The
// layer copies a record when an operation takes it, so the holder may go on
// changing its own object meanwhile.
class Record {
public:
    Record(QString recordType, RecordID recordID);
    virtual ~Record() = default;

    // An independent copy with the same values, tag and changed-key marks.
    virtual RecordPtr copy() const;
    // Whether this record is a share (see Share).
    virtual bool isShare() const { return false; }

    const QString& recordType() const { return _recordType; }
    const RecordID& recordID() const { return _recordID; }

    // The tag of the server version this record was read from or saved as.
    const std::optional<QString>& recordChangeTag() const { return _changeTag; }
    const std::optional<Date>& creationDate() const { return _creationDate; }
    const std::optional<Date>& modificationDate() const { return _modificationDate; }
    // The share this record is the root of, when it is shared.
    const std::optional<RecordID>& share() const { return _share; }

    // The value under the key, of whatever kind it is.
    std::optional<RecordValue> objectForKey(const QString& key) const;
    // Typed reads: a value of another kind than asked for reads as absent.
    std::optional<QString> stringForKey(const QString& key) const;
    std::optional<std::int64_t> integerForKey(const QString& key) const;
    std::optional<double> doubleForKey(const QString& key) const;
    std::optional<Date> dateForKey(const QString& key) const;
    std::optional<std::vector<std::int64_t>> integerListForKey(const QString& key) const;

    // Sets the value under the key; nothing removes the key. Either way the
    // key counts as changed until the record is saved.
    void setObject(const QString& key, std::optional<RecordValue> value);

    QStringList allKeys() const;
    // The keys set since the record was made, read from or saved to the server.
    QStringList changedKeys() const;
    const std::map<QString, RecordValue>& values() const { return _values; }

    // The server's stamp on a version it stores. Called by the layer.
    void setServerState(std::optional<QString> changeTag, std::optional<Date> creationDate,
                        std::optional<Date> modificationDate, std::optional<RecordID> share);
    // Replaces every value at once and clears the changed marks. Called by the layer.
    void setStoredValues(std::map<QString, RecordValue> values);

protected:
    Record(const Record&) = default;

private:
    QString _recordType;
    RecordID _recordID;
    std::map<QString, RecordValue> _values;
    std::set<QString> _changedKeys;
    std::optional<QString> _changeTag;
    std::optional<Date> _creationDate;
    std::optional<Date> _modificationDate;
    std::optional<RecordID> _share;
};

} // namespace platform::cloud
