/*
 * Keeps reminder records in one SQLite table and announces changes to them. One list of columns
 * drives the SELECT, INSERT and UPDATE texts and the binding and reading of values, so their order
 * always agrees. Work on the connection runs on _queue: single and bulk changes are queued and
 * return at once, while fetches, sync writes and clearing block the caller. Changes are made
 * inside a transaction, and single operations then answer on the main thread with a notification
 * and the caller's completion. Damage found on opening, or by the check after a failed statement,
 * ends the process.
 */
#include "model/KTDatabase.h"

#include "model/KTDataModelNotifications.h"
#include "model/KTReminderKeys.h"

#include "platform/calendar/Calendar.h"
#include "platform/core/AppGroupContainer.h"
#include "platform/core/Bundle.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <variant>

using platform::sql::Null;
using platform::sql::Statement;
using platform::sql::Value;

namespace {

const QString kStoreFileName = QStringLiteral("Quenlow.sqlite");
const QString kModelName = QStringLiteral("Quenlow");
const QString kModelExtension = QStringLiteral("momd");
// Names both the entity looked up in the data model and the table in the SQL below.
const QString kEntityName = QStringLiteral("ReminderEntity");

// The log texts take their argument through %@ in Log::write, while the two store messages further
// down use %1 and %2 for QString::arg.
const QString kLogOpenFailed = QStringLiteral("error: %@");
const QString kLogExistingIdentifier = QStringLiteral("Attempting to save an object with an existing reminderID");
const QString kLogUpdateMissing = QStringLiteral("Trying to update an object in Core Data that doesn't exist");
const QString kLogDeleteMissing = QStringLiteral("Trying to delete an object in Core Data that doesn't exist");
const QString kLogBulkDeleteMissing = QStringLiteral("Trying to bulk delete an object in Core Data that doesn't exist");
const QString kLogFetchFailed = QStringLiteral("Failed fetch for predicate: Error: %@");
const QString kLogSaveFailed = QStringLiteral("Failed to save NSManagedObjectContext: %@");
const QString kLogClearFailed = QStringLiteral("Failed to delete all data with exception: %@");
// Filled by a single two-argument arg() call, which replaces both markers in one pass, so a "%2"
// that happens to occur in the path is not replaced by the error text.
const QString kDamagedStoreMessage =
    QStringLiteral("The reminder store %1 is damaged (%2). Tarn has stopped and left the file as it is: "
                   "restore it from a backup, or move it away to start with an empty store.");
const QString kUnopenableStoreMessage = QStringLiteral("The reminder store %1 cannot be opened: %2");

// Lookups and de-duplication agree on which copy of an identifier counts:
// the most recently modified, and among equals the last stored.
const QString kCopiesOrder = QStringLiteral("ORDER BY \"modified_date\" DESC, \"_pk\" DESC");

// The computed snooze state stored beside the fields.
struct IsSnoozedColumn {};

using Member =
    std::variant<std::optional<QString> KTReminderFields::*,
                 std::optional<std::vector<std::int64_t>> KTReminderFields::*, std::uint64_t KTReminderFields::*,
                 std::int64_t KTReminderFields::*, bool KTReminderFields::*, double KTReminderFields::*,
                 std::optional<QByteArray> KTReminderFields::*, std::optional<KTDate> KTReminderFields::*,
                 IsSnoozedColumn>;

// Ties a column name to the field it is stored from. The name is a reference to the KTReminderKey
// string, which has to outlive the list. A field of a new type needs an alternative in Member and
// a matching pair of toValue and fromColumn overloads.
struct Column {
    const QString& name;
    Member member;
};

// The entity's columns in their declared order.
const std::vector<Column>& columns()
{
    using F = KTReminderFields;
    namespace K = KTReminderKey;
    // Built once, on first use. The position in this list is also the position in the INSERT
    // placeholders and in the selected row, so a new entry needs no index changed elsewhere. It
    // does need an attribute of the same name in the data model, or opening the store fails.
    static const std::vector<Column> list = {
        {K::title, &F::title},
        {K::notes, &F::notes},
        {K::checklist, &F::checklist},
        {K::reminderID, &F::reminderID},
        {K::customRepeatDayOrdinals, &F::customRepeatDayOrdinals},
        {K::customRepeatInterval, &F::customRepeatInterval},
        {K::earlyReminderInterval, &F::earlyReminderInterval},
        {K::earlyReminderType, &F::earlyReminderType},
        {K::locationActivation, &F::locationActivation},
        {K::locationLatitude, &F::locationLatitude},
        {K::locationLongitude, &F::locationLongitude},
        {K::locationActivationRadius, &F::locationActivationRadius},
        {K::locationName, &F::locationName},
        {K::shareURL, &F::shareURL},
        {K::shareParticipantsCanEdit, &F::shareParticipantsCanEdit},
        {K::shouldDeleteRemote, &F::shouldDeleteRemote},
        {K::hasLocalChanges, &F::hasLocalChanges},
        {K::repeat_type, &F::repeat_type},
        {K::didPersistToiCloud, &F::didPersistToiCloud},
        {K::shouldSuppressNotifications, &F::shouldSuppressNotifications},
        {K::rank, &F::rank},
        {K::fire_date, &F::fire_date},
        {K::isSnoozed, IsSnoozedColumn{}},
        {K::snoozeCount, &F::snoozeCount},
        {K::completed_date, &F::completed_date},
        {K::created_date, &F::created_date},
        {K::modified_date, &F::modified_date},
        {K::start_date, &F::start_date},
        {K::due_date, &F::due_date},
        {K::end_date, &F::end_date},
        {K::sharedZoneID, &F::sharedZoneID},
        {K::naggingNotifications, &F::naggingNotifications},
    };
    return list;
}

// The columns an update writes: all but identity and the two dates the store keeps.
bool isUpdatedColumn(const Column& column)
{
    // modified_date is left to _setModifiedDate, which callers run in the same transaction, so
    // that each of them chooses the date to store.
    return column.name != KTReminderKey::reminderID && column.name != KTReminderKey::created_date &&
           column.name != KTReminderKey::modified_date;
}

// An empty optional becomes NULL, while a present but empty string stays text, so the two remain
// distinct in the store.
Value toValue(const std::optional<QString>& v)
{
    return v ? Value(*v) : Value(Null{});
}
Value toValue(const std::optional<QByteArray>& v)
{
    return v ? Value(*v) : Value(Null{});
}
Value toValue(const std::optional<KTDate>& v)
{
    return v ? Value(v->milliseconds()) : Value(Null{});
}
Value toValue(std::uint64_t v)
{
    // The column holds signed 64-bit integers, so values from 2^63 upwards are stored as negative
    // numbers. The cast back in fromColumn restores them: 2^64 - 1 is stored as -1 and read as
    // 2^64 - 1 again.
    return Value(static_cast<std::int64_t>(v));
}
Value toValue(std::int64_t v)
{
    return Value(v);
}
Value toValue(bool v)
{
    return Value(static_cast<std::int64_t>(v ? 1 : 0));
}
Value toValue(double v)
{
    return Value(v);
}
// Stores a list as compact JSON text: the numbers 1 and 3 become "[1,3]". No list becomes NULL and
// an empty list becomes "[]", so reading can tell them apart.
Value toValue(const std::optional<std::vector<std::int64_t>>& v)
{
    if (!v) {
        return Null{};
    }
    QJsonArray array;
    for (std::int64_t number : *v) {
        array.append(static_cast<qint64>(number));
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

void fromColumn(const Statement& s, int i, std::optional<QString>& out)
{
    out = s.text(i);
}
void fromColumn(const Statement& s, int i, std::optional<QByteArray>& out)
{
    out = s.blob(i);
}
void fromColumn(const Statement& s, int i, std::optional<KTDate>& out)
{
    // NULL has to be tested for explicitly, since reading it as an integer would give 0 and turn a
    // missing date into one of 0 milliseconds.
    out = s.isNull(i) ? std::nullopt : std::optional<KTDate>(KTDate(s.integer(i)));
}
void fromColumn(const Statement& s, int i, std::uint64_t& out)
{
    out = static_cast<std::uint64_t>(s.integer(i));
}
void fromColumn(const Statement& s, int i, std::int64_t& out)
{
    out = s.integer(i);
}
void fromColumn(const Statement& s, int i, bool& out)
{
    out = s.integer(i) != 0;
}
void fromColumn(const Statement& s, int i, double& out)
{
    out = s.real(i);
}
// Reverses the JSON form: "[1,3]" gives the numbers 1 and 3, "[]" an empty list. NULL, and text
// that does not parse as a JSON array, leave the field without a list and raise no error.
void fromColumn(const Statement& s, int i, std::optional<std::vector<std::int64_t>>& out)
{
    out.reset();
    const std::optional<QString> text = s.text(i);
    if (!text) {
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isArray()) {
        return;
    }
    std::vector<std::int64_t> numbers;
    for (const QJsonValue& value : document.array()) {
        // An element that is not an integer counts as 0, the default of toInteger(), so the list
        // keeps its length.
        numbers.push_back(value.toInteger());
    }
    out = std::move(numbers);
}

// Visits the column's member pointer, whose type selects the toValue overload at compile time. The
// snooze column has no field behind it, so its value comes from the isSnoozed argument.
Value columnValue(const Column& column, const KTReminderFields& fields, bool isSnoozed)
{
    return std::visit(
        [&](auto member) -> Value {
            if constexpr (std::is_same_v<decltype(member), IsSnoozedColumn>) {
                return toValue(isSnoozed);
            } else {
                return toValue(fields.*member);
            }
        },
        column.member);
}

// Mirror of columnValue for reading: the member pointer's type selects the fromColumn overload,
// and the snooze state goes to the entity itself because KTReminderFields has no place for it.
void readColumn(const Column& column, const Statement& statement, int index, ReminderEntity& entity)
{
    std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), IsSnoozedColumn>) {
                bool snoozed = false;
                fromColumn(statement, index, snoozed);
                entity.isSnoozed = snoozed;
            } else {
                fromColumn(statement, index, entity.fields.*member);
            }
        },
        column.member);
}

