#include "platform/defaults/UserDefaults.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <map>
#include <mutex>

namespace platform {

namespace {

constexpr mode_t kFileMode = 0600;
constexpr auto kFileExtension = ".ini";
// The settings layer's own lock beside the file, and the writers' guard.
constexpr auto kSettingsLockExtension = ".lock";
constexpr auto kWriterGuardExtension = ".writer";
constexpr auto kFallbackSuiteName = "defaults";
constexpr auto kRefusedSuiteMessage = "UserDefaults: refusing the suite name \"%@\"";
// 2^63: the first double past the signed 64-bit range.
constexpr double kIntegerLimit = 9223372036854775808.0;

bool isSafeSuiteName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(u'.') && !name.contains(u'/') && !name.contains(u'\\') &&
           !name.contains(QChar(u'\0'));
}

// Creates the file private to the user before the settings layer first writes
// it, so that its atomic rewrites inherit the mode instead of the umask's, and
// puts the mode back should anything have widened it.
bool makePrivate(const QString& path)
{
    if (!QDir().mkpath(QFileInfo(path).path())) {
        return false;
    }
    const QByteArray nativePath = QFile::encodeName(path);
    const int descriptor = ::open(nativePath.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (descriptor < 0) {
        return false;
    }
    const bool restricted = ::fchmod(descriptor, kFileMode) == 0;
    ::close(descriptor);
    return restricted;
}

// Held by a process while it writes a suite: an advisory lock on a file
// beside it, which the kernel drops when the process ends, however it ends.
// The settings layer's lock file is not enough on its own: a process ending
// between creating it and writing its owner into it leaves an empty one,
// which holds every later writer for half a minute before it counts as stale.
class WriterGuard {
public:
    explicit WriterGuard(const QString& suitePath)
        : _descriptor(::open(QFile::encodeName(suitePath + QLatin1String(kWriterGuardExtension)).constData(),
                             O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode))
    {
        while (_descriptor >= 0 && ::flock(_descriptor, LOCK_EX) != 0) {
            if (errno != EINTR) {
                ::close(_descriptor);
                _descriptor = -1;
            }
        }
    }
    ~WriterGuard()
    {
        if (_descriptor >= 0) {
            ::close(_descriptor);
        }
    }
    WriterGuard(const WriterGuard&) = delete;
    WriterGuard& operator=(const WriterGuard&) = delete;

    bool isHeld() const { return _descriptor >= 0; }

private:
    int _descriptor;
};

std::optional<std::int64_t> integerFromText(const QString& text)
{
    bool ok = false;
    const qlonglong integer = text.trimmed().toLongLong(&ok);
    if (ok) {
        return integer;
    }
    const double real = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(real) && real > -kIntegerLimit && real < kIntegerLimit) {
        return static_cast<std::int64_t>(real);
    }
    if (text.trimmed().compare(u"true", Qt::CaseInsensitive) == 0) {
        return 1;
    }
    return std::nullopt;
}

// Numbers and flags read back as text once the file is parsed again, and as
// their own kinds while the settings layer still caches what this process
// wrote; both read the same through their text.
std::optional<QString> scalarText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toString();
    default:
        return std::nullopt;
    }
}

std::optional<QStringList> listFromValue(const QVariant& value)
{
    // Parsed from the file, an empty list is an invalid value and a list of
    // one element a plain string.
    if (!value.isValid()) {
        return QStringList{};
    }
    switch (value.typeId()) {
    case QMetaType::QStringList:
        return value.toStringList();
    case QMetaType::QString:
        return QStringList{value.toString()};
    default:
        return std::nullopt;
    }
}

} // namespace

struct UserDefaults::Store {
    explicit Store(QString filePath)
        : path(std::move(filePath))
    {
    }

    const QString path;
    // Serialises every access to the file, so that several threads and
    // several instances of the suite never interleave a change and its sync.
    std::mutex mutex;

