/*
 * Turns login items on and off by writing and deleting desktop entries in the user's autostart
 * folder. Those files are the only state: nothing is cached, and each query reads the disk again.
 * A change runs from setEnabled through setEntry, once per companion and once for the helper
 * itself; entryPath vets the identifier before any file is touched, and helperExecutable supplies
 * the program to start.
 */
#include "platform/loginitem/LoginItem.h"

#include "platform/core/Bundle.h"
#include "platform/core/DesktopEntryText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace platform {

namespace {

constexpr QLatin1StringView kLoginItemsFolder("Contents/Library/LoginItems");
constexpr QLatin1StringView kBundlePattern("*.app");
// A helper whose properties name another helper here starts and stops at
// login with that one.
constexpr QLatin1StringView kCompanionKey("LoginCompanionOf");
constexpr QLatin1StringView kAutostartFolder("autostart");
constexpr QLatin1StringView kEntryExtension(".desktop");
constexpr QLatin1StringView kEntryGroup("[Desktop Entry]");
constexpr QLatin1StringView kHiddenKey("Hidden");
constexpr QLatin1StringView kEnabledKey("X-GNOME-Autostart-enabled");
constexpr QLatin1StringView kTrue("true");
constexpr QLatin1StringView kFalse("false");

// The identifier becomes a file name, so a slash, which could lead out of the folder as in "../x",
// is refused, as are a leading dot and control characters.
bool isPlainName(const QString& identifier)
{
    if (identifier.isEmpty() || identifier.startsWith(u'.') || identifier.contains(u'/')) {
        return false;
    }
    return std::none_of(identifier.cbegin(), identifier.cend(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Arguments are filled in one pass, so a "%" in a path is never read as a
// placeholder.
QString entryText(const QString& name, const QString& executable)
{
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "X-GNOME-Autostart-enabled=true\n"
                          "NoDisplay=true\n")
        .arg(desktopEntryEscapedString(name), desktopEntryEscapedString(desktopEntryQuotedArgument(executable)));
}

bool writeEntry(const QString& path, const QByteArray& contents)
{
    if (!QDir().mkpath(QFileInfo(path).path())) {
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed or
    // short write leaves the earlier entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    return file.write(contents) == contents.size() && file.commit();
}

bool removeEntry(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one, hence the second test. An entry
    // already absent counts as success, so disabling twice returns true both times.
    if (!info.exists() && !info.isSymLink()) {
        return true;
    }
    return QFile::remove(path);
}

// Whether the file is an entry that its desktop group does not switch off,
// read the way the session's autostart reads it.
bool isSwitchedOn(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    bool inEntryGroup = false;
    bool sawEntryGroup = false;
    bool switchedOn = true;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            // Any other group header ends the entry group, so keys of the same name further down
            // are ignored.
            inEntryGroup = line == kEntryGroup;
            sawEntryGroup = sawEntryGroup || inEntryGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inEntryGroup || equals < 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // Either key is enough to switch the entry off, and no later line switches it on again. A
        // commented line such as "#Hidden=true" does not match, since its key reads "#Hidden".
        if ((key == kHiddenKey && value == kTrue) || (key == kEnabledKey && value == kFalse)) {
            switchedOn = false;
        }
    }
    // A file without the entry group, an empty one for instance, does not count as switched on.
    return sawEntryGroup && switchedOn;
}

} // namespace

bool LoginItem::setEnabled(const QString& identifier, bool enabled)
{
    bool companionsStand = true;
    for (const QString& companion : companions(identifier)) {
        // setEntry stands left of the && so that one failing companion does not keep the rest from
        // being handled. Only direct companions are followed, and nothing is rolled back: false
        // can mean that some entries did change.
        companionsStand = setEntry(companion, enabled) && companionsStand;
    }
    return setEntry(identifier, enabled) && companionsStand;
}

bool LoginItem::setEntry(const QString& identifier, bool enabled)
{
    const std::optional<QString> path = entryPath(identifier);
    if (!path) {
        return false;
    }
    // Removal comes before the search for the executable, so the entry of a helper that is gone
    // can still be deleted.
    if (!enabled) {
        return removeEntry(*path);
    }
    const std::optional<QString> executable = helperExecutable(identifier);
    if (!executable) {
        return false;
    }
    // The whole file is replaced, which also clears a "Hidden=true" left in it. The entry holds an
    // absolute path, so after the bundle moves it must be enabled again to point to the new place.
    return writeEntry(*path, entryText(QFileInfo(*executable).fileName(), *executable).toUtf8());
}

bool LoginItem::isEnabled(const QString& identifier)
{
    const std::optional<QString> path = entryPath(identifier);
    // Only the entry is consulted; whether its helper still exists is not checked.
    return path && isSwitchedOn(*path);
}

QStringList LoginItem::companions(const QString& identifier)
{
    QStringList found;
    for (const Bundle& bundle : helperBundles()) {
        // Without the check for an empty identifier, a helper whose property reads as empty would
        // match it.
        if (!identifier.isEmpty() && bundle.infoValue(kCompanionKey) == identifier) {
            found.append(bundle.bundleIdentifier());
        }
    }
    return found;
}

std::vector<Bundle> LoginItem::helperBundles()
{
    const QDir loginItems(QDir(Bundle::main().bundlePath()).filePath(kLoginItemsFolder));
    std::vector<Bundle> bundles;
    // Sorting by name fixes the order in which helpers are searched; a missing folder simply gives
    // no bundles.
    for (const QString& helper :
         loginItems.entryList({kBundlePattern}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        bundles.emplace_back(loginItems.filePath(helper));
    }
    return bundles;
}

std::optional<QString> LoginItem::helperExecutable(const QString& identifier)
{
    if (identifier.isEmpty()) {
        return std::nullopt;
    }
    for (const Bundle& bundle : helperBundles()) {
        if (bundle.bundleIdentifier() != identifier) {
            continue;
        }
        const std::optional<QString> executable = bundle.executablePath();
        // A matching bundle without a usable executable does not end the search: a later one with
        // the same identifier may still serve.
        if (!executable) {
            continue;
        }
        const QFileInfo info(*executable);
        if (info.isFile() && info.isExecutable()) {
            return info.absoluteFilePath();
        }
    }
    return std::nullopt;
}

std::optional<QString> LoginItem::entryPath(const QString& identifier)
{
    if (!isPlainName(identifier)) {
        return std::nullopt;
    }
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (configHome.isEmpty()) {
        return std::nullopt;
    }
    // The identifier "org.example.helper" gives "autostart/org.example.helper.desktop" under the
    // configuration folder. The path is only built here; the file need not exist.
    return QDir(configHome).filePath(kAutostartFolder + u'/' + identifier + kEntryExtension);
}

} // namespace platform
