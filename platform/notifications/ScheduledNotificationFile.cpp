/*
 * Keeps the schedule, and the notifications delivered by a stand-by process, in a SQLite database
 * that is opened by the first call needing it. Opening makes the file private, runs the
 * migrations, brings in the older JSON list and works out the next free position. write, apply and
 * deliver all go through saveInTransaction, which changes the rows and raises the generation count
 * in one transaction, so another process sees a whole save or none of it. What is read back is
 * checked, and entries without an identifier are not taken as notifications.
 */
#include "platform/notifications/ScheduledNotificationFile.h"

#include "platform/core/Log.h"
#include "platform/sql/Connection.h"
#include "platform/sql/Migrator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::notifications {

namespace {

constexpr auto kFileName = "scheduled-notifications.sqlite";
// The format before the database: the whole list in one JSON document.
constexpr auto kLegacyFileName = "scheduled-notifications.json";
constexpr auto kUnreadableSuffix = ".unreadable";
constexpr mode_t kFileMode = 0600;
// 1: the schedule; 2: the record of notifications delivered by a stand-by
// process.
constexpr std::int64_t kScheduleVersion = 1;
constexpr std::int64_t kDeliveredVersion = 2;
// Room for a long schedule and its index in memory (allocated as used): with
// SQLite's default of 2 MiB, thousands of notifications no longer fit, and
// every save reads the pages it changes back from the file.
constexpr int kCacheKibibytes = 16 * 1024;

constexpr auto kNotificationsKey = "notifications";
constexpr auto kIdentifierKey = "identifier";
constexpr auto kTitleKey = "title";
constexpr auto kSubtitleKey = "subtitle";
constexpr auto kInformativeTextKey = "informativeText";
constexpr auto kDeliveryDateKey = "deliveryDate";
constexpr auto kPlaysSoundKey = "playsSound";
constexpr auto kHasActionButtonKey = "hasActionButton";
constexpr auto kActionButtonTitleKey = "actionButtonTitle";
constexpr auto kUserInfoKey = "userInfo";

// Safe to run twice: two processes that open a new file at once may both
// find it without a schema, and the second then waits for the first.
constexpr auto kCreateSchema = "CREATE TABLE IF NOT EXISTS scheduled ("
                               " identifier TEXT PRIMARY KEY NOT NULL,"
                               " position INTEGER NOT NULL,"
                               " title TEXT, subtitle TEXT, informativeText TEXT,"
                               " deliveryDate INTEGER,"
                               " playsSound INTEGER, hasActionButton INTEGER, actionButtonTitle TEXT,"
                               " userInfo TEXT);"
                               "CREATE TABLE IF NOT EXISTS saves (generation INTEGER NOT NULL);"
                               "INSERT INTO saves (generation) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM saves);";
// The same columns as the schedule, so that bindNotification and fromRow serve both tables.
constexpr auto kCreateDelivered = "CREATE TABLE IF NOT EXISTS delivered ("
                                  " identifier TEXT PRIMARY KEY NOT NULL,"
                                  " position INTEGER NOT NULL,"
                                  " title TEXT, subtitle TEXT, informativeText TEXT,"
                                  " deliveryDate INTEGER,"
                                  " playsSound INTEGER, hasActionButton INTEGER, actionButtonTitle TEXT,"
                                  " userInfo TEXT);";
// The column order must match the parameter numbers in bindNotification. A second delivery under
// the same identifier replaces the first.
constexpr auto kInsertDelivered =
    "INSERT OR REPLACE INTO delivered (identifier, position, title, subtitle, informativeText,"
    " deliveryDate, playsSound, hasActionButton, actionButtonTitle, userInfo)"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// fromRow reads these columns by index, from identifier at 0 to userInfo at 8, so this list and
// the one in kSelectAll must keep the same order.
constexpr auto kSelectDelivered = "SELECT identifier, title, subtitle, informativeText, deliveryDate, playsSound,"
                                  " hasActionButton, actionButtonTitle, userInfo FROM delivered WHERE identifier = ?";
constexpr auto kDeleteDelivered = "DELETE FROM delivered WHERE identifier = ?";
constexpr auto kClearDelivered = "DELETE FROM delivered";
constexpr auto kSelectAll = "SELECT identifier, title, subtitle, informativeText, deliveryDate, playsSound,"
                            " hasActionButton, actionButtonTitle, userInfo FROM scheduled ORDER BY position";
// Updated in place when the identifier is there already, so that neither
// the row nor the identifier's index moves.
constexpr auto kUpsert = "INSERT INTO scheduled (identifier, position, title, subtitle, informativeText,"
                         " deliveryDate, playsSound, hasActionButton, actionButtonTitle, userInfo)"
                         " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                         " ON CONFLICT (identifier) DO UPDATE SET position = excluded.position,"
                         " title = excluded.title, subtitle = excluded.subtitle,"
                         " informativeText = excluded.informativeText, deliveryDate = excluded.deliveryDate,"
                         " playsSound = excluded.playsSound, hasActionButton = excluded.hasActionButton,"
                         " actionButtonTitle = excluded.actionButtonTitle, userInfo = excluded.userInfo";
constexpr auto kDelete = "DELETE FROM scheduled WHERE identifier = ?";
constexpr auto kDeleteAll = "DELETE FROM scheduled";
// With rows at positions 0, 1 and 5 this gives 6. On an empty table MAX is NULL, and the result is
// 0.
constexpr auto kNextPosition = "SELECT COALESCE(MAX(position) + 1, 0) FROM scheduled";
// The table holds the single row that kCreateSchema put there, so no WHERE is needed.
constexpr auto kCountSave = "UPDATE saves SET generation = generation + 1";
constexpr auto kSelectGeneration = "SELECT generation FROM saves";

constexpr auto kUnreadableMessage = "UserNotificationCenter: ignoring the unreadable scheduled notifications in %@: %@";
constexpr auto kSkippedEntryMessage = "UserNotificationCenter: skipping a scheduled notification without identifier "
                                      "in %@";
constexpr auto kWriteFailedMessage = "UserNotificationCenter: could not save the scheduled notifications to %@: %@";

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

// The user information as one compact JSON object, which is "{}" when there is none. userInfoFrom
// is its counterpart on reading.
QString userInfoText(const UserNotification& notification)
{
    QJsonObject userInfo;
    for (const auto& [name, value] : notification.userInfo()) {
        userInfo.insert(name, value);
    }
    return QString::fromUtf8(QJsonDocument(userInfo).toJson(QJsonDocument::Compact));
}

// Only string values are user information; anything else is left out.
UserNotification::UserInfo userInfoFrom(const QJsonObject& info)
{
    UserNotification::UserInfo userInfo;
    for (auto entry = info.begin(); entry != info.end(); ++entry) {
        if (entry.value().isString()) {
            userInfo.emplace(entry.key(), entry.value().toString());
        }
    }
    return userInfo;
}

// Only a missing or empty identifier rejects the entry. Other values that are absent or of the
// wrong type fall back to empty text or false.
std::optional<UserNotification> fromJson(const QJsonObject& object)
{
    const QString identifier = object.value(key(kIdentifierKey)).toString();
    if (identifier.isEmpty()) {
        return std::nullopt;
    }
    UserNotification notification;
    notification.setIdentifier(identifier);
    notification.setTitle(object.value(key(kTitleKey)).toString());
    notification.setSubtitle(object.value(key(kSubtitleKey)).toString());
    notification.setInformativeText(object.value(key(kInformativeTextKey)).toString());
    notification.setPlaysSound(object.value(key(kPlaysSoundKey)).toBool());
    notification.setHasActionButton(object.value(key(kHasActionButtonKey)).toBool());
    notification.setActionButtonTitle(object.value(key(kActionButtonTitleKey)).toString());
    const QJsonValue date = object.value(key(kDeliveryDateKey));
    // Without a number the date stays unset, which is not the same as a date of 0.
    if (date.isDouble()) {
        notification.setDeliveryDate(date.toInteger());
    }
    notification.setUserInfo(userInfoFrom(object.value(key(kUserInfoKey)).toObject()));
    return notification;
}

// The schedule of the older format, or nothing (logged) when it cannot be read.
std::optional<std::vector<UserNotification>> readLegacy(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Log::write(key(kUnreadableMessage), path, file.errorString());
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // A document that does not parse, or has no list under its key, is given up as a whole, while
    // a bad entry inside the list costs only that entry.
    if (error.error != QJsonParseError::NoError || !document.isObject() ||
        !document.object().value(key(kNotificationsKey)).isArray()) {
        Log::write(key(kUnreadableMessage), path,
                   error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a list"));
        return std::nullopt;
    }
    std::vector<UserNotification> notifications;
    for (const QJsonValue& entry : document.object().value(key(kNotificationsKey)).toArray()) {
        if (std::optional<UserNotification> notification = fromJson(entry.toObject())) {
            notifications.push_back(std::move(*notification));
        } else {
            Log::write(key(kSkippedEntryMessage), path);
        }
    }
    return notifications;
}

// Fills the parameters shared by kUpsert and kInsertDelivered. Parameters count from 1 and include
// the position, while the columns in fromRow count from 0 and leave it out, so the title is
// parameter 3 here and column 1 there. Binding stops at the first failure and returns false.
bool bindNotification(sql::Statement& statement, const UserNotification& notification, std::int64_t position)
{
    // An absent date is stored as NULL, so that fromRow can tell it from the date 0.
    const std::optional<std::int64_t> date = notification.deliveryDate();
    return statement.bind(1, notification.identifier()) && statement.bind(2, position) &&
           statement.bind(3, notification.title()) && statement.bind(4, notification.subtitle()) &&
           statement.bind(5, notification.informativeText()) &&
           statement.bind(6, date ? sql::Value(*date) : sql::Value(sql::Null{})) &&
           statement.bind(7, std::int64_t(notification.playsSound())) &&
           statement.bind(8, std::int64_t(notification.hasActionButton())) &&
           statement.bind(9, notification.actionButtonTitle()) && statement.bind(10, userInfoText(notification));
}

// A row as the file holds it, checked as outside input: a row without an
// identifier, or with a date that is not a number, is no notification.
std::optional<UserNotification> fromRow(const sql::Statement& row)
{
    const QString identifier = row.text(0).value_or(QString());
    const sql::Value date = row.value(4);
    if (identifier.isEmpty() ||
        !(std::holds_alternative<sql::Null>(date) || std::holds_alternative<std::int64_t>(date))) {
        return std::nullopt;
    }
    UserNotification notification;
    notification.setIdentifier(identifier);
    notification.setTitle(row.text(1).value_or(QString()));
    notification.setSubtitle(row.text(2).value_or(QString()));
    notification.setInformativeText(row.text(3).value_or(QString()));
    if (const std::int64_t* value = std::get_if<std::int64_t>(&date)) {
        notification.setDeliveryDate(*value);
    }
    notification.setPlaysSound(row.integer(5) != 0);
    notification.setHasActionButton(row.integer(6) != 0);
    notification.setActionButtonTitle(row.text(7).value_or(QString()));
    // NULL or malformed text gives an empty object here, so the notification is kept and loses
    // only its user information.
    const QJsonDocument info = QJsonDocument::fromJson(row.text(8).value_or(QString()).toUtf8());
    notification.setUserInfo(userInfoFrom(info.object()));
    return notification;
}

// The file exists, private to the user, before SQLite opens it: SQLite gives
// its journals the permissions of the database file.
bool preparePrivateFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // Creates the file or opens the one already there; a symbolic link as the last part of the
    // path makes the call fail.
    const int descriptor = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode);
    if (descriptor < 0) {
        return false;
    }
    // The mode given to open counts only for a file it creates, so a file that existed before gets
    // its permissions here.
    const bool restricted = ::fchmod(descriptor, kFileMode) == 0;
    ::close(descriptor);
    return restricted;
}

