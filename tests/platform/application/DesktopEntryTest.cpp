/*
 * Checks how an application registers itself with the desktop: ensureDesktopEntry writes the entry
 * file and makes it the default handler of a URL scheme in mimeapps.list, and execValue quotes the
 * program path for the entry. The fixture clears both places before each test, then the tests lay
 * down earlier contents, call ensure and compare the files. For quoting, commandOf reads a value
 * back in the way a desktop would, so that writer and reader are checked against each other.
 */
#include "platform/application/ApplicationInstance.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using platform::ApplicationInstance;
using platform::DesktopEntry;

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same to the caller.
QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeFile(const QString& path, const QString& contents)
{
    // The fixture removes the applications directory, so it has to be made again before a file can
    // be opened in it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents.toUtf8());
}

// The command a desktop reads back from an Exec value: string escapes
// first, then quoting, then field codes, as the desktop entry rules give
// the order.
QStringList commandOf(const QString& exec)
{
    QString unescaped;
    for (qsizetype index = 0; index < exec.size(); ++index) {
        if (exec.at(index) == u'\\' && index + 1 < exec.size()) {
            const QChar next = exec.at(++index);
            unescaped += next == u's' ? QChar(u' ') : next == u'n' ? QChar(u'\n') : next;
        } else {
            unescaped += exec.at(index);
        }
    }
    QStringList arguments;
    QString current;
    bool quoted = false;
    bool inArgument = false;
    for (qsizetype index = 0; index < unescaped.size(); ++index) {
        const QChar character = unescaped.at(index);
        // Inside quotes a backslash escapes only these four characters; before any other it is an
        // ordinary character. With the pass above, one backslash in a path needs four in the file:
        // four become two, and two become one.
        if (quoted && character == u'\\' && index + 1 < unescaped.size() &&
            QStringLiteral("\"`$\\").contains(unescaped.at(index + 1))) {
            current += unescaped.at(++index);
        } else if (character == u'"') {
            quoted = !quoted;
            // Set by the quote itself, so that "" counts as an empty argument instead of
            // vanishing.
            inArgument = true;
        } else if (character == u'%' && index + 1 < unescaped.size() && unescaped.at(index + 1) == u'%') {
            // Only a doubled percent sign is folded. A field code such as %u falls through to the
            // last branch and stays in the result as written, so tests can look for it.
            current += u'%';
            ++index;
        } else if (!quoted && character == u' ') {
            // Guards against runs of spaces, which would otherwise add empty arguments.
            if (inArgument) {
                arguments.append(current);
            }
            current.clear();
            inArgument = false;
        } else if (!quoted && QStringLiteral("\"'`$\\<>~|&;*?#()").contains(character)) {
            // Gives up with a marker in place of the arguments, so that a quoting mistake shows in
            // the failed comparison.
            return {QStringLiteral("<unquoted reserved character>")};
        } else {
            current += character;
            inArgument = true;
        }
    }
    if (quoted) {
        return {QStringLiteral("<unterminated quote>")};
    }
    if (inArgument) {
        arguments.append(current);
    }
    return arguments;
}

class DesktopEntryTest : public ::testing::Test {
protected:
    // The paths are the same for every test, so files written by one would otherwise be found by
    // the next.
    void SetUp() override
    {
        QDir(applicationsPath).removeRecursively();
        QFile::remove(mimeAppsPath);
    }

    DesktopEntry entry(const QString& executable = QStringLiteral("/opt/app/bin/app")) const
    {
        // Filled by position: file name, display name, executable, icon, scheme, comment. The
        // invalid entries further down use the same order.
        return {QStringLiteral("app.desktop"),      QStringLiteral("App"),  executable,
                QStringLiteral("/opt/app/app.svg"), QStringLiteral("tarn"), QStringLiteral("Reminders")};
    }

    // Reports the error text on failure and also returns the result, so that a test can stop with
    // ASSERT_TRUE before it reads files that were not written.
    bool ensure(const DesktopEntry& desktopEntry)
    {
        QString error;
        const bool written = ApplicationInstance::ensureDesktopEntry(desktopEntry, &error);
        EXPECT_TRUE(written) << error.toStdString();
        return written;
    }

    const QString applicationsPath =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
    // Built from applicationsPath, which therefore has to be declared first.
    const QString entryPath = applicationsPath + QStringLiteral("/app.desktop");
    const QString mimeAppsPath =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
};

