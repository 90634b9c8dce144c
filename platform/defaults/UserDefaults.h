#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// A suite of small persistent values: one INI file per suite in the user's
// configuration directory, readable and writable by the user alone (0600).
// Every change is written to the file before the call returns.
//
// An absent value reads NO, 0 or nothing; writing nothing removes the key.
// Numbers and flags are stored as text: they convert into one another (YES
// reads 1) and read as their text through stringForKey(), and a string reads
// as a one-element string array. Any other read of another kind than was
// written reads as absent.
//
// Instances of the same suite in one process share one store, and every
// member may be called from any thread at once.
class UserDefaults {
public:
    // Opens the suite "<config>/<suiteName>.ini". A name that could leave the
    // configuration directory (empty, containing "/" or "\", or beginning
    // with ".") is refused: the instance reads every value as absent and
    // drops every write.
    explicit UserDefaults(const QString& suiteName);

    // The suite of the main bundle's identifier (the program's name when the
    // bundle has none): window frames, recent searches.
    static UserDefaults& standard();

    const QString& suiteName() const { return _suiteName; }
    // The suite's file, or nothing when the suite name was refused.
    std::optional<QString> filePath() const;

    bool boolForKey(const QString& key) const;
    std::int64_t integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    std::optional<QString> stringForKey(const QString& key) const;
    std::optional<QStringList> stringArrayForKey(const QString& key) const;
    // Keyed archives (change tokens and the like) are stored as data.
    std::optional<QByteArray> dataForKey(const QString& key) const;
    // A date as milliseconds since the Unix epoch (UTC).
    std::optional<std::int64_t> dateForKey(const QString& key) const;
    std::optional<std::vector<std::int64_t>> integerArrayForKey(const QString& key) const;
    // Whether the key holds any value.
    bool containsKey(const QString& key) const;
    // Whether the key holds a value that reads as a flag, or as an integer:
    // false when it is absent or damaged (text that is neither).
    bool holdsBool(const QString& key) const;
    bool holdsInteger(const QString& key) const;

    // Each setter writes the value and synchronizes the file before it returns;
    // it returns whether the value reached the file.
    bool setBool(bool value, const QString& key);
    bool setInteger(std::int64_t value, const QString& key);
    bool setDouble(double value, const QString& key);
    bool setString(const std::optional<QString>& value, const QString& key);
    bool setStringArray(const std::optional<QStringList>& value, const QString& key);
    bool setData(const std::optional<QByteArray>& value, const QString& key);
    bool setDate(std::optional<std::int64_t> millisecondsSinceEpoch, const QString& key);
    bool setIntegerArray(const std::optional<std::vector<std::int64_t>>& value, const QString& key);
    bool remove(const QString& key);

    // Writes pending changes and reads what other processes wrote; returns
    // whether the file could be written.
    bool synchronize();

private:
    struct Store;

    std::optional<QVariant> read(const QString& key) const;
    bool write(const QString& key, const std::optional<QVariant>& value);

    QString _suiteName;
    std::shared_ptr<Store> _store;
};

} // namespace platform
