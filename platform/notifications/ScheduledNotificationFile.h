#pragma once

#include "platform/notifications/UserNotification.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform::sql {
class Connection;
}

namespace platform::notifications {

// The scheduled notifications kept in a SQLite file of a directory, one row
// per notification, so that they outlive the program and a change writes
// only its own rows. Every save is one transaction: a crash in the middle of
// one leaves the file as it was before it. The file and its journals are
// readable and writable by the user alone (0600).
//
// Several processes may keep the same file (the application and its
// notification agent), each through an object of its own; what they read is
// treated as untrusted: rows that cannot be a notification are logged and
// skipped, and a file that is not such a database is logged and set aside
// (as "<name>.unreadable") for a new one. A schedule in the older format,
// one JSON file, is moved into the database when it is first opened.
//
// Not synchronised: its owner calls it from one thread at a time.
class ScheduledNotificationFile {
public:
    explicit ScheduledNotificationFile(const QString& directory);
    ~ScheduledNotificationFile();
    ScheduledNotificationFile(const ScheduledNotificationFile&) = delete;
    ScheduledNotificationFile& operator=(const ScheduledNotificationFile&) = delete;

    const QString& path() const { return _path; }

    // The notifications in the file, in the order they were saved; none when
    // there is no file or it cannot be read (logged).
    std::vector<UserNotification> read();

    // Replaces the file's contents with the notifications, in their order.
    // Returns whether they reached the file (failures are logged, and the
    // file stays as it was).
    bool write(const std::vector<UserNotification>& notifications);

    // In one transaction, removes the notifications with the identifiers and
    // puts each changed one in place of any with its identifier, after every
    // one saved before, in the order given. Costs what the changes cost,
    // whatever the number kept. Returns whether the changes reached the file
    // (failures are logged, and the file stays as it was).
    bool apply(const std::vector<UserNotification>& changed, const std::vector<QString>& removed);

    // In one transaction, removes the notifications from the schedule and
    // records them as delivered, for takeDelivered. Returns whether that
    // reached the file (failures are logged, and the file stays as it was).
    bool deliver(const std::vector<UserNotification>& delivered);
    // The delivered notification with the identifier, removed from the
    // record; nothing when there is none.
    std::optional<UserNotification> takeDelivered(const QString& identifier);
    // Forgets every delivered notification recorded; whether that worked.
    bool clearDelivered();

    // Grows with every save by any process, so that a reader can tell
    // whether there is anything new to read; nothing when the file cannot be
    // read.
    std::optional<std::int64_t> generation();

    // Lets go of the file until the next call; a process that keeps the file
    // with others calls it between its turns.
    void close();

private:
    sql::Connection* connection();
    bool openConnection();
    // Moves the older format's schedule into the new database, noting
    // whether it could be read.
    bool importLegacy(sql::Connection& connection, std::optional<bool>& read) const;
    enum class Save { Apply, ReplaceAll, Deliver };
    bool saveInTransaction(const std::vector<UserNotification>& changed, const std::vector<QString>& removed,
                           Save kind);

    QString _directory;
    QString _path;
    QString _legacyPath;
    std::unique_ptr<sql::Connection> _connection;
    std::int64_t _nextPosition = 0;
};

} // namespace platform::notifications