TEST_F(DesktopEntryTest, MissingEntryIsWrittenAndMadeTheSchemeHandler)
{
    ASSERT_TRUE(ensure(entry()));

    EXPECT_EQ(readFile(entryPath), QStringLiteral("[Desktop Entry]\n"
                                                  "Type=Application\n"
                                                  "Version=1.5\n"
                                                  "Name=App\n"
                                                  "Comment=Reminders\n"
                                                  "Exec=\"/opt/app/bin/app\" %u\n"
                                                  "Icon=/opt/app/app.svg\n"
                                                  "Terminal=false\n"
                                                  "MimeType=x-scheme-handler/tarn;\n"));
    EXPECT_EQ(readFile(mimeAppsPath), QStringLiteral("[Default Applications]\nx-scheme-handler/tarn=app.desktop\n"));
}

TEST_F(DesktopEntryTest, EntryStartingAnotherProgramIsRewritten)
{
    // The scheme is already claimed here, so the old program path is the one reason left to
    // rewrite the entry.
    writeFile(entryPath, QStringLiteral("[Desktop Entry]\nType=Application\nName=App\n"
                                        "Exec=\"/old/place/app\" %u\nMimeType=x-scheme-handler/tarn;\n"));

    ASSERT_TRUE(ensure(entry()));

    EXPECT_TRUE(readFile(entryPath).contains(QStringLiteral("\nExec=\"/opt/app/bin/app\" %u\n")));
    EXPECT_FALSE(readFile(entryPath).contains(QStringLiteral("/old/place")));
}

TEST_F(DesktopEntryTest, EntryNotClaimingTheSchemeIsRewritten)
{
    // The counterpart: the program is right and only the MIME type is not.
    writeFile(entryPath, QStringLiteral("[Desktop Entry]\nType=Application\nName=App\n"
                                        "Exec=\"/opt/app/bin/app\" %u\nMimeType=text/plain;\n"));

    ASSERT_TRUE(ensure(entry()));

    EXPECT_TRUE(readFile(entryPath).contains(QStringLiteral("\nMimeType=x-scheme-handler/tarn;\n")));
}

TEST_F(DesktopEntryTest, EntryThatStandsIsLeftAlone)
{
    ASSERT_TRUE(ensure(entry()));
    // The added lines are ones the code would not write itself. They survive only if the second
    // call leaves both files as they are, or at least keeps every byte.
    const QString edited = readFile(entryPath) + QStringLiteral("X-Edited-By-User=true\n");
    writeFile(entryPath, edited);
    const QString list = readFile(mimeAppsPath) + QStringLiteral("# a note of the user's\n");
    writeFile(mimeAppsPath, list);

    ASSERT_TRUE(ensure(entry()));

    EXPECT_EQ(readFile(entryPath), edited);
    EXPECT_EQ(readFile(mimeAppsPath), list);
}

