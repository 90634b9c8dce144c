/*
 * Checks that a helper bundle can be set to start at login through a desktop entry in the user's
 * autostart folder. The fixture builds a throwaway main bundle on disk and points Bundle at it,
 * and the tests then drive LoginItem's static functions and read back the file they leave. The
 * bundles live in a temporary folder, but the entry goes to the configured autostart folder, so
 * TearDown has to remove it. Tests that enable a helper must call makeBundle first, because the
 * helper is looked up inside the overridden main bundle.
 */
#include "platform/loginitem/LoginItem.h"

#include "platform/core/Bundle.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

using platform::Bundle;
using platform::LoginItem;

const QString kIdentifier = QStringLiteral("com.example.Reminders.LaunchHelper");

// A file that can't be opened reads as an empty string, so a missing entry shows up as a failed
// text comparison instead of a crash.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper: the
// caller runs on with the failure recorded.
void writeFile(const QString& path, const QByteArray& contents)
{
    // QFile doesn't create missing folders, and neither the nested bundle folders nor the
    // autostart folder can be counted on to exist.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// A main bundle inside a folder of the given name, holding one helper bundle
// with the identifier above.
class LoginItemTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The override is static state and would otherwise carry over into the next test, pointing
        // at a folder that is deleted with this fixture.
        Bundle::overrideMainBundlePath({});
        if (const std::optional<QString> entry = LoginItem::entryPath(kIdentifier)) {
            QFile::remove(*entry);
        }
    }

    // Returns the helper's executable.
    QString makeBundle(const QString& folder, bool withExecutable = true)
    {
        const QString mainBundle = QDir(_root.path()).filePath(folder + QStringLiteral("/Reminders.app"));
        const QString helper = mainBundle + QStringLiteral("/Contents/Library/LoginItems/Helper.app");
        writeFile(helper + QStringLiteral("/Contents/Info.ini"),
                  "[Bundle]\nIdentifier=" + kIdentifier.toUtf8() + "\nExecutable=LaunchHelper\n");
        const QString executable = helper + QStringLiteral("/Contents/MacOS/LaunchHelper");
        // Without the executable, Info.ini still names one, which gives a helper that can be found
        // by identifier but not started.
        if (withExecutable) {
            writeFile(executable, "#!/bin/sh\n");
            // A file newly made by QFile has no execute permission, so it is granted here to make
            // the script a runnable program.
            QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // From here on, lookups go to the newest bundle. A test that calls this in a loop leaves
        // the earlier folders in place, but they are no longer the main bundle.
        Bundle::overrideMainBundlePath(mainBundle);
        return executable;
    }

    QString root() const { return _root.path(); }

private:
    QTemporaryDir _root;
};

