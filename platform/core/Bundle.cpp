/*
 * Locates an application's folder and derives the paths and properties inside it. main() picks the
 * folder, from the override if one is set and otherwise from where the executable lies; the other
 * members build on that stored path. Properties are looked up in the info file on each request,
 * through infoValue(). The override is shared by the whole process and guarded by a mutex.
 */
#include "platform/core/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <mutex>

namespace platform {

namespace {

const QString kInfoFile = QStringLiteral("Contents/Info.ini");
const QString kResourcesFolder = QStringLiteral("Contents/Resources");
const QString kExecutablesFolder = QStringLiteral("Contents/MacOS");
const QString kBundleGroup = QStringLiteral("Bundle");

// A local static is built at first use, so the override also works during the construction of
// other globals.
std::mutex& overrideMutex()
{
    static std::mutex mutex;
    return mutex;
}

QString& overridePath()
{
    static QString path;
    return path;
}

} // namespace

Bundle::Bundle(QString bundlePath) : _path(QDir::cleanPath(std::move(bundlePath))) {}

Bundle Bundle::main()
{
    {
        std::lock_guard lock(overrideMutex());
        if (!overridePath().isEmpty()) {
            return Bundle(overridePath());
        }
    }
    const QDir executableDir(QCoreApplication::applicationDirPath());
    QDir bundleDir = executableDir;
    // Each cdUp() moves bundleDir one level, so the tests must run in this order: from
    // "/opt/Foo.app/Contents/MacOS" they end at "/opt/Foo.app". executableDir stays put for the
    // fallback.
    if (executableDir.dirName() == u"MacOS" && bundleDir.cdUp() && bundleDir.dirName() == u"Contents" &&
        bundleDir.cdUp() && bundleDir.dirName().endsWith(u".app")) {
        return Bundle(bundleDir.path());
    }
    return Bundle(executableDir.path());
}

void Bundle::overrideMainBundlePath(const QString& bundlePath)
{
    std::lock_guard lock(overrideMutex());
    overridePath() = bundlePath;
}

QString Bundle::resourcePath() const { return QDir(_path).filePath(kResourcesFolder); }

QString Bundle::bundleIdentifier() const { return infoValue(QStringLiteral("Identifier")); }

std::optional<QString> Bundle::executablePath() const
{
    const QString name = infoValue(QStringLiteral("Executable"));
    // A slash would make the name a path leading elsewhere than the executables folder. Whether
    // the file exists is not checked.
    if (name.isEmpty() || name.contains(u'/')) {
        return std::nullopt;
    }
    return QDir(_path).filePath(kExecutablesFolder + u'/' + name);
}

std::optional<QString> Bundle::pathForResource(const QString& name, const QString& extension) const
{
    const QString file = extension.isEmpty() ? name : name + u'.' + extension;
    const QString path = QDir(resourcePath()).filePath(file);
    if (!QFileInfo::exists(path)) {
        return std::nullopt;
    }
    return path;
}

QString Bundle::infoValue(const QString& key) const
{
    const QString infoPath = QDir(_path).filePath(kInfoFile);
    if (!QFileInfo::exists(infoPath)) {
        return {};
    }
    QSettings info(infoPath, QSettings::IniFormat);
    return info.value(kBundleGroup + u'/' + key).toString();
}

} // namespace platform