QString quoted(const QString& identifier)
{
    return u'"' + identifier + u'"';
}

// Puts "_pk" first, at index 0, so the listed columns start at index 1: title is 1 and the last of
// the 32 columns is 32. _visitEntities reads rows by this layout.
const QString& selectSql()
{
    static const QString sql = [] {
        QStringList names{QStringLiteral("\"_pk\"")};
        for (const Column& column : columns()) {
            names << quoted(column.name);
        }
        return QStringLiteral("SELECT %1 FROM %2").arg(names.join(u", "), quoted(kEntityName));
    }();
    return sql;
}

// Leaves out "_pk", which the database assigns. The placeholders follow columns(), and
// _reminderEntityFromReminderObject binds them in the same order.
const QString& insertSql()
{
    static const QString sql = [] {
        QStringList names;
        QStringList placeholders;
        for (const Column& column : columns()) {
            names << quoted(column.name);
            placeholders << QStringLiteral("?");
        }
        return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoted(kEntityName), names.join(u", "), placeholders.join(u", "));
    }();
    return sql;
}

// Uses the same filter as the binding loop in _updateDatabaseObjectWithReminderAttributes. If the
// two differed, values would land in the wrong columns. Of the 32 columns 29 are assigned, so
// "_pk" is parameter 30.
const QString& updateSql()
{
    static const QString sql = [] {
        QStringList assignments;
        for (const Column& column : columns()) {
            if (isUpdatedColumn(column)) {
                assignments << quoted(column.name) + QStringLiteral(" = ?");
            }
        }
        return QStringLiteral("UPDATE %1 SET %2 WHERE \"_pk\" = ?").arg(quoted(kEntityName), assignments.join(u", "));
    }();
    return sql;
}

