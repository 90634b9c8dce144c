/*
 * Checks that directoryForGroup creates a group's folder under the generic data location with
 * owner-only permissions, and gives no path for names it must refuse.
 */
#include "platform/core/AppGroupContainer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>

using platform::AppGroupContainer;

TEST(AppGroupContainer, CreatesAPrivateFolderInTheDataDirectory)
{
    const auto path = AppGroupContainer::directoryForGroup(QStringLiteral("TEAM.group.example"));
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/TEAM.group.example");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(*path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    ::chmod(QFile::encodeName(*path).constData(), 0755);
    // Asking again for an existing folder has to return the same path and also undo the 0755 set
    // above, so the mode is read afresh afterwards.
    EXPECT_EQ(AppGroupContainer::directoryForGroup(QStringLiteral("TEAM.group.example")), path);
    ::stat(QFile::encodeName(*path).constData(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "an existing container is made private again";
}

TEST(AppGroupContainer, RefusesNamesThatLeaveTheDataDirectoryAndFilesInTheWay)
{
    for (const char* name : {"", "../escape", "a/b", ".hidden"}) {
        EXPECT_FALSE(AppGroupContainer::directoryForGroup(QString::fromLatin1(name))) << name;
    }
    // A plain file already sits where the folder would go, so no folder can be made and the call
    // has to come back without a path.
    QFile blocker(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/TEAM.group.file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(AppGroupContainer::directoryForGroup(QStringLiteral("TEAM.group.file")));
}