TEST_F(LoginItemTest, EnablingWritesAnEntryThatStartsTheHelper)
{
    // The root goes into the expected Exec line unescaped, so the comparison holds only if the
    // temporary path has no character that would need quoting or escaping.
    ASSERT_FALSE(root().contains(QRegularExpression(QStringLiteral("[\\s\"'\\\\$`%]"))));
    struct Case {
        const char* folder;
        const char* execFolder; // the folder as the Exec line must spell it
    };
    // Two layers of escaping add up here. Inside a quoted argument, a dollar sign, double quote,
    // backtick or backslash gets a backslash before it, and the entry file's string rules then
    // double each backslash. So $5 is stored as \\$5 with two backslashes, and a single backslash
    // is stored as four. A percent sign starts a field code and is doubled instead, while the
    // quotes around the path already cover spaces, semicolons and the like.
    for (const Case& c : {
             Case{"Plain", "Plain"},
             Case{"My Applications", "My Applications"},
             Case{"cost $5", "cost \\\\$5"},
             Case{"say \"hi\"", "say \\\\\"hi\\\\\""},
             Case{"back`tick", "back\\\\`tick"},
             Case{"back\\slash", "back\\\\\\\\slash"},
             Case{"100% sure", "100%% sure"},
             Case{"it's; & | <fine>", "it's; & | <fine>"},
         }) {
        SCOPED_TRACE(c.folder);
        const QString executable = makeBundle(QString::fromUtf8(c.folder));
        // Checks the lookup by itself first, so that a wrong Exec line below points to the
        // escaping and not to a helper that wasn't found.
        ASSERT_EQ(LoginItem::helperExecutable(kIdentifier), executable);

        ASSERT_TRUE(LoginItem::setEnabled(kIdentifier, true));

        // Both values go into one arg call, which fills the placeholders in a single pass, so a
        // percent sign in a folder name can't be taken for a placeholder.
        const QString expectedExec = QStringLiteral("\"%1/%2/Reminders.app/Contents/Library/LoginItems/Helper.app/"
                                                    "Contents/MacOS/LaunchHelper\"")
                                         .arg(root(), QString::fromUtf8(c.execFolder));
        // The whole file is compared, so an extra key or a changed order fails as well. Each case
        // overwrites the entry of the one before, as the identifier stays the same.
        EXPECT_EQ(readAll(*LoginItem::entryPath(kIdentifier)), QStringLiteral("[Desktop Entry]\n"
                                                                              "Type=Application\n"
                                                                              "Name=LaunchHelper\n"
                                                                              "Exec=%1\n"
                                                                              "X-GNOME-Autostart-enabled=true\n"
                                                                              "NoDisplay=true\n")
                                                                   .arg(expectedExec));
        EXPECT_TRUE(LoginItem::isEnabled(kIdentifier));
    }
}

TEST_F(LoginItemTest, TheEntryLivesInTheUsersAutostartFolder)
{
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // No bundle is made here: the path follows from the identifier alone, whether or not such a
    // helper exists.
    EXPECT_EQ(LoginItem::entryPath(kIdentifier),
              configHome + QStringLiteral("/autostart/") + kIdentifier + QStringLiteral(".desktop"));
}

TEST_F(LoginItemTest, DisablingRemovesTheEntry)
{
    makeBundle(QStringLiteral("Apps"));
    ASSERT_TRUE(LoginItem::setEnabled(kIdentifier, true));

    EXPECT_TRUE(LoginItem::setEnabled(kIdentifier, false));

    EXPECT_FALSE(QFile::exists(*LoginItem::entryPath(kIdentifier)));
    EXPECT_FALSE(LoginItem::isEnabled(kIdentifier));
    // Disabling twice succeeds, since the wanted state, no entry, already holds.
    EXPECT_TRUE(LoginItem::setEnabled(kIdentifier, false));
}

