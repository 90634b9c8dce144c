/*
 * Maps a group identifier to a private directory, creating it on first use and checking it on
 * later ones.
 */
#include "platform/core/AppGroupContainer.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace platform {

namespace {

constexpr mode_t kContainerMode = 0700;

} // namespace

std::optional<QString> AppGroupContainer::directoryForGroup(const QString& groupIdentifier)
{
    if (groupIdentifier.isEmpty() || groupIdentifier.contains(u'/') || groupIdentifier.startsWith(u'.')) {
        return std::nullopt;
    }
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataHome.isEmpty() || !QDir().mkpath(dataHome)) {
        return std::nullopt;
    }
    const QString path = QDir(dataHome).filePath(groupIdentifier);
    const QByteArray nativePath = QFile::encodeName(path);
    // An existing entry is no failure here; the checks below decide whether it can serve.
    if (::mkdir(nativePath.constData(), kContainerMode) != 0 && errno != EEXIST) {
        return std::nullopt;
    }
    const QFileInfo info(path);
    // isDir() follows links, hence the separate link test. chmod() covers a directory that already
    // existed with another mode.
    if (!info.isDir() || info.isSymLink() || ::chmod(nativePath.constData(), kContainerMode) != 0) {
        return std::nullopt;
    }
    return path;
}

} // namespace platform
