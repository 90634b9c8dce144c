/*
 * Finds the enclosing application by walking up from the helper's own bundle path, launches it by
 * executable or else by bundle, and quits the helper whichever way that went.
 */
#include "launchhelper/AppDelegate.h"

#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/workspace/Workspace.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// The helper's bundle lies in the application bundle's
// Contents/Library/LoginItems folder.
constexpr int kBundleDepthBelowApplication = 4;

const QString kApplicationExecutable = QStringLiteral("Contents/MacOS/Tarn");

QString deletingLastPathComponent(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0) {
        return {};
    }
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

void AppDelegate::applicationDidFinishLaunching()
{
    QString applicationPath = platform::Bundle::main().bundlePath();
    // Each pass drops one folder: from /A/Tarn.app/Contents/Library/LoginItems/H.app, the four
    // passes drop H.app, LoginItems, Library and Contents and leave /A/Tarn.app.
    for (int level = 0; level < kBundleDepthBelowApplication; ++level) {
        applicationPath = deletingLastPathComponent(applicationPath);
    }
    const QString executablePath = QDir(applicationPath).filePath(kApplicationExecutable);

    // The bundle is tried only when the executable did not start, so a success here makes one
    // launch and no second.
    if (platform::Workspace::launchApplication(executablePath)) {
        platform::Log::write(QStringLiteral("Launched executable succcessfully"));
    } else if (platform::Workspace::launchApplication(applicationPath)) {
        platform::Log::write(QStringLiteral("Launched app succcessfully"));
    } else {
        platform::Log::write(QStringLiteral("Failed to launch"));
    }
    QCoreApplication::quit();
}

void AppDelegate::applicationWillTerminate() {}