// The record's values as they are stored: the derived due date becomes a
// real one, and the snooze state is taken as it is now.
struct StoredValues {
    KTReminderFields fields;
    // Kept beside the fields because it is computed from them and is not one of them.
    bool isSnoozed = false;
};

StoredValues storedValues(const KTReminderObject& reminder)
{
    // Both derived values come from this one snapshot, so they fit the other fields stored with
    // them. The record itself is not changed.
    StoredValues values{reminder.snapshot()};
    values.isSnoozed = KTReminderObject::isSnoozedOf(values.fields);
    values.fields.due_date = KTReminderObject::dueDateOf(values.fields);
    return values;
}

// Guards the reporter, which may be set on one thread while another is about to report a failure.
// Like the reporter below, it is created on first use and so does not depend on the order of
// static initialisation.
std::mutex& reporterMutex()
{
    static std::mutex mutex;
    return mutex;
}

KTDatabase::FailureReporter& failureReporter()
{
    static KTDatabase::FailureReporter reporter;
    return reporter;
}

// Nothing after this touches the file: the process ends here, on whichever
// thread found the fault.
[[noreturn]] void failToOpen(const QString& storePath, const QString& message)
{
    platform::Log::write(kLogOpenFailed, message);
    // _Exit does not flush stdio buffers, so the log line is pushed out first, and before the
    // reporter runs in case that does not return.
    std::fflush(nullptr);
    KTDatabase::FailureReporter reporter;
    {
        std::lock_guard lock(reporterMutex());
        // Copied under the lock and called after its release, so a reporter that calls
        // setFailureReporter itself does not deadlock.
        reporter = failureReporter();
    }
    if (reporter) {
        reporter(storePath, message);
    }
    std::_Exit(EXIT_FAILURE);
}

// For faults in the container or the data model, where there is no store file to point the user
// to.
[[noreturn]] void failToOpen(const QString& reason)
{
    failToOpen(QString(), reason);
}

// Delivers a completion and an announcement of a single operation on the
// main thread, after the store's work.
void answerOnMainThread(std::function<void()> work)
{
    // Does not wait for the main thread, which may itself be blocked in a _queue.sync call.
    // Waiting here would then lock both.
    platform::dispatch::mainAsync(std::move(work));
}

} // namespace

const QString& KTDatabase::appGroupIdentifier()
{
    // Named once, in the build, which gives it to every program of the group.
    static const QString identifier = QStringLiteral(TARN_APP_GROUP);
    return identifier;
}

// Opens the store on the first call; later calls return the same object, and calls made meanwhile
// from other threads wait for the opening to finish. If the container, the model or the file
// cannot be used, the process ends inside this call, so callers need not handle a failed opening.
KTDatabase& KTDatabase::sharedDatabase()
{
    // Never destroyed: a background queue may still reach the store while
    // the process exits.
    static KTDatabase* const database = [] {
        auto* opened = new KTDatabase(_storeUrl(), _managedObjectModel());
        // Work still queued once the process's static objects go (the
        // columns, the calendars) would meet them destroyed.
        qAddPostRoutine([] { sharedDatabase().waitForQueue(); });
        return opened;
    }();
    return *database;
}

// The empty block gets its turn only after the work queued before it, so that work is done on
// return. Answers it handed to the main thread may still be pending.
void KTDatabase::waitForQueue()
{
    _queue.sync([] {});
}

// Has to be called before the first sharedDatabase() to hear of a failure to open. The reporter
// runs on whichever thread found the fault, and the process ends when it returns.
void KTDatabase::setFailureReporter(FailureReporter reporter)
{
    std::lock_guard lock(reporterMutex());
    failureReporter() = std::move(reporter);
}

KTDatabase::KTDatabase(const QString& storePath, const QString& modelPath)
    : _storePath(storePath)
{
    _createManagedObjectContext(storePath, modelPath);
}

KTDatabase::~KTDatabase()
{
    // Let queued operations finish with the connection before it closes.
    _queue.sync([this] { _connection.reset(); });
}

// Gives the full path of the store file inside the group's container, or ends the process if there
// is no container.
QString KTDatabase::_storeUrl()
{
    const std::optional<QString> container = _applicationDocumentsDirectory();
    if (!container) {
        failToOpen(QStringLiteral("The app group container %1 is not available").arg(appGroupIdentifier()));
    }
    return *container + u'/' + kStoreFileName;
}

std::optional<QString> KTDatabase::_applicationDocumentsDirectory()
{
    return platform::AppGroupContainer::directoryForGroup(appGroupIdentifier());
}

// Finds the data model in the application bundle. Without it neither the table nor the permitted
// attribute names are known, so its absence ends the process.
QString KTDatabase::_managedObjectModel()
{
    const std::optional<QString> path = platform::Bundle::main().pathForResource(kModelName, kModelExtension);
    if (!path) {
        failToOpen(QStringLiteral("The data model %1.%2 is missing from the application bundle")
                       .arg(kModelName, kModelExtension));
    }
    return *path;
}

