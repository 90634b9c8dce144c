/*
 * Checks what platform::Workspace::launchApplication starts and what it refuses. Each staged
 * program is a small shell script that writes the path it was run by into a marker file, and a
 * test compares that path with the one it staged. One test walks a table of files and bundles,
 * each in a folder of its own; the other launches a bare name from the working folder. Programs
 * are staged before the launch and the marker is read after it.
 */
#include "platform/workspace/Workspace.h"

#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Running out of this time makes launchedProgram return an empty string, which matches no staged
// path.
constexpr auto kLaunchTimeout = std::chrono::seconds(10);

// A folder of staged programs; each program started records its own path in
// the folder's marker file, so a test sees which program ran.
class StagingFolder {
public:
    explicit StagingFolder(const QString& path)
        : _dir(path)
    {
        QDir().mkpath(path);
    }

    QString path(const QString& relative) const { return _dir.filePath(relative); }

    QString writeProgram(const QString& relative, bool executable = true) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        const QString marker = path(QStringLiteral("marker"));
        QFile script(file);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes to a ".part" file and then renames it, so a marker that exists is
        // already complete. "$0" is quoted and printed through '%s', which keeps spaces and shell
        // characters in the path as they are.
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s' \"$0\" > '%1.part' && mv '%1.part' '%1'\n").arg(marker).toUtf8());
        // Closing flushes the script and gives up the write handle; Linux refuses to execute a
        // file still open for writing.
        script.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) {
            permissions |= QFile::ExeOwner;
        }
        script.setPermissions(permissions);
        return file;
    }

    // Writes the bundle's properties alone and returns the bundle's folder. The program named here
    // must be staged separately under Contents/MacOS, which lets a case leave it out or make it
    // not executable.
    QString writeBundle(const QString& bundle, const QString& executableName) const
    {
        const QString info = path(bundle + QStringLiteral("/Contents/Info.ini"));
        QDir().mkpath(QFileInfo(info).path());
        QFile file(info);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral("[Bundle]\nIdentifier=org.example.Stub\nExecutable=%1\n").arg(executableName).toUtf8());
        return path(bundle);
    }

    // The path the started program recorded once it has run; empty when
    // nothing ran in time.
    std::string launchedProgram() const
    {
        QFile marker(path(QStringLiteral("marker")));
        if (!tests::runUntil([&] { return marker.exists(); }, kLaunchTimeout) || !marker.open(QIODevice::ReadOnly)) {
            return {};
        }
        return marker.readAll().toStdString();
    }

private:
    QDir _dir;
};

struct LaunchCase {
    const char* name;
    // Stages the case and returns the path to launch.
    std::function<QString(const StagingFolder&)> stage;
    // The program that must have started, relative to the folder; none when
    // the launch must fail.
    std::optional<QString> launched;
};

TEST(WorkspaceTest, LaunchesExecutablesAndBundlesOnly)
{
    // Passed unquoted through a shell, this name would be split at the spaces, cut at ";" and "&",
    // and have $HOME and the backticks expanded.
    const QString shellCharacters = QStringLiteral("Stub $HOME; it's `true` & more");
    const std::vector<LaunchCase> cases = {
        {"executable file", [](const auto& folder) { return folder.writeProgram(QStringLiteral("bin/stub")); },
         QStringLiteral("bin/stub")},
        {"file named with shell characters", [&](const auto& folder) { return folder.writeProgram(shellCharacters); },
         shellCharacters},
        {"bundle",
         [](const auto& folder) {
             // The program's name differs from the bundle's, so a launcher guessing
             // Contents/MacOS/Stub from the folder name would find nothing.
             folder.writeProgram(QStringLiteral("Stub.app/Contents/MacOS/StubMain"));
             return folder.writeBundle(QStringLiteral("Stub.app"), QStringLiteral("StubMain"));
         },
         QStringLiteral("Stub.app/Contents/MacOS/StubMain")},
        {"empty path", [](const auto&) { return QString(); }, std::nullopt},
        {"missing path", [](const auto& folder) { return folder.path(QStringLiteral("nothing")); }, std::nullopt},
        {"file not executable", [](const auto& folder) { return folder.writeProgram(QStringLiteral("stub"), false); },
         std::nullopt},
        {"directory without properties",
         [](const auto& folder) {
             // The program has the bundle's own name and is executable, so the absent Info.ini is
             // what must make the launch fail.
             folder.writeProgram(QStringLiteral("Plain.app/Contents/MacOS/Plain"));
             return folder.path(QStringLiteral("Plain.app"));
         },
         std::nullopt},
        {"bundle naming a missing executable",
         [](const auto& folder) { return folder.writeBundle(QStringLiteral("Stub.app"), QStringLiteral("Gone")); },
         std::nullopt},
        {"bundle naming a file not executable",
         [](const auto& folder) {
             folder.writeProgram(QStringLiteral("Stub.app/Contents/MacOS/StubMain"), false);
             return folder.writeBundle(QStringLiteral("Stub.app"), QStringLiteral("StubMain"));
         },
         std::nullopt},
    };

    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    int index = 0;
    for (const LaunchCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Folders are numbered "0", "1" and so on, so a marker or a Stub.app from one case can't
        // affect the next.
        const StagingFolder folder(QDir(root.path()).filePath(QString::number(index++)));
        const QString path = testCase.stage(folder);

        EXPECT_EQ(platform::Workspace::launchApplication(path), testCase.launched.has_value());
        // For a refused launch the return value is the whole check; waiting for a marker that must
        // not appear would cost the full timeout.
        if (testCase.launched) {
            EXPECT_EQ(folder.launchedProgram(), folder.path(*testCase.launched).toStdString());
        }
    }
}

// A bare name must start the file the caller sees in its working folder, not
// a namesake found in the search path.
TEST(WorkspaceTest, RelativePathStartsFileInWorkingFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const StagingFolder folder(root.path());
    folder.writeProgram(QStringLiteral("stub"));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root.path()));

    const bool launched = platform::Workspace::launchApplication(QStringLiteral("stub"));
    // Put back before the wait for the marker and before root removes the folder that was the
    // working one.
    QDir::setCurrent(previous);

    EXPECT_TRUE(launched);
    // The recorded path must be absolute and free of symbolic links, so the expected one is made
    // canonical too; a temporary folder may itself be reached through a link.
    EXPECT_EQ(folder.launchedProgram(),
              QFileInfo(folder.path(QStringLiteral("stub"))).canonicalFilePath().toStdString());
}

} // namespace