// Keeps one file aside per path. The earlier one is removed first because QFile::rename does not
// overwrite an existing file.
void setAside(const QString& path)
{
    const QString aside = path + key(kUnreadableSuffix);
    QFile::remove(aside);
    QFile::rename(path, aside);
}

} // namespace

ScheduledNotificationFile::ScheduledNotificationFile(const QString& directory)
    : _directory(directory)
    , _path(QDir(directory).filePath(key(kFileName)))
    , _legacyPath(QDir(directory).filePath(key(kLegacyFileName)))
{
}

ScheduledNotificationFile::~ScheduledNotificationFile() = default;

// Returns the schedule in the order of its positions. An empty result can also mean that the file
// could not be read, which the caller cannot tell apart.
std::vector<UserNotification> ScheduledNotificationFile::read()
{
    std::vector<UserNotification> notifications;
    // Opening would create the database, so a read in a directory without either file stops here
    // and leaves no file behind.
    if (!QFileInfo::exists(_path) && !QFileInfo::exists(_legacyPath)) {
        return notifications;
    }
    sql::Connection* database = connection();
    if (!database) {
        return notifications;
    }
    sql::Statement rows = database->prepare(key(kSelectAll));
    if (!rows.isValid()) {
        Log::write(key(kUnreadableMessage), _path, database->errorMessage());
        return notifications;
    }
    sql::Statement::StepResult step;
    while ((step = rows.step()) == sql::Statement::StepResult::Row) {
        if (std::optional<UserNotification> notification = fromRow(rows)) {
            notifications.push_back(std::move(*notification));
        } else {
            Log::write(key(kSkippedEntryMessage), _path);
        }
    }
    // The rows read before the error are still returned.
    if (step == sql::Statement::StepResult::Error) {
        Log::write(key(kUnreadableMessage), _path, database->errorMessage());
    }
    return notifications;
}