// Loads the model, checks that it covers the columns used here, then opens, checks and migrates
// the file. When it returns, _connection is set and the table has its columns, which the other
// methods rely on without testing.
void KTDatabase::_createManagedObjectContext(const QString& storePath, const QString& modelPath)
{
    QString error;
    _model = platform::sql::ModelDescription::load(modelPath, &error);
    if (!_model) {
        failToOpen(error);
    }
    const auto* entity = _model->entity(kEntityName);
    if (!entity) {
        failToOpen(QStringLiteral("The data model has no entity %1").arg(kEntityName));
    }
    // Kept for later queries: predicates and sort keys are checked against these names before they
    // become SQL.
    _attributeNames = entity->attributeNames();
    for (const Column& column : columns()) {
        // The SQL texts are built from columns() without looking at the model, so a name missing
        // there would otherwise show up only when a statement fails.
        if (!_attributeNames.contains(column.name)) {
            failToOpen(QStringLiteral("The data model's %1 has no attribute %2").arg(kEntityName, column.name));
        }
    }
    // The outcome is only noted inside the block and acted on after it, when the connection is
    // already closed and the opening thread, not the queue, calls the reporter.
    bool damaged = false;
    _queue.sync([&] {
        _connection = platform::sql::Connection::open(storePath, &error);
        if (!_connection) {
            return;
        }
        // A damaged page would otherwise read as an empty store and take new
        // reminders into a broken file.
        if (!_connection->quickCheck(&error)) {
            // The check comes before migration, so a damaged file is not altered by it.
            damaged = true;
        } else if (_model->migrator().migrate(*_connection, &error) &&
                   _model->addMissingColumns(*_connection, &error)) {
            return;
        }
        // Reached after damage or a failed migration. The null connection is what tells the code
        // below that opening failed.
        _connection.reset();
    });
    if (damaged) {
        failToOpen(storePath, kDamagedStoreMessage.arg(storePath, error));
    }
    if (!_connection) {
        failToOpen(storePath, kUnopenableStoreMessage.arg(storePath, error));
    }
}

// Called after a failed statement. Returns if the last error is of another kind, leaving the
// caller to report a plain failure; on damage it does not return.
void KTDatabase::_stopIfDamaged()
{
    if (_connection->lastErrorIsDamage()) {
        failToOpen(_storePath, kDamagedStoreMessage.arg(_storePath, _connection->errorMessage()));
    }
}

// Builds a new identifier from an upper-case UUID and the local time, for example "<UUID>_14_5_9"
// at 14:05:09. The numbers are not padded, and a missing time component counts as 0.
QString KTDatabase::_uniqueStringForReminder()
{
    const auto time = platform::Calendar::current().components(KTDate::now().milliseconds());
    // A UUID never repeats across devices and has no "+", which marks history copies.
    const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return platform::formatText(QStringLiteral("%@_%ld_%ld_%ld"), unique, time.hour.value_or(0),
                                 time.minute.value_or(0), time.second.value_or(0));
}

// Runs the work in one transaction and returns true only once it is committed. The work returns
// false to have everything it wrote undone, and is not called at all if the transaction cannot
// begin. Call it on _queue and do not nest it, since SQLite refuses a BEGIN inside an open
// transaction.
bool KTDatabase::saveWithContext(const std::function<bool()>& work)
{
    if (!_connection->begin()) {
        platform::Log::write(kLogSaveFailed, _connection->errorMessage());
        _stopIfDamaged();
        return false;
    }
    if (!work() || !_connection->commit()) {
        // The error is logged and examined before the rollback, which runs on the same connection
        // and could replace it.
        platform::Log::write(kLogSaveFailed, _connection->errorMessage());
        _stopIfDamaged();
        _connection->rollback();
        return false;
    }
    return true;
}

// Returns the primary key of the copy that counts for this identifier, or nothing. "IS ?" is used
// instead of "= ?" because it also matches NULL with NULL, so a record without an identifier finds
// only rows without one.
std::optional<std::int64_t> KTDatabase::_fetchReminderObjectById(const std::optional<QString>& reminderID)
{
    static const QString sql = QStringLiteral("SELECT \"_pk\" FROM %1 WHERE \"reminderID\" IS ? %2 LIMIT 1")
                                   .arg(quoted(kEntityName), kCopiesOrder);
    Statement& statement = _connection->cached(sql);
    statement.bind(1, toValue(reminderID));
    std::optional<std::int64_t> found;
    const Statement::StepResult result = statement.step();
    if (result == Statement::StepResult::Row) {
        found = statement.integer(0);
    } else if (result == Statement::StepResult::Error) {
        _stopIfDamaged();
    }
    // After a row the SELECT is still open. Resetting it ends the read and leaves the cached
    // statement ready for its next use.
    statement.reset();
    return found;
}

// Lists the copies of an identifier with the one that counts first. For keys 4 (modified 10:00), 7
// and 9 (both 10:05) the result is 9, 7, 4. deDupReminderWithID keeps the first and deletes the
// others.
std::vector<std::int64_t> KTDatabase::_primaryKeysOfReminderID(const std::optional<QString>& reminderID)
{
    static const QString sql =
        QStringLiteral("SELECT \"_pk\" FROM %1 WHERE \"reminderID\" IS ? %2").arg(quoted(kEntityName), kCopiesOrder);
    Statement& statement = _connection->cached(sql);
    statement.bind(1, toValue(reminderID));
    std::vector<std::int64_t> keys;
    Statement::StepResult result = statement.step();
    while (result == Statement::StepResult::Row) {
        keys.push_back(statement.integer(0));
        result = statement.step();
    }
    if (result == Statement::StepResult::Error) {
        platform::Log::write(kLogFetchFailed, statement.errorMessage());
        _stopIfDamaged();
        // A list cut short by an error could mislead the caller, so an error gives the same empty
        // result as no match.
        keys.clear();
    }
    statement.reset();
    return keys;
}