    static std::shared_ptr<Store> forPath(const QString& path)
    {
        static std::mutex registryMutex;
        static std::map<QString, std::weak_ptr<Store>> registry;
        std::lock_guard lock(registryMutex);
        std::weak_ptr<Store>& entry = registry[path];
        if (std::shared_ptr<Store> store = entry.lock()) {
            return store;
        }
        auto store = std::make_shared<Store>(path);
        entry = store;
        return store;
    }
};

UserDefaults::UserDefaults(const QString& suiteName)
    : _suiteName(suiteName)
{
    if (!isSafeSuiteName(suiteName)) {
        Log::write(QString::fromLatin1(kRefusedSuiteMessage), suiteName);
        return;
    }
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (configHome.isEmpty()) {
        return;
    }
    _store = Store::forPath(QDir(configHome).filePath(suiteName + QLatin1String(kFileExtension)));
}

UserDefaults& UserDefaults::standard()
{
    static UserDefaults defaults([] {
        for (const QString& name : {Bundle::main().bundleIdentifier(), QCoreApplication::applicationName()}) {
            if (isSafeSuiteName(name)) {
                return name;
            }
        }
        return QString::fromLatin1(kFallbackSuiteName);
    }());
    return defaults;
}

std::optional<QString> UserDefaults::filePath() const
{
    if (!_store) {
        return std::nullopt;
    }
    return _store->path;
}

std::optional<QVariant> UserDefaults::read(const QString& key) const
{
    if (!_store || key.isEmpty()) {
        return std::nullopt;
    }
    std::lock_guard lock(_store->mutex);
    // A settings object lives only for one access: it then never outlives the
    // lock, and its own deferred flush never runs on another thread.
    const QSettings settings(_store->path, QSettings::IniFormat);
    if (!settings.contains(key)) {
        return std::nullopt;
    }
    return settings.value(key);
}

bool UserDefaults::write(const QString& key, const std::optional<QVariant>& value)
{
    if (!_store || key.isEmpty()) {
        return false;
    }
    std::lock_guard lock(_store->mutex);
    if (!makePrivate(_store->path)) {
        return false;
    }
    const WriterGuard guard(_store->path);
    if (!guard.isHeld()) {
        return false;
    }
    // With the guard held no other writer is inside the settings layer: a
    // lock file of its still there was left by a writer that ended.
    QFile::remove(_store->path + QLatin1String(kSettingsLockExtension));
    QSettings settings(_store->path, QSettings::IniFormat);
    // The file as it stands already says so: nothing to write or flush.
    if (value ? settings.contains(key) && settings.value(key) == *value : !settings.contains(key)) {
        return settings.status() == QSettings::NoError;
    }
    if (value) {
        settings.setValue(key, *value);
    } else {
        settings.remove(key);
    }
    settings.sync();
    return settings.status() == QSettings::NoError && makePrivate(_store->path);
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const std::optional<QVariant> value = read(key);
    const std::optional<QString> text = value ? scalarText(*value) : std::nullopt;
    if (!text) {
        return false;
    }
    if (text->trimmed().compare(u"yes", Qt::CaseInsensitive) == 0) {
        return true;
    }
    return integerFromText(*text).value_or(0) != 0;
}

bool UserDefaults::holdsBool(const QString& key) const
{
    const std::optional<QVariant> value = read(key);
    const std::optional<QString> text = value ? scalarText(*value) : std::nullopt;
    if (!text) {
        return false;
    }
    const QString word = text->trimmed();
    return word.compare(u"yes", Qt::CaseInsensitive) == 0 || word.compare(u"no", Qt::CaseInsensitive) == 0 ||
           word.compare(u"false", Qt::CaseInsensitive) == 0 || integerFromText(*text).has_value();
}

bool UserDefaults::holdsInteger(const QString& key) const
{
    const std::optional<QVariant> value = read(key);
    const std::optional<QString> text = value ? scalarText(*value) : std::nullopt;
    return text && integerFromText(*text).has_value();
}

std::int64_t UserDefaults::integerForKey(const QString& key) const
{
    const std::optional<QVariant> value = read(key);
    const std::optional<QString> text = value ? scalarText(*value) : std::nullopt;
    return text ? integerFromText(*text).value_or(0) : 0;
}