// Positions start again at 0 in the order of the list, and an empty list clears the schedule.
bool ScheduledNotificationFile::write(const std::vector<UserNotification>& notifications)
{
    return saveInTransaction(notifications, {}, Save::ReplaceAll);
}

// Removals run before the changes, so an identifier in both lists ends up scheduled. A changed
// notification gets a new position and therefore moves to the end of the order.
bool ScheduledNotificationFile::apply(const std::vector<UserNotification>& changed, const std::vector<QString>& removed)
{
    return saveInTransaction(changed, removed, Save::Apply);
}

// Moves notifications from the schedule to the delivered table. Their identifiers serve as the
// list of removals, and both halves share one transaction, so a crash between them cannot leave a
// notification in neither table.
bool ScheduledNotificationFile::deliver(const std::vector<UserNotification>& delivered)
{
    std::vector<QString> identifiers;
    identifiers.reserve(delivered.size());
    for (const UserNotification& notification : delivered) {
        identifiers.push_back(notification.identifier());
    }
    return saveInTransaction(delivered, identifiers, Save::Deliver);
}

// Reads and deletes a delivered notification in one transaction and returns it only when the
// deletion is committed. An unknown identifier gives nothing, and so does a failure at any step.
// The generation count does not change.
std::optional<UserNotification> ScheduledNotificationFile::takeDelivered(const QString& identifier)
{
    // Looking for a delivered notification does not create a database that is not there.
    sql::Connection* database = QFileInfo::exists(_path) ? connection() : nullptr;
    if (!database || !database->begin()) {
        return std::nullopt;
    }
    sql::Statement& select = database->cached(key(kSelectDelivered));
    std::optional<UserNotification> delivered;
    if (select.bind(1, identifier) && select.step() == sql::Statement::StepResult::Row) {
        delivered = fromRow(select);
    }
    // The read stopped at its first row; without the reset the statement would stay open there and
    // could hold its read past the commit.
    select.reset();
    sql::Statement& remove = database->cached(key(kDeleteDelivered));
    if (!remove.bind(1, identifier) || !remove.execute() || !database->commit()) {
        Log::write(key(kWriteFailedMessage), _path, database->errorMessage());
        database->rollback();
        return std::nullopt;
    }
    return delivered;
}