// Inserts the record as a new row, filling in what it lacks: the creation date, the modification
// date and the identifier. A given modifiedDate wins over the record's own, and now is used when
// neither exists. The record is not touched; a caller that wants the values filled in passes
// stored. Run it inside saveWithContext.
bool KTDatabase::_reminderEntityFromReminderObject(const KTReminderObject& reminder, KTDate now,
                                                   KTReminderFields* stored, std::optional<KTDate> modifiedDate)
{
    StoredValues values = storedValues(reminder);
    if (modifiedDate) {
        values.fields.modified_date = modifiedDate;
    }
    if (!values.fields.created_date) {
        values.fields.created_date = now;
    }
    if (!values.fields.modified_date) {
        values.fields.modified_date = now;
    }
    if (!values.fields.reminderID) {
        values.fields.reminderID = _uniqueStringForReminder();
    }
    Statement& statement = _connection->cached(insertSql());
    int index = 1;
    for (const Column& column : columns()) {
        statement.bind(index++, columnValue(column, values.fields, values.isSnoozed));
    }
    const bool inserted = statement.execute();
    statement.reset();
    // Set even when the insert failed, so callers use it only after the transaction has been
    // committed.
    if (stored) {
        *stored = values.fields;
    }
    return inserted;
}

// Overwrites the stored fields of the copy that counts. The result has three cases: no primary key
// means there was no such row and nothing was written, a key with failed set means the UPDATE did
// not succeed, and a key alone means success. The modification date is still the old one
// afterwards, and callers follow up with _setModifiedDate.
KTDatabase::Lookup KTDatabase::_updateDatabaseObjectWithReminderAttributes(const KTReminderObject& reminder,
                                                                           bool missingIsExpected)
{
    Lookup lookup{_fetchReminderObjectById(reminder.reminderID())};
    if (!lookup.primaryKey) {
        if (!missingIsExpected) {
            platform::Log::write(kLogUpdateMissing);
        }
        return lookup;
    }
    const StoredValues values = storedValues(reminder);
    Statement& statement = _connection->cached(updateSql());
    int index = 1;
    for (const Column& column : columns()) {
        if (isUpdatedColumn(column)) {
            statement.bind(index++, columnValue(column, values.fields, values.isSnoozed));
        }
    }
    // The loop leaves index one past the last assigned column, which is the placeholder in the
    // WHERE clause.
    statement.bind(index, *lookup.primaryKey);
    lookup.failed = !statement.execute();
    statement.reset();
    return lookup;
}

// Stores the date exactly as given; an empty one writes NULL. It is separate from the field update
// so that a caller can keep an old date or set a new one.
bool KTDatabase::_setModifiedDate(std::int64_t primaryKey, std::optional<KTDate> date)
{
    static const QString sql =
        QStringLiteral("UPDATE %1 SET \"modified_date\" = ? WHERE \"_pk\" = ?").arg(quoted(kEntityName));
    Statement& statement = _connection->cached(sql);
    statement.bind(1, toValue(date));
    statement.bind(2, primaryKey);
    const bool updated = statement.execute();
    statement.reset();
    return updated;
}

// Deletes by primary key and so removes exactly one copy, even where several rows share an
// identifier. SQLite does not treat a key whose row is already gone as an error.
bool KTDatabase::_deleteEntity(std::int64_t primaryKey)
{
    static const QString sql = QStringLiteral("DELETE FROM %1 WHERE \"_pk\" = ?").arg(quoted(kEntityName));
    Statement& statement = _connection->cached(sql);
    statement.bind(1, primaryKey);
    const bool deleted = statement.execute();
    statement.reset();
    return deleted;
}

// Queues the insert of a new record. A missing record, an empty title or an identifier already in
// the store ends the call without completion or notification, so callers cannot count on being
// answered.
void KTDatabase::addReminder(const std::shared_ptr<KTReminderObject>& reminder, KTReminderCompletion completion)
{
    const std::optional<QString> title = reminder ? reminder->title() : std::nullopt;
    if (!title || title->isEmpty()) {
        return;
    }
    _queue.async([this, reminder, completion = std::move(completion)] {
        // Checked on the queue, so adds queued earlier are seen. If the same record is added
        // twice, the second finds the identifier that the first wrote back into it.
        if (_fetchReminderObjectById(reminder->reminderID())) {
            platform::Log::write(kLogExistingIdentifier);
            return;
        }
        KTReminderFields stored;
        const bool saved =
            saveWithContext([&] { return _reminderEntityFromReminderObject(*reminder, KTDate::now(), &stored); });
        if (saved) {
            // Here rather than on the main thread: an update or removal of the
            // record queued behind this add must find its identifier.
            reminder->setReminderID(stored.reminderID);
            reminder->setCreated_date(stored.created_date);
            reminder->setModified_date(stored.modified_date);
        }
        // The notification is posted before the completion is called. After a failed save only the
        // completion runs, with false.
        answerOnMainThread([reminder, completion, saved] {
            if (saved) {
                platform::NotificationCenter::defaultCenter().post(KTReminderObjectAddedNotification, reminder);
            }
            if (completion) {
                completion(reminder, saved);
            }
        });
    });
}

// Queues an update of an existing record and its modification date, both in one transaction. The
// record is read when the queue reaches it, so changes made to it in the meantime are stored too.
// A record not in the store is logged and gets no answer.
void KTDatabase::updateReminder(const std::shared_ptr<KTReminderObject>& reminder, bool shouldupdateDateModified,
                                KTReminderCompletion completion)
{
    if (!reminder) {
        return;
    }
    _queue.async([this, reminder, shouldupdateDateModified, completion = std::move(completion)] {
        // Stays true if the transaction cannot even begin, so that failure still reaches the
        // completion as false.
        bool found = true;
        std::optional<KTDate> date;
        const bool saved = saveWithContext([&] {
            const Lookup lookup = _updateDatabaseObjectWithReminderAttributes(*reminder);
            if (!lookup.primaryKey) {
                // Logged by the lookup; nothing was written, nothing to answer.
                found = false;
                // Returning true ends the transaction normally; false would log a save failure
                // that did not happen.
                return true;
            }
            // Kept outside the work so that the record later receives the very date that was
            // stored, not a second reading of the clock.
            date = shouldupdateDateModified ? std::optional<KTDate>(KTDate::now()) : reminder->modified_date();
            return !lookup.failed && _setModifiedDate(*lookup.primaryKey, date);
        });
        if (!found) {
            return;
        }
        answerOnMainThread([reminder, completion, saved, date] {
            if (saved) {
                // Set before the notification, so observers already see the new date.
                reminder->setModified_date(date);
                platform::NotificationCenter::defaultCenter().post(KTReminderObjectUpdatedNotification, reminder);
            }
            if (completion) {
                completion(reminder, saved);
            }
        });
    });
}

