#pragma once

#include "platform/core/Bundle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace tests {

// The identifier of the application's login helper.
inline const QString kLaunchHelperIdentifier = QStringLiteral("com.velmora.Quenlow.TarnLaunchHelper");

// A temporary application bundle that holds the launch helper, the main
// bundle for the scope, so that the login item can be switched on.
class LaunchHelperBundleScope {
public:
    LaunchHelperBundleScope()
    {
        const QString application = QDir(_root.path()).filePath(QStringLiteral("Tarn.app"));
        const QString helper = application + QStringLiteral("/Contents/Library/LoginItems/TarnLaunchHelper.app");
        writeFile(helper + QStringLiteral("/Contents/Info.ini"),
                  "[Bundle]\nIdentifier=" + kLaunchHelperIdentifier.toUtf8() + "\nExecutable=TarnLaunchHelper\n");
        const QString executable = helper + QStringLiteral("/Contents/MacOS/TarnLaunchHelper");
        writeFile(executable, "#!/bin/sh\n");
        QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        platform::Bundle::overrideMainBundlePath(application);
    }
    ~LaunchHelperBundleScope() { platform::Bundle::overrideMainBundlePath({}); }
    LaunchHelperBundleScope(const LaunchHelperBundleScope&) = delete;
    LaunchHelperBundleScope& operator=(const LaunchHelperBundleScope&) = delete;

private:
    static void writeFile(const QString& path, const QByteArray& contents)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(contents);
        }
    }

    QTemporaryDir _root;
};

} // namespace tests