TEST_F(DesktopEntryTest, MimeAppsListKeepsEveryOtherLine)
{
    // In the second case the same key also stands under [Removed Associations]; it must not be
    // taken for the default, and the new line goes in before the blank line that ends the group.
    // The third text lacks a final line break, which has to be added before the blank line and the
    // new group, or the header would run on from the last entry.
    const struct {
        const char* what;
        QString before;
        QString after;
    } cases[] = {
        {"another handler is replaced in place",
         "# mine\n[Default Applications]\ntext/html=browser.desktop\nx-scheme-handler/tarn=other.desktop\n"
         "image/png=viewer.desktop\n\n[Added Associations]\ntext/plain=editor.desktop;\n",
         "# mine\n[Default Applications]\ntext/html=browser.desktop\nx-scheme-handler/tarn=app.desktop\n"
         "image/png=viewer.desktop\n\n[Added Associations]\ntext/plain=editor.desktop;\n"},
        {"the handler is added at the end of its group",
         "[Default Applications]\ntext/html=browser.desktop\n\n[Removed Associations]\n"
         "x-scheme-handler/tarn=app.desktop;\n",
         "[Default Applications]\ntext/html=browser.desktop\nx-scheme-handler/tarn=app.desktop\n\n"
         "[Removed Associations]\nx-scheme-handler/tarn=app.desktop;\n"},
        {"the group is added when missing", "[Added Associations]\ntext/plain=editor.desktop;",
         "[Added Associations]\ntext/plain=editor.desktop;\n\n[Default Applications]\n"
         "x-scheme-handler/tarn=app.desktop\n"},
        {"a default listing the handler first stands",
         "[Default Applications]\nx-scheme-handler/tarn=app.desktop;other.desktop;\n",
         "[Default Applications]\nx-scheme-handler/tarn=app.desktop;other.desktop;\n"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Only the list is put back for each case. The desktop entry written in the first round
        // still stands in the later ones, so the list has to be looked after even when the entry
        // needs no change.
        writeFile(mimeAppsPath, testCase.before);

        ASSERT_TRUE(ensure(entry()));

        EXPECT_EQ(readFile(mimeAppsPath), testCase.after);
    }
}

TEST_F(DesktopEntryTest, ExecQuotesThePathSoNoCharacterChangesTheCommand)
{
    // Seen without the C++ escapes, a quote in the path is written as \\" and a dollar sign as
    // \\$: one backslash for the quoting, doubled by the string escape. A backslash in the path
    // becomes four, and a percent sign is doubled.
    const struct {
        QString executable;
        QString exec;
    } written[] = {
        {"/opt/My Apps/say \"hi\"/app", "\"/opt/My Apps/say \\\\\"hi\\\\\"/app\" %u"},
        {"/opt/a\\b", "\"/opt/a\\\\\\\\b\" %u"},
        {"/opt/100%/$HOME/`id`/app", "\"/opt/100%%/\\\\$HOME/\\\\`id\\\\`/app\" %u"},
    };
    for (const auto& testCase : written) {
        SCOPED_TRACE(testCase.executable.toStdString());
        // The entry of the previous round names another program, so each round makes the code
        // rewrite it.
        ASSERT_TRUE(ensure(entry(testCase.executable)));
        EXPECT_TRUE(readFile(entryPath).contains(QStringLiteral("\nExec=") + testCase.exec + u'\n'));
    }

    // These are checked by reading back, not by exact text. In "/opt/50%u/%%/a" the percent signs
    // are part of the path: unless doubled, %u would be a field code and %% would shrink to one
    // sign.
    const QString awkward[] = {
        "/opt/app/bin/app",   "/home/j/My Apps/app", "/opt/it's/app",     "/opt/\"quoted\"/app",
        "/opt/back\\slash",   "/opt/$(rm -rf ~)/a",  "/opt/`id`/a",       "/opt/50%u/%%/a",
        "/opt/a;b&c|d>e<f/a", "/opt/Grüße/日本/a",   "/opt/trailing\\\\", "/ leading/ space",
    };
    for (const QString& executable : awkward) {
        SCOPED_TRACE(executable.toStdString());
        const QStringList command = commandOf(ApplicationInstance::execValue(executable));
        // Exactly two arguments: a space in the path must not split it, and the %u for the URL
        // must stay outside the path.
        EXPECT_EQ(command, (QStringList{executable, QStringLiteral("%u")}));
    }
}

TEST_F(DesktopEntryTest, InvalidEntriesAreRefusedWithoutWriting)
{
    // Each entry has a single flaw, so a refusal can be put down to it. The last name is one
    // space, which counts as no name.
    const struct {
        const char* what;
        DesktopEntry entry;
    } cases[] = {
        {"a file name with a folder", {"../app.desktop", "App", "/opt/app", "", "tarn", ""}},
        {"a file name that is no desktop entry", {"app", "App", "/opt/app", "", "tarn", ""}},
        {"a scheme with a space", {"app.desktop", "App", "/opt/app", "", "ta rn", ""}},
        {"a scheme starting with a digit", {"app.desktop", "App", "/opt/app", "", "1tarn", ""}},
        {"no scheme", {"app.desktop", "App", "/opt/app", "", "", ""}},
        {"a relative program", {"app.desktop", "App", "bin/app", "", "tarn", ""}},
        {"a program path with a line break", {"app.desktop", "App", "/opt/a\nb", "", "tarn", ""}},
        {"no name", {"app.desktop", " ", "/opt/app", "", "tarn", ""}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        QString error;

        EXPECT_FALSE(ApplicationInstance::ensureDesktopEntry(testCase.entry, &error));

        // A refusal must come with a reason for the caller to show or log.
        EXPECT_FALSE(error.isEmpty());
        // Holds as well when the directory does not exist. Both files are checked, since refusing
        // only after writing one would leave half a registration.
        EXPECT_TRUE(QDir(applicationsPath).isEmpty());
        EXPECT_FALSE(QFile::exists(mimeAppsPath));
    }
}

TEST_F(DesktopEntryTest, TextFieldsCannotAddLines)
{
    // A raw line break in the name would start a second Exec line and so change the program. It
    // has to come out as the two characters \n, a leading space as \s, and a backslash doubled.
    DesktopEntry sneaky = entry();
    sneaky.name = QStringLiteral("App\nExec=/bin/evil");
    sneaky.comment = QStringLiteral(" spaced\\out");

    ASSERT_TRUE(ensure(sneaky));

    const QString contents = readFile(entryPath);
    EXPECT_TRUE(contents.contains(QStringLiteral("\nName=App\\nExec=/bin/evil\n")));
    EXPECT_TRUE(contents.contains(QStringLiteral("\nComment=\\sspaced\\\\out\n")));
    // Counts only real line starts. The text Exec= inside the name follows a backslash and an n,
    // so it does not match.
    EXPECT_EQ(contents.count(QStringLiteral("\nExec=")), 1);
}

} // namespace
