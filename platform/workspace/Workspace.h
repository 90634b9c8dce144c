#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The desktop's launcher of applications.
class Workspace {
public:
    // Starts the application at the path, detached from the caller, with the
    // arguments (none by default): an executable regular file is run as it is; a bundle
    // folder through the executable its properties name. The path never
    // passes through a shell. Returns whether the program was started; a path
    // that is neither of the two, or whose executable is missing or not
    // executable, starts nothing and fails.
    static bool launchApplication(const QString& path, const QStringList& arguments = {});
};

} // namespace platform
