/*
 * Holds a record's values in a sorted map beside the set of keys changed since they were last
 * stored. The typed reads share valueOfKind(), which never converts. setObject() marks keys,
 * setStoredValues() replaces the values and clears the marks, and setServerState() touches
 * neither.
 */
#include "platform/cloud/Record.h"

namespace platform::cloud {

namespace {

template <typename T> std::optional<T> valueOfKind(const std::map<QString, RecordValue>& values, const QString& key)
{
    const auto found = values.find(key);
    if (found == values.end()) {
        return std::nullopt;
    }
    // Only the exact kind matches: an integer 3 read through doubleForKey() gives nothing.
    if (const T* typed = std::get_if<T>(&found->second)) {
        return *typed;
    }
    return std::nullopt;
}

} // namespace

Record::Record(QString recordType, RecordID recordID)
    : _recordType(std::move(recordType))
    , _recordID(std::move(recordID))
{
}

RecordPtr Record::copy() const
{
    // The copy constructor is protected, so make_shared cannot call it. A subclass has to override
    // copy(), or its copy is a plain Record.
    return RecordPtr(new Record(*this));
}

std::optional<RecordValue> Record::objectForKey(const QString& key) const
{
    const auto found = _values.find(key);
    if (found == _values.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<QString> Record::stringForKey(const QString& key) const
{
    return valueOfKind<QString>(_values, key);
}

std::optional<std::int64_t> Record::integerForKey(const QString& key) const
{
    return valueOfKind<std::int64_t>(_values, key);
}

std::optional<double> Record::doubleForKey(const QString& key) const
{
    return valueOfKind<double>(_values, key);
}

std::optional<Date> Record::dateForKey(const QString& key) const
{
    return valueOfKind<Date>(_values, key);
}

std::optional<std::vector<std::int64_t>> Record::integerListForKey(const QString& key) const
{
    return valueOfKind<std::vector<std::int64_t>>(_values, key);
}

void Record::setObject(const QString& key, std::optional<RecordValue> value)
{
    if (value) {
        _values.insert_or_assign(key, std::move(*value));
    } else {
        _values.erase(key);
    }
    // Marked even when the value is the same or the key was absent. A removed key therefore shows
    // in changedKeys() though allKeys() no longer lists it.
    _changedKeys.insert(key);
}

QStringList Record::allKeys() const
{
    QStringList keys;
    for (const auto& [key, value] : _values) {
        keys.append(key);
    }
    return keys;
}

QStringList Record::changedKeys() const
{
    QStringList keys;
    for (const QString& key : _changedKeys) {
        keys.append(key);
    }
    return keys;
}

void Record::setServerState(std::optional<QString> changeTag, std::optional<Date> creationDate,
                            std::optional<Date> modificationDate, std::optional<RecordID> share)
{
    _changeTag = std::move(changeTag);
    _creationDate = creationDate;
    _modificationDate = modificationDate;
    _share = std::move(share);
}

void Record::setStoredValues(std::map<QString, RecordValue> values)
{
    _values = std::move(values);
    // The new values are the stored version itself, so no key counts as changed against them.
    _changedKeys.clear();
}

} // namespace platform::cloud