// A single statement outside saveInTransaction, so it does not raise the generation count. Unlike
// takeDelivered, it creates the database when there is none.
bool ScheduledNotificationFile::clearDelivered()
{
    sql::Connection* database = connection();
    return database && database->cached(key(kClearDelivered)).execute();
}

// The count goes up by one with each committed write, apply or deliver, so comparing it with an
// earlier value shows whether the file was saved in between without reading the schedule. Without
// a file, or when it cannot be read, the result is empty, not 0.
std::optional<std::int64_t> ScheduledNotificationFile::generation()
{
    if (!QFileInfo::exists(_path)) {
        return std::nullopt;
    }
    sql::Connection* database = connection();
    if (!database) {
        return std::nullopt;
    }
    sql::Statement& statement = database->cached(key(kSelectGeneration));
    if (statement.step() != sql::Statement::StepResult::Row) {
        return std::nullopt;
    }
    return statement.integer(0);
}

// Not final: the next call that needs the database opens it again and works out the next position
// afresh.
void ScheduledNotificationFile::close()
{
    _connection.reset();
}

// Runs removals, then insertions, then the generation count in one transaction. The saved flag
// carries the first failure: it ends the loops, skips the remaining steps and leads to the
// rollback, so a false result leaves the file's rows as they were.
bool ScheduledNotificationFile::saveInTransaction(const std::vector<UserNotification>& changed,
                                                  const std::vector<QString>& removed, Save kind)
{
    const bool replaceAll = kind == Save::ReplaceAll;
    // Neither open nor SQLite makes missing folders, so this has to come before the connection.
    if (!QDir().mkpath(_directory)) {
        Log::write(key(kWriteFailedMessage), _path, QStringLiteral("the folder cannot be made"));
        return false;
    }
    sql::Connection* database = connection();
    if (!database) {
        Log::write(key(kWriteFailedMessage), _path, QStringLiteral("the file cannot be opened"));
        return false;
    }
    if (!database->begin()) {
        Log::write(key(kWriteFailedMessage), _path, database->errorMessage());
        return false;
    }
    // A full replacement numbers from 0, other saves from the next free position. After a write of
    // three notifications that is 3, so an apply of two more uses 3 and 4 and leaves 5.
    const std::int64_t firstPosition = replaceAll ? 0 : _nextPosition;
    std::int64_t position = firstPosition;
    bool saved = !replaceAll || database->cached(key(kDeleteAll)).execute();
    for (auto identifier = removed.begin(); saved && identifier != removed.end(); ++identifier) {
        sql::Statement& statement = database->cached(key(kDelete));
        saved = statement.bind(1, *identifier) && statement.execute();
    }
    const char* const insert = kind == Save::Deliver ? kInsertDelivered : kUpsert;
    for (auto notification = changed.begin(); saved && notification != changed.end(); ++notification) {
        sql::Statement& statement = database->cached(key(insert));
        saved = bindNotification(statement, *notification, position++) && statement.execute();
    }
    // Counted inside the transaction, so a new generation is never visible without the rows that
    // belong to it.
    saved = saved && database->cached(key(kCountSave)).execute() && database->commit();
    if (!saved) {
        Log::write(key(kWriteFailedMessage), _path, database->errorMessage());
        database->rollback();
        return false;
    }
    // Only a committed save moves the next position on. A delivery uses its numbers in the other
    // table and leaves the schedule's numbering alone.
    if (kind != Save::Deliver) {
        _nextPosition = position;
    }
    return true;
}