// Queues the deletion of the record's row. The object stays alive until the answer has been
// delivered, since the notification carries it. A record not in the store is logged and gets no
// answer.
void KTDatabase::removeReminder(const std::shared_ptr<KTReminderObject>& reminder, KTReminderCompletion completion)
{
    if (!reminder) {
        return;
    }
    _queue.async([this, reminder, completion = std::move(completion)] {
        const std::optional<std::int64_t> primaryKey = _fetchReminderObjectById(reminder->reminderID());
        if (!primaryKey) {
            platform::Log::write(kLogDeleteMissing);
            return;
        }
        const bool saved = saveWithContext([&] { return _deleteEntity(*primaryKey); });
        answerOnMainThread([reminder, completion, saved] {
            if (saved) {
                platform::NotificationCenter::defaultCenter().post(KTReminderObjectRemovedNotification, reminder);
            }
            if (completion) {
                completion(reminder, saved);
            }
        });
    });
}

// Updates many records in one transaction: a single failed write undoes them all. Null entries are
// skipped. A record not in the store is inserted if saveIfNotFound is set, and otherwise logged
// and left out of the handled list.
void KTDatabase::bulkUpdateReminders(std::vector<std::shared_ptr<KTReminderObject>> reminders,
                                     bool shouldupdateDateModified, bool saveIfNotFound, KTBulkCompletion completion)
{
    _queue.async([this, reminders = std::move(reminders), shouldupdateDateModified, saveIfNotFound,
                  completion = std::move(completion)] {
        std::vector<std::shared_ptr<KTReminderObject>> handled;
        // Dates wait here until the commit, because a rollback must not leave records with dates
        // that were not stored.
        std::vector<std::pair<std::shared_ptr<KTReminderObject>, std::optional<KTDate>>> dated;
        const bool saved = saveWithContext([&] {
            for (const auto& reminder : reminders) {
                if (!reminder) {
                    continue;
                }
                // With saveIfNotFound a missing row is expected, so it is not logged.
                const Lookup lookup = _updateDatabaseObjectWithReminderAttributes(*reminder, saveIfNotFound);
                if (lookup.failed) {
                    return false;
                }
                if (!lookup.primaryKey && !saveIfNotFound) {
                    // Logged by the lookup; the rest are still saved.
                    continue;
                }
                const std::optional<KTDate> date =
                    shouldupdateDateModified ? std::optional<KTDate>(KTDate::now()) : reminder->modified_date();
                // The update above left modified_date alone, so it is set here. An insert takes
                // the same date as an argument instead.
                if (lookup.primaryKey) {
                    if (!_setModifiedDate(*lookup.primaryKey, date)) {
                        return false;
                    }
                } else {
                    if (!_reminderEntityFromReminderObject(*reminder, KTDate::now(), nullptr, date)) {
                        return false;
                    }
                }
                dated.emplace_back(reminder, date);
                handled.push_back(reminder);
            }
            return true;
        });
        // Every record takes the date it was stored with: a record sent on
        // to iCloud with its old date would lose to older copies elsewhere.
        if (saved) {
            for (const auto& [reminder, date] : dated) {
                reminder->setModified_date(date);
            }
        }
        // Runs on the store's queue, not on the main thread, and no notification is posted. It is
        // called after a failure too, so the flag has to be checked before the list is used.
        if (completion) {
            completion(handled, saved);
        }
    });
}

// Deletes many records in one transaction. Null entries are skipped, and records not in the store
// are logged and left out of the handled list; a failed deletion undoes the whole batch. As with
// the bulk update, the completion runs on the store's queue and nothing is announced.
void KTDatabase::bulkDeleteReminders(std::vector<std::shared_ptr<KTReminderObject>> reminders,
                                     KTBulkCompletion completion)
{
    _queue.async([this, reminders = std::move(reminders), completion = std::move(completion)] {
        std::vector<std::shared_ptr<KTReminderObject>> handled;
        const bool saved = saveWithContext([&] {
            for (const auto& reminder : reminders) {
                if (!reminder) {
                    continue;
                }
                const std::optional<std::int64_t> primaryKey = _fetchReminderObjectById(reminder->reminderID());
                if (!primaryKey) {
                    platform::Log::write(kLogBulkDeleteMissing);
                    continue;
                }
                if (!_deleteEntity(*primaryKey)) {
                    return false;
                }
                handled.push_back(reminder);
            }
            return true;
        });
        if (completion) {
            completion(handled, saved);
        }
    });
}

// Appends the condition to the SQL and its values to bindings, in placeholder order. No predicate
// leaves the SQL as it is, which selects all rows. If the predicate cannot be translated, the SQL
// stays unchanged and false is returned; callers must then give up, or they would act on the whole
// table.
bool KTDatabase::_appendWhereClause(const std::optional<platform::sql::Predicate>& predicate, QString* sql,
                                    std::vector<Value>* bindings) const
{
    if (!predicate) {
        return true;
    }
    QString where;
    QString error;
    if (!predicate->toSql(_attributeNames, &where, bindings, &error)) {
        platform::Log::write(kLogFetchFailed, error);
        return false;
    }
    *sql += QStringLiteral(" WHERE ") + where;
    return true;
}

