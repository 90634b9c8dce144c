#pragma once

#include <QString>

#include <optional>

namespace platform {

// An application bundle: a folder "Name.app" holding Contents/MacOS (the
// executable), Contents/Resources and Contents/Info.ini (the bundle's
// properties: identifier and executable name).
class Bundle {
public:
    explicit Bundle(QString bundlePath);

    // The bundle of the running executable: two levels above the executable
    // when it lies in Contents/MacOS of a ".app" folder, else the executable's
    // own folder.
    static Bundle main();

    // Makes main() answer with the given folder (tests, which do not run
    // from inside a bundle); an empty path restores the default.
    static void overrideMainBundlePath(const QString& bundlePath);

    const QString& bundlePath() const { return _path; }
    QString resourcePath() const;
    QString bundleIdentifier() const;
    // The executable named by the bundle's properties, or nothing.
    std::optional<QString> executablePath() const;
    // The resource "name.extension" when it exists.
    std::optional<QString> pathForResource(const QString& name, const QString& extension) const;
    // The value of a key of the bundle's properties; empty when absent.
    QString infoValue(const QString& key) const;

private:
    QString _path;
};

} // namespace platform
