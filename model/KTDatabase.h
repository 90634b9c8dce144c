#pragma once

#include "model/KTReminderObject.h"
#include "model/ReminderEntity.h"

#include "platform/core/SerialQueue.h"
#include "platform/sql/Connection.h"
#include "platform/sql/ModelDescription.h"
#include "platform/sql/Predicate.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using KTReminderCompletion = std::function<void(const std::shared_ptr<KTReminderObject>& reminder, bool success)>;
using KTBulkCompletion =
    std::function<void(const std::vector<std::shared_ptr<KTReminderObject>>& reminders, bool success)>;

// What the sync writes back into a stored reminder: the marks given, or
// with values every stored field (a cloud record's, shared zone kept by the caller).
struct KTSyncWrite {
    std::optional<bool> didPersistToiCloud;
    std::optional<bool> hasLocalChanges;
    std::optional<bool> shouldDeleteRemote;
    std::shared_ptr<KTReminderObject> values;
};

// What a fetch returns: new records (which follow the store), or the stored
// entities themselves when records were not asked for.
struct KTFetchResult {
    std::vector<std::shared_ptr<KTReminderObject>> reminders;
    std::vector<ReminderEntity> entities;
};

// The local store of reminders: one SQLite file in the app-group container,
// worked on by one private serial queue, one operation at a time in the order
// they were issued. Each operation is one transaction: it is saved whole or,
// on failure, rolled back whole.
//
// Single add, update and remove return at once; their completions and
// announcements arrive on the main thread. Bulk operations return at once,
// complete on the store's queue and announce nothing. Fetches, de-duplication's
// lookup and clearing block the caller until the queue has run them.
class KTDatabase {
public:
    // Told why the store cannot be used (the file and a sentence for the
    // user) just before the process ends; runs on the thread that found out.
    using FailureReporter = std::function<void(const QString& storePath, const QString& message)>;

    // The process-wide store, opened on first use and kept until the process
    // ends, so work still queued at exit never meets a closed store. When the
    // application object ends, the store first runs what is queued on it,
    // while everything that work uses still stands. A store that cannot be
    // opened, or is found damaged, logs "error: %@", is reported and ends the
    // process; nothing more is written to the file.
    static KTDatabase& sharedDatabase();
    // Set once, before the store is first used.
    static void setFailureReporter(FailureReporter reporter);

    // The app group whose container holds the store; the group's user
    // defaults and scheduled notifications share its name.
    static const QString& appGroupIdentifier();

    // A store on the given file with the given data model description; it
    // ends the process like sharedDatabase() when the store cannot be opened,
    // fails SQLite's quick check, or later reports a damaged page. Columns of
    // the model that the file lacks are added in place.
    KTDatabase(const QString& storePath, const QString& modelPath);
    ~KTDatabase();
    KTDatabase(const KTDatabase&) = delete;
    KTDatabase& operator=(const KTDatabase&) = delete;