// Copies the older JSON list into the new table. The read flag stays empty when there is no old
// file, and is otherwise true or false for whether the file could be read. An unreadable file
// still returns true, so the database starts with an empty schedule; false means that a row could
// not be written. When an identifier occurs twice in the list, the later entry wins.
bool ScheduledNotificationFile::importLegacy(sql::Connection& connection, std::optional<bool>& read) const
{
    if (!QFileInfo::exists(_legacyPath)) {
        return true;
    }
    const std::optional<std::vector<UserNotification>> legacy = readLegacy(_legacyPath);
    read = legacy.has_value();
    std::int64_t position = 0;
    for (const UserNotification& notification : legacy.value_or(std::vector<UserNotification>())) {
        sql::Statement& statement = connection.cached(key(kUpsert));
        if (!bindNotification(statement, notification, position++) || !statement.execute()) {
            return false;
        }
    }
    return true;
}

// Opens the database on first use. The pointer belongs to this object and ends with close; after a
// failure it is null, and the next call tries again.
sql::Connection* ScheduledNotificationFile::connection()
{
    if (!_connection && !openConnection()) {
        return nullptr;
    }
    return _connection.get();
}

// Opens and migrates the database, replacing a file that is no database with a new one. It calls
// itself for that second round, after moving the old file aside.
bool ScheduledNotificationFile::openConnection()
{
    QString error;
    // Must be asked before preparePrivateFile creates the file. It also ends the recursion: once
    // the bad file is moved aside, the second round counts as fresh and returns false if it fails
    // too.
    const bool fresh = !QFileInfo::exists(_path);
    if (!preparePrivateFile(_path)) {
        return false;
    }
    std::unique_ptr<sql::Connection> database = sql::Connection::open(_path, &error);
    // Whether the first version read the old file; nothing when it did not run.
    std::optional<bool> legacyRead;
    // The import belongs to the first version, so a database that already has that version does
    // not take in an old file again and bring back notifications long gone from the schedule.
    const sql::Migrator migrator(
        {{kScheduleVersion,
          [&](sql::Connection& connection) {
              return connection.exec(key(kCreateSchema)) && importLegacy(connection, legacyRead);
          }},
         {kDeliveredVersion, [](sql::Connection& connection) { return connection.exec(key(kCreateDelivered)); }}});
    if (!database || !migrator.migrate(*database, &error)) {
        Log::write(key(kUnreadableMessage), _path, error);
        // Closes the connection before the file beneath it is renamed and its journals are
        // removed.
        database.reset();
        // A file busy with another process, or of a newer version, stays as
        // it is and is tried again at the next call.
        if (fresh || error != QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB))) {
            return false;
        }
        // No database at all: kept aside for whoever wants to look at it,
        // and the schedule starts anew.
        setAside(_path);
        // These journals belong to the file just moved aside, and SQLite would look for them under
        // the new database's name.
        QFile::remove(_path + QStringLiteral("-wal"));
        QFile::remove(_path + QStringLiteral("-shm"));
        return openConnection();
    }
    // The database holds the schedule now: the old file goes, or stays aside
    // when it could not be read. One left from a crash right after the move
    // was moved already.
    if (QFileInfo::exists(_legacyPath)) {
        // Only a flag that is set and false matches. An empty flag means that the import did not
        // run this time, and the old file is then removed like one that was read.
        if (legacyRead == false) {
            setAside(_legacyPath);
        } else {
            QFile::remove(_legacyPath);
        }
    }
    // PRAGMA takes no parameters; the size is our own constant.
    database->exec(QStringLiteral("PRAGMA cache_size=-%1").arg(kCacheKibibytes));
    // Later additions continue after the highest position in the file, including those just
    // imported: an old list of four entries leaves 4 as the next position.
    sql::Statement next = database->prepare(key(kNextPosition));
    _nextPosition = next.step() == sql::Statement::StepResult::Row ? next.integer(0) : 0;
    // Stored last, so that a failure on the way leaves no connection behind and connection opens
    // it anew at the next call.
    _connection = std::move(database);
    return true;
}

} // namespace platform::notifications
