#pragma once

#include "platform/notifications/UserNotification.h"

#include <QString>

#include <vector>

namespace platform::notifications {

// The scheduled notifications kept in one JSON file of a directory, so that
// they outlive the program. The file is replaced whole and atomically, and
// is readable and writable by the user alone (0600). Not synchronised: its
// owner calls it from one thread at a time.
class ScheduledNotificationFile {
public:
    explicit ScheduledNotificationFile(const QString& directory);

    const QString& path() const { return _path; }

    // The notifications in the file, in its order; none when there is no file.
    // An unreadable file, or entries without an identifier, are logged and
    // skipped.
    std::vector<UserNotification> read() const;

    // Replaces the file's contents with the notifications; returns whether
    // they reached the disk (failures are logged, and the old file stays).
    bool write(const std::vector<UserNotification>& notifications) const;

private:
    QString _directory;
    QString _path;
};

} // namespace platform::notifications