// Runs the query and hands each row to the visitor as it is read, returning false on any error.
// The visitor may have received rows before an error occurs, so callers discard what they gathered
// when the result is false. It runs while the statement is still open.
bool KTDatabase::_visitEntities(const std::optional<platform::sql::Predicate>& predicate,
                                const std::vector<platform::sql::SortDescriptor>& sortDescriptors,
                                std::optional<std::size_t> fetchLimit,
                                const std::function<void(ReminderEntity&&)>& visitor)
{
    QString sql = selectSql();
    std::vector<Value> bindings;
    if (!_appendWhereClause(predicate, &sql, &bindings)) {
        return false;
    }
    QStringList order;
    for (const auto& descriptor : sortDescriptors) {
        // The key becomes part of the SQL text and cannot be bound as a value, so only attribute
        // names of the model are accepted.
        if (!_attributeNames.contains(descriptor.key)) {
            platform::Log::write(kLogFetchFailed, QStringLiteral("Unknown sort key '%1'").arg(descriptor.key));
            return false;
        }
        order << quoted(descriptor.key) + (descriptor.ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    }
    // Rows of equal keys keep the order in which they were stored.
    order << QStringLiteral("\"_pk\" ASC");
    sql += QStringLiteral(" ORDER BY ") + order.join(u", ");
    // Bound as a value, so the SQL text is the same for every limit. It comes last in the text and
    // in bindings: after a condition with one value, the limit is parameter 2.
    if (fetchLimit) {
        sql += QStringLiteral(" LIMIT ?");
        bindings.emplace_back(static_cast<std::int64_t>(*fetchLimit));
    }

    Statement& statement = _connection->cached(sql);
    // SQL parameters count from 1, the vector from 0.
    for (size_t index = 0; index < bindings.size(); ++index) {
        statement.bind(static_cast<int>(index + 1), bindings[index]);
    }
    Statement::StepResult result = statement.step();
    while (result == Statement::StepResult::Row) {
        ReminderEntity entity;
        entity.primaryKey = statement.integer(0);
        // Index 0 is "_pk"; the columns follow in the order of columns(), as selectSql wrote them.
        int index = 1;
        for (const Column& column : columns()) {
            readColumn(column, statement, index++, entity);
        }
        visitor(std::move(entity));
        result = statement.step();
    }
    const bool fetched = result != Statement::StepResult::Error;
    if (!fetched) {
        platform::Log::write(kLogFetchFailed, statement.errorMessage());
        _stopIfDamaged();
    }
    statement.reset();
    return fetched;
}

std::vector<ReminderEntity>
KTDatabase::_fetchEntities(const std::optional<platform::sql::Predicate>& predicate,
                           const std::vector<platform::sql::SortDescriptor>& sortDescriptors,
                           std::optional<std::size_t> fetchLimit)
{
    std::vector<ReminderEntity> entities;
    const bool fetched = _visitEntities(predicate, sortDescriptors, fetchLimit,
                                        [&entities](ReminderEntity&& entity) { entities.push_back(std::move(entity)); });
    // Rows read before an error are dropped, so a caller gets the complete result or an empty one.
    return fetched ? entities : std::vector<ReminderEntity>();
}

std::vector<std::shared_ptr<KTReminderObject>>
KTDatabase::_fetchReminderObjects(const std::optional<platform::sql::Predicate>& predicate,
                                              const std::vector<platform::sql::SortDescriptor>& sortDescriptors,
                                              std::optional<std::size_t> fetchLimit)
{
    // Rows become records as they are read, and the records start following
    // the store together: no list of rows in between, and one pass over the
    // followers for the whole fetch.
    KTReminderObject::StoreFollowingBatch records;
    const bool fetched = _visitEntities(predicate, sortDescriptors, fetchLimit,
                                        [&records](ReminderEntity&& entity) { records.add(std::move(entity.fields)); });
    // take() is called only for a complete fetch; after an error the partial batch is dropped.
    return fetched ? records.take() : std::vector<std::shared_ptr<KTReminderObject>>();
}

// Writes the outcome of a sync, but only if the stored modification date still equals the one the
// caller read. If it read 10:00 and the reminder was edited at 10:05, the dates differ, nothing is
// written and false is returned, so the edit survives. Blocks until done, and the check and the
// write share one block on the queue, so no other queued change comes between them.
bool KTDatabase::applySyncWrite(const QString& reminderID, std::optional<KTDate> readModifiedDate,
                                const KTSyncWrite& write)
{
    // COALESCE keeps the stored value where NULL is bound, so one statement serves any mix of
    // flags. With only didPersistToiCloud set to true, the bindings are 1, NULL and NULL, and the
    // other two columns stay as they are.
    static const QString markSql =
        QStringLiteral("UPDATE %1 SET \"didPersistToiCloud\" = COALESCE(?, \"didPersistToiCloud\"), "
                       "\"hasLocalChanges\" = COALESCE(?, \"hasLocalChanges\"), "
                       "\"shouldDeleteRemote\" = COALESCE(?, \"shouldDeleteRemote\") WHERE \"_pk\" = ?")
            .arg(quoted(kEntityName));
    const auto mark = [](const std::optional<bool>& value) { return value ? toValue(*value) : Value(Null{}); };
    bool written = false;
    _queue.sync([&] {
        const std::vector<std::int64_t> keys = _primaryKeysOfReminderID(reminderID);
        if (keys.empty()) {
            return;
        }
        const std::vector<ReminderEntity> stored =
            _fetchEntities(platform::sql::Predicate::equal(KTReminderKey::reminderID, reminderID), {}, 1);
        if (stored.empty() || stored.front().fields.modified_date != readModifiedDate) {
            return;
        }
        written = saveWithContext([&] {
            // The values go first, because that update also writes the three flag columns. Marks
            // written before it would be overwritten.
            if (write.values) {
                const Lookup lookup = _updateDatabaseObjectWithReminderAttributes(*write.values);
                if (!lookup.primaryKey || lookup.failed || !_setModifiedDate(*lookup.primaryKey, write.values->modified_date())) {
                    return false;
                }
            }
            Statement& statement = _connection->cached(markSql);
            statement.bind(1, mark(write.didPersistToiCloud));
            statement.bind(2, mark(write.hasLocalChanges));
            statement.bind(3, mark(write.shouldDeleteRemote));
            statement.bind(4, keys.front());
            const bool updated = statement.execute();
            statement.reset();
            return updated;
        });
    });
    // Only new values are announced; a write of flags alone is silent. The notification is queued
    // for the main thread and may arrive after this method has returned.
    if (written && write.values) {
        answerOnMainThread([values = write.values] {
            platform::NotificationCenter::defaultCenter().post(KTReminderObjectUpdatedNotification, values);
        });
    }
    return written;
}

// Blocks until the fetch is done, and sees the changes queued before it. Only one of the two lists
// in the result is filled, as returnAsReminderObject chooses; the other stays empty. A failed
// fetch looks like one without matches.
KTFetchResult KTDatabase::fetchRemindersForPredicate(const std::optional<platform::sql::Predicate>& predicate,
                                                     const std::vector<platform::sql::SortDescriptor>& sortDescriptors,
                                                     bool returnAsReminderObject, std::optional<std::size_t> fetchLimit)
{
    KTFetchResult result;
    _queue.sync([&] {
        if (returnAsReminderObject) {
            result.reminders = _fetchReminderObjects(predicate, sortDescriptors, fetchLimit);
        } else {
            result.entities = _fetchEntities(predicate, sortDescriptors, fetchLimit);
        }
    });
    return result;
}

// Counts matching rows in the database without building records. A predicate that cannot be
// translated, or a failed query, gives 0 as well and is logged.
std::int64_t KTDatabase::countRemindersForPredicate(const std::optional<platform::sql::Predicate>& predicate)
{
    std::int64_t count = 0;
    _queue.sync([&] {
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(quoted(kEntityName));
        std::vector<Value> bindings;
        if (!_appendWhereClause(predicate, &sql, &bindings)) {
            return;
        }
        Statement& statement = _connection->cached(sql);
        for (size_t index = 0; index < bindings.size(); ++index) {
            statement.bind(static_cast<int>(index + 1), bindings[index]);
        }
        if (statement.step() == Statement::StepResult::Row) {
            count = statement.integer(0);
        } else {
            platform::Log::write(kLogFetchFailed, statement.errorMessage());
        }
        statement.reset();
    });
    return count;
}

std::vector<std::shared_ptr<KTReminderObject>> KTDatabase::fetchRemindersInSharedZones()
{
    return fetchRemindersForPredicate(platform::sql::Predicate::isNotNil(KTReminderKey::sharedZoneID), {}, true)
        .reminders;
}

// Reduces an identifier to the one copy that counts. The caller waits only for the list of copies;
// the deletion is queued and announced on the main thread once committed. With fewer than two
// copies nothing happens and nothing is announced.
void KTDatabase::deDupReminderWithID(const QString& reminderID)
{
    std::vector<std::int64_t> extra;
    _queue.sync([&] { extra = _primaryKeysOfReminderID(reminderID); });
    if (extra.size() < 2) {
        return;
    }
    // The first key is the most recently modified copy, the one to keep.
    extra.erase(extra.begin());
    _queue.async([this, extra] {
        const bool saved = saveWithContext([&] {
            // Stops at the first failed deletion and returns false, which brings the copies
            // already deleted back.
            return std::all_of(extra.begin(), extra.end(), [this](std::int64_t key) { return _deleteEntity(key); });
        });
        if (saved) {
            answerOnMainThread(
                [] { platform::NotificationCenter::defaultCenter().post(KTDatabaseDeDupedNotification); });
        }
    });
}

// Lists each identifier held by more than one row, once each, as candidates for
// deDupReminderWithID. Rows without an identifier are excluded, since grouping would otherwise
// lump them together as copies of one another.
std::vector<QString> KTDatabase::fetchReminderIDsWithCopies()
{
    std::vector<QString> identifiers;
    _queue.sync([&] {
        static const QString sql = QStringLiteral("SELECT \"reminderID\" FROM %1 WHERE \"reminderID\" IS NOT NULL "
                                                  "GROUP BY \"reminderID\" HAVING COUNT(*) > 1")
                                       .arg(quoted(kEntityName));
        Statement& statement = _connection->cached(sql);
        Statement::StepResult result = statement.step();
        while (result == Statement::StepResult::Row) {
            identifiers.push_back(statement.text(0).value_or(QString()));
            result = statement.step();
        }
        if (result == Statement::StepResult::Error) {
            platform::Log::write(kLogFetchFailed, statement.errorMessage());
            _stopIfDamaged();
            // As in the other reads, an error gives an empty list and not a partial one.
            identifiers.clear();
        }
        statement.reset();
    });
    return identifiers;
}

// Deletes all reminders in one transaction and blocks until it is done. The table and its columns
// remain, and no notification is posted, so a caller has to refresh its own views.
bool KTDatabase::clearRemindersFromStore()
{
    bool cleared = false;
    _queue.sync([&] {
        // Each step runs only if the one before it succeeded, so a failed DELETE is not committed.
        cleared = _connection->begin() &&
                  _connection->exec(QStringLiteral("DELETE FROM %1").arg(quoted(kEntityName))) && _connection->commit();
        if (!cleared) {
            platform::Log::write(kLogClearFailed, _connection->errorMessage());
            _stopIfDamaged();
            _connection->rollback();
        }
    });
    return cleared;
}