TEST_F(LoginItemTest, AHelperThatNamesAnotherAsItsCompanionStartsAndStopsWithIt)
{
    const QString companion = QStringLiteral("com.example.Reminders.Agent");
    makeBundle(QStringLiteral("Apps"));
    // Uses the path that makeBundle has just set as the override, so it must come after that call.
    // The second helper then sits beside the first in the same LoginItems folder.
    const QString helper = Bundle::main().bundlePath() + QStringLiteral("/Contents/Library/LoginItems/Agent.app");
    writeFile(helper + QStringLiteral("/Contents/Info.ini"),
              "[Bundle]\nIdentifier=" + companion.toUtf8() +
                  "\nExecutable=Agent\nLoginCompanionOf=" + kIdentifier.toUtf8() + "\n");
    writeFile(helper + QStringLiteral("/Contents/MacOS/Agent"), "#!/bin/sh\n");
    QFile::setPermissions(helper + QStringLiteral("/Contents/MacOS/Agent"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The link runs one way: the companion names its leader, and asking for the companion's own
    // companions finds none.
    EXPECT_EQ(LoginItem::companions(kIdentifier), QStringList{companion});
    EXPECT_TRUE(LoginItem::companions(companion).isEmpty());

    ASSERT_TRUE(LoginItem::setEnabled(kIdentifier, true));
    EXPECT_TRUE(LoginItem::isEnabled(companion));
    // The companion gets an entry of its own that starts its own executable, not the leader's.
    EXPECT_TRUE(readAll(*LoginItem::entryPath(companion)).contains(QStringLiteral("/Agent.app/Contents/MacOS/Agent")));

    ASSERT_TRUE(LoginItem::setEnabled(kIdentifier, false));
    EXPECT_FALSE(LoginItem::isEnabled(companion));
    EXPECT_FALSE(LoginItem::isEnabled(kIdentifier));
}

TEST_F(LoginItemTest, EnablingFailsWithoutTheHelper)
{
    struct Case {
        const char* name;
        QString identifier;
        bool withExecutable;
    };
    // The first case has a complete bundle but asks for an identifier it doesn't hold. The second
    // finds the helper, whose executable is absent. Each case uses its own folder, so the
    // executable written for the first can't satisfy the second.
    for (const Case& c : {Case{"another identifier", QStringLiteral("com.example.Other"), true},
                          Case{"helper without its executable", kIdentifier, false}}) {
        SCOPED_TRACE(c.name);
        makeBundle(QString::fromUtf8(c.name), c.withExecutable);

        EXPECT_FALSE(LoginItem::setEnabled(c.identifier, true));

        // Both identifiers are plain file names, so entryPath has a value to dereference even
        // though enabling failed.
        EXPECT_FALSE(QFile::exists(*LoginItem::entryPath(c.identifier)));
        EXPECT_FALSE(LoginItem::isEnabled(c.identifier));
    }
}

TEST_F(LoginItemTest, AnEntrySwitchedOffReadsAsDisabled)
{
    struct Case {
        const char* name;
        QByteArray contents;
        bool enabled;
    };
    // An entry counts as enabled unless its own group says otherwise: a missing switch means on,
    // spaces around the equals sign are accepted, and Hidden under another group has no effect.
    // Without the [Desktop Entry] group the file is not a valid entry and reads as disabled.
    for (const Case& c : {
             Case{"enabled", "[Desktop Entry]\nType=Application\nExec=/bin/true\n", true},
             Case{"switched off", "[Desktop Entry]\nExec=/bin/true\nX-GNOME-Autostart-enabled = false\n", false},
             Case{"hidden", "[Desktop Entry]\nExec=/bin/true\nHidden=true\n", false},
             Case{"switch in another group", "[Desktop Entry]\nExec=/bin/true\n[Other]\nHidden=true\n", true},
             Case{"no entry group", "Exec=/bin/true\n", false},
         }) {
        SCOPED_TRACE(c.name);
        // Writes the entry directly, as another program might, with no bundle in place: the state
        // is read from the file alone.
        writeFile(*LoginItem::entryPath(kIdentifier), c.contents);

        EXPECT_EQ(LoginItem::isEnabled(kIdentifier), c.enabled);
    }
}

TEST_F(LoginItemTest, IdentifiersThatAreNoPlainFileNameAreRefused)
{
    makeBundle(QStringLiteral("Apps"));
    // The identifier becomes a file name, so a separator could lead out of the autostart folder:
    // ../escape would land one level above it. A leading dot or a line break is refused too.
    for (const QString& identifier : {QString(), QStringLiteral("../escape"), QStringLiteral("a/b"),
                                      QStringLiteral(".hidden"), QStringLiteral("line\nbreak")}) {
        SCOPED_TRACE(identifier.toStdString());
        EXPECT_EQ(LoginItem::entryPath(identifier), std::nullopt);
        EXPECT_FALSE(LoginItem::setEnabled(identifier, true));
        // Disabling fails here, unlike disabling a valid identifier that has no entry, which
        // succeeds.
        EXPECT_FALSE(LoginItem::setEnabled(identifier, false));
        EXPECT_FALSE(LoginItem::isEnabled(identifier));
    }
}

} // namespace