    // Inserts a new reminder, giving it an identifier and dates when it has
    // none. A nil or empty title does nothing. Once saved, the identifier and
    // dates are written into the record on the store's queue, so work queued
    // after the add sees them; a failed add leaves the record as it was.
    void addReminder(const std::shared_ptr<KTReminderObject>& reminder, KTReminderCompletion completion);
    // Writes the record into the stored reminder of its identifier; the
    // modification date becomes now, or stays the record's own. The record
    // takes the new date on the main thread, only when saved.
    void updateReminder(const std::shared_ptr<KTReminderObject>& reminder, bool shouldupdateDateModified,
                        KTReminderCompletion completion);
    void removeReminder(const std::shared_ptr<KTReminderObject>& reminder, KTReminderCompletion completion);
    // Updates many reminders in one transaction; a reminder not stored is
    // inserted when saveIfNotFound, else logged and left out. The completion
    // always runs, with the reminders handled.
    void bulkUpdateReminders(std::vector<std::shared_ptr<KTReminderObject>> reminders, bool shouldupdateDateModified,
                             bool saveIfNotFound, KTBulkCompletion completion);
    // Deletes many reminders in one transaction; one not stored is logged and
    // left out. The completion always runs, with the reminders handled.
    void bulkDeleteReminders(std::vector<std::shared_ptr<KTReminderObject>> reminders, KTBulkCompletion completion);
    // The stored reminders matching the predicate (all without one), in the
    // order of the sort descriptors, at most fetchLimit of them when given.
    // A failed fetch is logged and empty.
    KTFetchResult fetchRemindersForPredicate(const std::optional<platform::sql::Predicate>& predicate,
                                             const std::vector<platform::sql::SortDescriptor>& sortDescriptors,
                                             bool returnAsReminderObject,
                                             std::optional<std::size_t> fetchLimit = std::nullopt);
    // How many stored reminders match the predicate, counted by the store
    // without reading them. A failed count is logged and zero.
    std::int64_t countRemindersForPredicate(const std::optional<platform::sql::Predicate>& predicate);
    // The stored copies of reminders others share with the user: every
    // reminder kept in a shared zone, whether or not it knows its share's link.
    std::vector<std::shared_ptr<KTReminderObject>> fetchRemindersInSharedZones();
    // Keeps the copy of the identifier that lookups find (the most recently
    // modified, the last stored among equals) and deletes the others;
    // announces once the deletions are saved.
    void deDupReminderWithID(const QString& reminderID);
    // The identifiers stored more than once, found by the store without
    // reading the reminders. A failed query is logged and empty.
    std::vector<QString> fetchReminderIDsWithCopies();
    // Returns once everything queued on the store so far has run.
    void waitForQueue();
    // Writes what the sync settled into the stored reminder of the identifier,
    // only while its modification date is still the one the sync read, so an
    // edit made meanwhile is neither overwritten nor marked for it. Blocks the
    // caller like a fetch and says whether it was written; values written are
    // announced as an update, marks alone announce nothing.
    bool applySyncWrite(const QString& reminderID, std::optional<KTDate> readModifiedDate, const KTSyncWrite& write);
    // Deletes every stored reminder; false (and logged) when that failed.
    bool clearRemindersFromStore();

private:
    // Where a record was written: the entity's key, none when the record's
    // identifier is not stored, and whether the write itself failed.
    struct Lookup {
        std::optional<std::int64_t> primaryKey;
        bool failed = false;
    };

    void _createManagedObjectContext(const QString& storePath, const QString& modelPath);
    static QString _storeUrl();
    static std::optional<QString> _applicationDocumentsDirectory();
    static QString _managedObjectModel();
    static QString _uniqueStringForReminder();

    std::optional<std::int64_t> _fetchReminderObjectById(const std::optional<QString>& reminderID);
    // Every stored copy of the identifier, the one lookups act on first.
    std::vector<std::int64_t> _primaryKeysOfReminderID(const std::optional<QString>& reminderID);
    // Inserts the record; modifiedDate, when given, stands in for the record's own.
    bool _reminderEntityFromReminderObject(const KTReminderObject& reminder, KTDate now, KTReminderFields* stored,
                                           std::optional<KTDate> modifiedDate = std::nullopt);
    // Logs a missing reminder unless the caller will insert it instead.
    Lookup _updateDatabaseObjectWithReminderAttributes(const KTReminderObject& reminder,
                                                       bool missingIsExpected = false);
    bool _setModifiedDate(std::int64_t primaryKey, std::optional<KTDate> date);
    bool _deleteEntity(std::int64_t primaryKey);
    std::vector<std::shared_ptr<KTReminderObject>>
    _fetchReminderObjects(const std::optional<platform::sql::Predicate>& predicate,
                                      const std::vector<platform::sql::SortDescriptor>& sortDescriptors,
                                      std::optional<std::size_t> fetchLimit);
    std::vector<ReminderEntity> _fetchEntities(const std::optional<platform::sql::Predicate>& predicate,
                                               const std::vector<platform::sql::SortDescriptor>& sortDescriptors,
                                               std::optional<std::size_t> fetchLimit);
    // Hands each matching row to the visitor, in order; false (logged) when
    // the fetch failed, after any rows already handed.
    bool _visitEntities(const std::optional<platform::sql::Predicate>& predicate,
                        const std::vector<platform::sql::SortDescriptor>& sortDescriptors,
                        std::optional<std::size_t> fetchLimit, const std::function<void(ReminderEntity&&)>& visitor);
    // Appends the predicate's WHERE clause and its values; logs and answers
    // false when the predicate names what the store does not hold.
    bool _appendWhereClause(const std::optional<platform::sql::Predicate>& predicate, QString* sql,
                            std::vector<platform::sql::Value>* bindings) const;

    // Runs the work in one transaction on the store's queue; logs and rolls
    // back when it or the commit fails. Returns whether it was saved.
    bool saveWithContext(const std::function<bool()>& work);
    // Ends the process as for a store that cannot be opened when the last
    // failure came from a damaged file.
    void _stopIfDamaged();

    QString _storePath;
    platform::dispatch::SerialQueue _queue;
    std::unique_ptr<platform::sql::Connection> _connection;
    std::optional<platform::sql::ModelDescription> _model;
    std::set<QString> _attributeNames;
};
