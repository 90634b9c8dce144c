#include "platform/workspace/Workspace.h"

#include "platform/core/Bundle.h"

#include <QFileInfo>
#include <QProcess>

#include <optional>

namespace platform {

namespace {

// The absolute path of an executable regular file, or nothing. Absolute, so
// that a bare name is started from where it was found rather than looked up
// in the search path.
std::optional<QString> executableFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable()) {
        return std::nullopt;
    }
    return info.absoluteFilePath();
}

bool startDetached(const QString& executable, const QStringList& arguments)
{
    return QProcess::startDetached(executable, arguments);
}

} // namespace

bool Workspace::launchApplication(const QString& path, const QStringList& arguments)
{
    // An empty path would otherwise name the working folder.
    if (path.isEmpty()) {
        return false;
    }
    if (const auto executable = executableFile(path)) {
        return startDetached(*executable, arguments);
    }
    if (!QFileInfo(path).isDir()) {
        return false;
    }
    const auto named = Bundle(path).executablePath();
    if (!named) {
        return false;
    }
    const auto executable = executableFile(*named);
    return executable && startDetached(*executable, arguments);
}

} // namespace platform