double UserDefaults::doubleForKey(const QString& key) const
{
    const std::optional<QVariant> value = read(key);
    const std::optional<QString> text = value ? scalarText(*value) : std::nullopt;
    if (!text) {
        return 0;
    }
    bool ok = false;
    const double real = text->trimmed().toDouble(&ok);
    if (ok) {
        return real;
    }
    return static_cast<double>(integerFromText(*text).value_or(0));
}

std::optional<QString> UserDefaults::stringForKey(const QString& key) const
{
    const std::optional<QVariant> value = read(key);
    return value ? scalarText(*value) : std::nullopt;
}

std::optional<QStringList> UserDefaults::stringArrayForKey(const QString& key) const
{
    const std::optional<QVariant> value = read(key);
    if (!value) {
        return std::nullopt;
    }
    return listFromValue(*value);
}

std::optional<QByteArray> UserDefaults::dataForKey(const QString& key) const
{
    const std::optional<QVariant> value = read(key);
    if (!value || value->typeId() != QMetaType::QByteArray) {
        return std::nullopt;
    }
    return value->toByteArray();
}

std::optional<std::int64_t> UserDefaults::dateForKey(const QString& key) const
{
    const std::optional<QVariant> value = read(key);
    if (!value || value->typeId() != QMetaType::QDateTime || !value->toDateTime().isValid()) {
        return std::nullopt;
    }
    return value->toDateTime().toMSecsSinceEpoch();
}

std::optional<std::vector<std::int64_t>> UserDefaults::integerArrayForKey(const QString& key) const
{
    const std::optional<QVariant> value = read(key);
    if (!value) {
        return std::nullopt;
    }
    const std::optional<QStringList> texts = listFromValue(*value);
    if (!texts) {
        return std::nullopt;
    }
    std::vector<std::int64_t> integers;
    integers.reserve(static_cast<size_t>(texts->size()));
    for (const QString& text : *texts) {
        bool ok = false;
        const qlonglong integer = text.trimmed().toLongLong(&ok);
        if (!ok) {
            return std::nullopt;
        }
        integers.push_back(integer);
    }
    return integers;
}

bool UserDefaults::containsKey(const QString& key) const
{
    return read(key).has_value();
}

bool UserDefaults::setBool(bool value, const QString& key)
{
    return write(key, QVariant(value));
}

bool UserDefaults::setInteger(std::int64_t value, const QString& key)
{
    return write(key, QVariant(static_cast<qlonglong>(value)));
}

bool UserDefaults::setDouble(double value, const QString& key)
{
    return write(key, QVariant(value));
}

bool UserDefaults::setString(const std::optional<QString>& value, const QString& key)
{
    return write(key, value ? std::optional<QVariant>(*value) : std::nullopt);
}

bool UserDefaults::setStringArray(const std::optional<QStringList>& value, const QString& key)
{
    return write(key, value ? std::optional<QVariant>(*value) : std::nullopt);
}

bool UserDefaults::setData(const std::optional<QByteArray>& value, const QString& key)
{
    return write(key, value ? std::optional<QVariant>(*value) : std::nullopt);
}

bool UserDefaults::setDate(std::optional<std::int64_t> millisecondsSinceEpoch, const QString& key)
{
    if (!millisecondsSinceEpoch) {
        return write(key, std::nullopt);
    }
    return write(key, QVariant(QDateTime::fromMSecsSinceEpoch(*millisecondsSinceEpoch, Qt::UTC)));
}

bool UserDefaults::setIntegerArray(const std::optional<std::vector<std::int64_t>>& value, const QString& key)
{
    if (!value) {
        return write(key, std::nullopt);
    }
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(value->size()));
    for (const std::int64_t integer : *value) {
        texts.append(QString::number(integer));
    }
    return write(key, QVariant(texts));
}

bool UserDefaults::remove(const QString& key)
{
    return write(key, std::nullopt);
}

bool UserDefaults::synchronize()
{
    if (!_store) {
        return false;
    }
    std::lock_guard lock(_store->mutex);
    QSettings settings(_store->path, QSettings::IniFormat);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

} // namespace platform
