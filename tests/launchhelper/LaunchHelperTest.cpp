/*
 * Runs the built launch helper as a separate process inside a throwaway bundle tree and checks
 * what it logs and which application it starts. Each case stages a tree, copies the helper in and
 * waits for the helper to exit; where a launch is expected, it then waits for the stub
 * application's marker file. The stub is a shell script that records the path it was started by,
 * which shows not just that something ran but which file.
 */
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// The helper can exit before the application it started has run, so the marker gets a wait of its
// own.
constexpr auto kLaunchTimeout = std::chrono::seconds(10);
constexpr int kHelperTimeoutMilliseconds = 30000;

const QString kHelperInApplication =
    QStringLiteral("Tarn.app/Contents/Library/LoginItems/TarnLaunchHelper.app/Contents/MacOS/TarnLaunchHelper");

// A temporary tree of bundles: copies of the built helper and stub
// applications that record their own path in the tree's marker file.
class BundleTree {
public:
    // The canonical path resolves symbolic links in the temporary directory's path, so that the
    // path a stub records can be compared as a plain string.
    BundleTree()
        : _dir(QFileInfo(_root.path()).canonicalFilePath())
    {
    }

    bool isValid() const { return _root.isValid(); }
    QString path(const QString& relative) const { return _dir.filePath(relative); }

    void writeApplication(const QString& relative) const
    {
        const QString file = makeParent(relative);
        const QString marker = path(QStringLiteral("marker"));
        QFile script(file);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The stub writes to a .part file and renames it, so the marker appears with its full
        // content and a poll can't catch it half written. arg() fills each %1 and leaves the
        // shell's %s alone.
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s' \"$0\" > '%1.part' && mv '%1.part' '%1'\n").arg(marker).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void writeApplicationInfo(const QString& executableName) const
    {
        QFile info(makeParent(QStringLiteral("Tarn.app/Contents/Info.ini")));
        ASSERT_TRUE(info.open(QIODevice::WriteOnly));
        info.write(
            QStringLiteral("[Bundle]\nIdentifier=com.velmora.Quenlow\nExecutable=%1\n").arg(executableName).toUtf8());
    }

    // QFile::copy doesn't create directories, so makeParent() makes them first.
    void copyHelper(const QString& relative) const
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARN_LAUNCH_HELPER_PATH), makeParent(relative)));
    }

    // The path the started application recorded once it has run; empty when
    // nothing ran in time.
    std::string launchedApplication() const
    {
        QFile marker(path(QStringLiteral("marker")));
        if (!tests::runUntil([&] { return marker.exists(); }, kLaunchTimeout) || !marker.open(QIODevice::ReadOnly)) {
            return {};
        }
        return marker.readAll().toStdString();
    }

private:
    QString makeParent(const QString& relative) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        return file;
    }

    // Must stand before _dir, whose initializer reads its path.
    QTemporaryDir _root;
    QDir _dir;
};

struct HelperCase {
    const char* name;
    // Stages the tree and returns where the helper lies in it.
    std::function<QString(const BundleTree&)> stage;
    std::string logged;
    // The application that must have started; none when the launch fails.
    std::optional<QString> launched;
};

TEST(LaunchHelperTest, StartsTheEnclosingApplicationAndQuits)
{
    // The first bundle holds the executable under its usual name. In the second only the name in
    // Info.ini leads to a file, so the started TarnRenamed and the different log line show that
    // the bundle's own information was used. The third has no application around the helper, so
    // there is nothing to start.
    const std::vector<HelperCase> cases = {
        {"helper inside the application bundle",
         [](const BundleTree& tree) {
             tree.writeApplicationInfo(QStringLiteral("Tarn"));
             tree.writeApplication(QStringLiteral("Tarn.app/Contents/MacOS/Tarn"));
             return kHelperInApplication;
         },
         "Launched executable succcessfully", QStringLiteral("Tarn.app/Contents/MacOS/Tarn")},
        {"executable missing, bundle names another",
         [](const BundleTree& tree) {
             tree.writeApplicationInfo(QStringLiteral("TarnRenamed"));
             tree.writeApplication(QStringLiteral("Tarn.app/Contents/MacOS/TarnRenamed"));
             return kHelperInApplication;
         },
         "Launched app succcessfully", QStringLiteral("Tarn.app/Contents/MacOS/TarnRenamed")},
        {"helper moved out of the application bundle",
         [](const BundleTree&) {
             return QStringLiteral("home/user/Desktop/Stuff/TarnLaunchHelper.app/Contents/MacOS/TarnLaunchHelper");
         },
         "Failed to launch", std::nullopt},
    };

    for (const HelperCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new tree for each case, so a marker from an earlier launch can't pass for this one's.
        const BundleTree tree;
        ASSERT_TRUE(tree.isValid());
        const QString helper = testCase.stage(tree);
        tree.copyHelper(helper);

        QProcess process;
        process.setWorkingDirectory(tree.path(QStringLiteral(".")));
        process.start(tree.path(helper), {});
        ASSERT_TRUE(process.waitForFinished(kHelperTimeoutMilliseconds));

        // The helper has to end normally with code 0 even where the launch fails; the outcome
        // shows in its log line, compared exactly, newline included.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_EQ(process.readAllStandardError().toStdString(), testCase.logged + '\n');
        if (testCase.launched) {
            EXPECT_EQ(tree.launchedApplication(), tree.path(*testCase.launched).toStdString());
        }
    }
}

} // namespace
