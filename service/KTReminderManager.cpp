/*
 * Carries a reminder change from the store outwards: the database records it first, and for saves
 * and updates the store's completion then reschedules alerts, posts the badge notification and, if
 * the sync gate opens, hands the record to the iCloud manager. Uploads that fail are not queued
 * here; a flag is written on the stored record instead, and the queries further down find flagged
 * records for a later sync. Those queries are assembled from a few small predicates, so the
 * meaning of due, placed or deleted is set in one place. Re-ranking is the exception to immediate
 * upload: its batch waits on a main-thread timer, which is cut short when the application resigns
 * active.
 */
#include "service/KTReminderManager.h"

#include "model/KTDispatch.h"
#include "model/KTReminderKeys.h"
#include "service/KTNoAccountCloudKitManager.h"
#include "service/KTSettingsObject.h"

#include "platform/core/ApplicationNotifications.h"
#include "platform/core/NotificationCenter.h"
#include "platform/notifications/UserNotificationCenter.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>

using platform::sql::Predicate;
using platform::sql::SortDescriptor;
namespace K = KTReminderKey;

namespace {

constexpr auto kRankUploadDelay = std::chrono::milliseconds(4000);
constexpr std::int64_t kOneHourMilliseconds = 3600 * 1000;
// 2,592,000 seconds is 30 days. The LL suffix matters: the product, 2,592,000,000, is larger than
// a 32-bit int can hold (2,147,483,647).
constexpr std::int64_t kCompletedRetentionMilliseconds = 2'592'000LL * 1000;

// Accepts a missing flag as well as 0, because in SQL a comparison with NULL is not true: testing
// only for 0 would hide records on which the flag was never set.
Predicate notTombstone()
{
    return Predicate::anyOf({Predicate::equal(K::shouldDeleteRemote, std::int64_t{0}),
                             Predicate::isNil(K::shouldDeleteRemote)});
}

// A reminder without a place is recognised by both coordinates being exactly 0.0; there is no
// separate flag to consult.
Predicate timed()
{
    return Predicate::allOf({Predicate::equal(K::locationLatitude, 0.0), Predicate::equal(K::locationLongitude, 0.0)});
}

// Shares no match with timed(), which needs a latitude of 0.0 where this needs another value.
// Lists built from the two can therefore be joined without repeating a reminder.
Predicate placed()
{
    return Predicate::allOf(
        {Predicate::notEqual(K::locationLatitude, 0.0), Predicate::notEqual(K::locationLongitude, 0.0)});
}

Predicate incomplete() { return Predicate::isNil(K::completed_date); }

// A reminder without a fire date matches none of these comparisons, so a query that wants undated
// reminders too must add an isNil test, as active() does.
Predicate fireDate(Predicate::Comparison comparison, KTDate date)
{
    return Predicate::compare(K::fire_date, comparison, date.milliseconds());
}

// The stack's reminders: timed, come due or undated, incomplete, not deleted.
Predicate active(KTDate now)
{
    // With now at 1,000, a fire date of 900 or 1,000 matches, as does none at all, while 1,100
    // does not. The caller passes the time in, so several queries can share one moment.
    return Predicate::allOf(
        {timed(), Predicate::anyOf({fireDate(Predicate::Comparison::LessOrEqual, now), Predicate::isNil(K::fire_date)}),
         incomplete(), notTombstone()});
}

// False in a sort descriptor means descending; the oldest-first sort on created_date further down
// passes true.
const std::vector<SortDescriptor> kFireDateDescending = {{K::fire_date, false}};
const std::vector<SortDescriptor> kDueDateDescending = {{K::due_date, false}};

} // namespace

// The static local is initialised once, and C++ makes other threads that arrive during the first
// call wait for it to finish.
KTReminderManager& KTReminderManager::sharedInstance()
{
    // Never destroyed: a notification rebuild on a background queue may still
    // run while the process exits, and reaches the service and the store.
    static KTReminderManager* const manager = [] {
        // Must stay ahead of the registration below: it reaches the shared database first, and Qt
        // runs post routines in reverse order of registration. The routine's own call to
        // sharedInstance() happens long after this initialiser has returned, so it does not
        // re-enter it.
        auto* made = new KTReminderManager(KTDatabase::sharedDatabase(), KTCloudKitManaging::sharedInstance());
        // A rebuild still running once the process's static objects go (the
        // store's columns, the calendars, the string tables) would meet them
        // destroyed. Registered after the store's own wait, so it runs first
        // and the store then runs what the rebuild queued on it.
        qAddPostRoutine([] { sharedInstance().waitForNotificationQueue(); });
        return made;
    }();
    return *manager;
}

KTReminderManager::KTReminderManager(KTDatabase& database, std::shared_ptr<KTCloudKitManaging> cloudKitManager,
                                     std::shared_ptr<platform::notifications::UserNotificationCenter> notificationCenter)
    : _database(database)
    , _notificationCenter(std::move(notificationCenter))
    , _cloudKitManager(std::move(cloudKitManager))
{
    // The handler moves to the main thread because the re-rank timer and its pending list may be
    // touched only there.
    _resignActiveObservation = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ApplicationWillResignActiveNotification,
        [this](const platform::Notification&) { KTRunOnMainThread([this] { _willBecomeInactive(); }); });
}

KTReminderManager::~KTReminderManager()
{
    // The observer captures this, so it goes first; the wait then lets queued notification work
    // finish while the members it uses still exist.
    _resignActiveObservation.reset();
    waitForNotificationQueue();
}

void KTReminderManager::setCloudKitManager(std::shared_ptr<KTCloudKitManaging> cloudKitManager)
{
    std::lock_guard lock(_cloudKitMutex);
    // Null is replaced by the no-account manager, so this setter does not leave a null pointer for
    // the sync code, which dereferences cloudKitManager() without a check.
    _cloudKitManager = cloudKitManager ? std::move(cloudKitManager) : std::make_shared<KTNoAccountCloudKitManager>();
}

std::shared_ptr<KTCloudKitManaging> KTReminderManager::cloudKitManager() const
{
    std::lock_guard lock(_cloudKitMutex);
    // Returns a shared pointer copied under the lock, so a caller keeps its manager alive even if
    // another thread replaces it in the middle of a call.
    return _cloudKitManager;
}

// The caller's wish is required in any case. Beyond that, either the iCloud setting or a share URL
// is enough: with the setting off, a shared reminder still syncs and a private one does not.
bool KTReminderManager::syncGateIsOpen(const std::shared_ptr<KTReminderObject>& reminder, bool shouldSync) const
{
    return shouldSync && (KTSettingsObject::sharedSettings().onGetCloudKitStatus() || reminder->shareURL());
}

// A batch is judged as a whole by the setting alone; share URLs of single reminders are not looked
// at.
bool KTReminderManager::bulkSyncGateIsOpen(bool shouldSync) const
{
    return shouldSync && KTSettingsObject::sharedSettings().onGetCloudKitStatus();
}

void KTReminderManager::saveReminder(const std::shared_ptr<KTReminderObject>& reminder, bool shouldSyncWithiCloud)
{
    if (!reminder) {
        return;
    }
    // The alerts, the badge and the upload hang on the store's completion, so they work from the
    // record the store hands back. The sync gate is also read at that point, not when
    // saveReminder() was called.
    _database.addReminder(reminder, [this, shouldSyncWithiCloud](const auto& saved, bool success) {
        // A failed save must not go on to notify or reach iCloud with a
        // reminder that is not stored; the store has logged why.
        if (!success) {
            return;
        }
        _scheduleNotificationsForReminder(saved);
        _updateBadgeIcon();
        if (!syncGateIsOpen(saved, shouldSyncWithiCloud)) {
            return;
        }
        // Only the mark is stored, and only while no edit came in meanwhile:
        // writing the whole record back would undo that edit.
        const std::optional<KTDate> readDate = saved->modified_date();
        cloudKitManager()->saveReminderToCloudKit(
            saved, true,
            [this, saved, readDate](const platform::cloud::RecordPtr&) {
                // The object in memory gets the same mark as the stored row. No failure handler is
                // passed: after a failed upload the mark stays as it was, and
                // fetchAllRemindersNotSentToServer() picks up rows where it is 0.
                saved->setDidPersistToiCloud(true);
                KTSyncWrite write;
                write.didPersistToiCloud = true;
                _database.applySyncWrite(saved->reminderID().value_or(QString()), readDate, write);
            },
            nullptr);
    });
}

// Follows saveReminder() with the marking reversed: a successful upload writes nothing, and a
// failed one sets hasLocalChanges, which fetchAllRemindersWithLocalChanges() looks for.
void KTReminderManager::updateReminder(const std::shared_ptr<KTReminderObject>& reminder,
                                       bool shouldupdateDateModified, bool shouldSyncWithiCloud)
{
    if (!reminder) {
        return;
    }
    _database.updateReminder(
        reminder, shouldupdateDateModified,
        [this, shouldupdateDateModified, shouldSyncWithiCloud](const auto& updated, bool success) {
            if (!success) {
                return;
            }
            _scheduleNotificationsForReminder(updated);
            _updateBadgeIcon();
            if (!syncGateIsOpen(updated, shouldSyncWithiCloud)) {
                return;
            }
            // Read before the upload starts, so that it describes the version being sent. If that
            // version carries 5,000 and an edit stores 7,000 before the reply, the dates differ
            // and the mark is not written over the edit.
            const std::optional<KTDate> readDate = updated->modified_date();
            cloudKitManager()->updateReminderOnCloudKit(updated, true, nullptr, [this, updated, readDate](const auto&) {
                updated->setHasLocalChanges(true);
                KTSyncWrite write;
                write.hasLocalChanges = true;
                _database.applySyncWrite(updated->reminderID().value_or(QString()), readDate, write);
            });
        });
}

void KTReminderManager::deleteReminder(const std::shared_ptr<KTReminderObject>& reminder, bool shouldSyncWithiCloud)
{
    if (!reminder) {
        return;
    }
    // Unlike saving and updating, deleting does not wait for the store before going on. The
    // caller's object supplies what the later steps need, including the share URL for the gate,
    // after the row has been removed.
    _removeLocalNotificationsForReminder(reminder, nullptr);
    _database.removeReminder(reminder, nullptr);
    _updateBadgeIcon();
    if (!syncGateIsOpen(reminder, shouldSyncWithiCloud)) {
        return;
    }
    cloudKitManager()->deleteReminderOnCloudKit(reminder, false, nullptr, [this, reminder](const auto&) {
        // Kept as a hidden tombstone, so the next full sync deletes the record;
        // written over a copy a sync stored again meanwhile, which would
        // otherwise refuse the tombstone and bring the reminder back.
        reminder->setShouldDeleteRemote(true);
        // The flag hides the row from queries that use notTombstone() and makes
        // fetchAllRemindersToDelete() return it.
        _database.bulkUpdateReminders({reminder}, false, true, nullptr);
    });
}

void KTReminderManager::bulkSortAndUpdate(const KTReminderArray& reminders, bool shouldSyncWithiCloud)
{
    const auto count = static_cast<std::int64_t>(reminders.size());
    for (std::int64_t index = 0; index < count; ++index) {
        // Three reminders get 3, 2 and 1. The lowest rank is 1 because 0 means unranked in the
        // stack's order, and the values are set on the caller's own objects before the store is
        // asked to write.
        reminders[static_cast<size_t>(index)]->setRank(count - index);
    }
    _database.bulkUpdateReminders(reminders, shouldSyncWithiCloud, false,
                                  [this, reminders, shouldSyncWithiCloud](const KTReminderArray&, bool) {
                                      if (bulkSyncGateIsOpen(shouldSyncWithiCloud)) {
                                          // The store's completion runs on the store's queue,
                                          // while the timer belongs to the main thread.
                                          KTRunOnMainThread([this, reminders] { scheduleRankUpload(reminders); });
                                      }
                                  });
}

// Call on the main thread only. The timer is created on first use because a QTimer fires in the
// thread that created it.
void KTReminderManager::scheduleRankUpload(const KTReminderArray& reminders)
{
    if (!_reorderTimer) {
        _reorderTimer = std::make_unique<QTimer>();
        _reorderTimer->setSingleShot(true);
        QObject::connect(_reorderTimer.get(), &QTimer::timeout, [this] { _runBulkRecordUpdateAfterSkip(); });
    }
    // The newest list replaces the pending one, and start() restarts a running timer. Re-ranks at
    // 0 ms and 3,000 ms lead to one upload, at 7,000 ms, with the second list.
    _remindersToBulkUpdate = reminders;
    _reorderTimer->start(kRankUploadDelay);
}

void KTReminderManager::_runBulkRecordUpdateAfterSkip()
{
    // The pending list is emptied as it is handed over, so the manager does not hold on to
    // reminders already sent and a new re-rank starts from a clean list.
    _uploadBulkUpdate(std::exchange(_remindersToBulkUpdate, {}), true);
}

void KTReminderManager::_uploadBulkUpdate(const KTReminderArray& reminders, bool shouldRetry)
{
    // Runs parallel to reminders: entry i is the modified date of reminder i before the upload,
    // and the failure handler pairs them by index. Both lists must keep the same order and length.
    std::vector<std::optional<KTDate>> readDates;
    for (const auto& reminder : reminders) {
        readDates.push_back(reminder->modified_date());
    }
    // What did not reach iCloud is marked, so the next full sync pushes it;
    // only the mark is stored, and only while no edit came in meanwhile.
    cloudKitManager()->bulkUpdateRemindersOnCloudKit(
        reminders, shouldRetry, false, false, nullptr, [this, reminders, readDates](const auto&) {
            for (std::size_t index = 0; index < reminders.size(); ++index) {
                reminders[index]->setHasLocalChanges(true);
                KTSyncWrite write;
                write.hasLocalChanges = true;
                _database.applySyncWrite(reminders[index]->reminderID().value_or(QString()), readDates[index], write);
            }
        });
}

void KTReminderManager::_willBecomeInactive()
{
    // An active timer is the sign that ranks are waiting. Without one they have been sent already,
    // or no re-rank has been made.
    if (!_reorderTimer || !_reorderTimer->isActive()) {
        return;
    }
    // Stopped before the list is taken, so the timeout cannot follow with a second, empty upload.
    // This path passes false for shouldRetry, where the timer's path passes true.
    _reorderTimer->stop();
    _uploadBulkUpdate(std::exchange(_remindersToBulkUpdate, {}), false);
}

void KTReminderManager::bulkUpdateReminders(const KTReminderArray& reminders, bool shouldSyncWithiCloud,
                                            KTCompletionBlock completion)
{
    _database.bulkUpdateReminders(
        reminders, shouldSyncWithiCloud, false,
        [this, shouldSyncWithiCloud, completion = std::move(completion)](const KTReminderArray& handled, bool) {
            if (completion) {
                completion();
            }
            if (!bulkSyncGateIsOpen(shouldSyncWithiCloud)) {
                return;
            }
            // Sends the list the store hands back, which need not be the one the caller passed in.
            _uploadBulkUpdate(handled, true);
        });
}

void KTReminderManager::bulkDeleteReminders(const KTReminderArray& reminders, bool shouldSyncWithiCloud,
                                            KTCompletionBlock completion)
{
    _database.bulkDeleteReminders(
        reminders, [this, shouldSyncWithiCloud, completion = std::move(completion)](const KTReminderArray& deleted,
                                                                                    bool) {
            if (completion) {
                completion();
            }
            // Alerts are removed for the reminders the store reports back, after the caller's
            // completion has run.
            for (const auto& reminder : deleted) {
                _removeLocalNotificationsForReminder(reminder, nullptr);
            }
            if (!bulkSyncGateIsOpen(shouldSyncWithiCloud)) {
                return;
            }
            cloudKitManager()->bulkUpdateRemindersOnCloudKit(deleted, true, true, false, nullptr,
                                                             [this, deleted](const auto&) {
                                                                 for (const auto& reminder : deleted) {
                                                                     reminder->setShouldDeleteRemote(true);
                                                                 }
                                                                 // As in deleteReminder(), a failed remote delete
                                                                 // leaves tombstones behind. The flag is set on the
                                                                 // whole list first, so a single store write covers
                                                                 // it.
                                                                 _database.bulkUpdateReminders(deleted, false, true,
                                                                                               nullptr);
                                                             });
        });
}

KTReminderArray KTReminderManager::fetch(const Predicate& predicate, const std::vector<SortDescriptor>& sort)
{
    return _database.fetchRemindersForPredicate(predicate, sort, true).reminders;
}

std::int64_t KTReminderManager::count(const Predicate& predicate)
{
    return _database.countRemindersForPredicate(predicate);
}

KTReminderArray KTReminderManager::_activeRemindersWithSort(const std::vector<SortDescriptor>& sort)
{
    // The store's sort only prepares the input; sortedArray() decides the final order of the
    // stack.
    return KTArrayDataSource::sortedArray(fetch(active(KTDate::now()), sort));
}

KTStackPage KTReminderManager::fetchFirstActiveRemindersWithDefaultSort(std::size_t limit)
{
    // Built once and reused, so the groups and the total are measured against the same moment and
    // a reminder coming due in between cannot be in one and not the other.
    const Predicate all = active(KTDate::now());
    // The stack's order (KTArrayDataSource::sortedArray) in its three groups,
    // each asked of the store in its own order: dated reminders of rank 0
    // newest alert first, then ranked ones by rank, then the rest oldest
    // first. A missing rank counts as 0, as it does once read.
    const Predicate rankZero =
        Predicate::anyOf({Predicate::equal(K::rank, std::int64_t{0}), Predicate::isNil(K::rank)});
    const Predicate datedUnranked = Predicate::allOf({Predicate::isNotNil(K::fire_date), rankZero});
    const Predicate ranked = Predicate::compare(K::rank, Predicate::Comparison::GreaterOrEqual, std::int64_t{1});
    // The groups do not overlap: the first needs rank 0 or none, the second at least 1, and the
    // third excludes both. An undated reminder of rank 0, for example, lands in the third. Their
    // order here is the order of the page.
    const std::pair<Predicate, std::vector<SortDescriptor>> groups[] = {
        {Predicate::allOf({all, datedUnranked}), kFireDateDescending},
        {Predicate::allOf({all, ranked}), {{K::rank, false}, {K::fire_date, false}}},
        {Predicate::allOf({all, Predicate::negation(datedUnranked), Predicate::negation(ranked)}),
         {{K::created_date, true}, {K::rank, false}, {K::fire_date, false}}},
    };
    KTStackPage page;
    for (const auto& [predicate, sort] : groups) {
        // Also protects the unsigned subtraction below from wrapping. With a limit of 5 and groups
        // of 3, 4 and 6, the first gives 3, the second is asked for 2, and the third is not read.
        if (page.reminders.size() >= limit) {
            break;
        }
        const KTReminderArray first =
            _database.fetchRemindersForPredicate(predicate, sort, true, limit - page.reminders.size()).reminders;
        page.reminders.insert(page.reminders.end(), first.begin(), first.end());
    }
    // Counted by a query of its own, so it includes reminders beyond the limit: 13 in the example
    // above. A limit of 0 gives an empty page that still has its total.
    page.total = count(all);
    return page;
}

// The flag changes only the sort given to the store, by fire date or by due date; the reminders
// selected are the same.
KTReminderArray KTReminderManager::fetchAllActiveRemindersWithDefaultSort(bool defaultSort)
{
    return _activeRemindersWithSort(defaultSort ? kFireDateDescending : kDueDateDescending);
}

// Joins three lists that exclude each other: timed reminders due or undated, placed ones, and
// timed ones still to come. The lists are appended one after another, so the result as a whole is
// not sorted.
KTReminderArray KTReminderManager::fetchAllIncompleteReminders()
{
    KTReminderArray reminders = fetchAllActiveRemindersWithDefaultSort(true);
    for (const KTReminderArray& more : {fetchAllRemindersWithLocations(), _fetchAllFutureReminders()}) {
        reminders.insert(reminders.end(), more.begin(), more.end());
    }
    return reminders;
}

// Has no test on place or fire date, so timed and placed reminders both appear, latest completion
// first.
KTReminderArray KTReminderManager::fetchAllCompletedReminders()
{
    return fetch(Predicate::allOf({Predicate::isNotNil(K::completed_date), notTombstone()}),
                 {{K::completed_date, false}});
}

KTReminderArray KTReminderManager::fetchAllRemindersWithDates()
{
    return fetch(Predicate::allOf({timed(), fireDate(Predicate::Comparison::GreaterOrEqual, KTDate::now()), incomplete(),
                                   notTombstone()}),
                 kFireDateDescending);
}

// Strictly later than now, where fetchAllRemindersWithDates() also takes a reminder due at this
// very moment. The strict test keeps it from repeating what active() has already matched.
KTReminderArray KTReminderManager::_fetchAllFutureReminders()
{
    return fetch(Predicate::allOf({timed(), fireDate(Predicate::Comparison::Greater, KTDate::now()), incomplete(),
                                   notTombstone()}),
                 kFireDateDescending);
}

// Ignores the fire date, so a placed reminder whose date is still ahead is included;
// fetchAllActiveRemindersWithLocations() leaves that one out.
KTReminderArray KTReminderManager::fetchAllRemindersWithLocations()
{
    return fetch(Predicate::allOf({placed(), incomplete(), notTombstone()}));
}

KTReminderArray KTReminderManager::fetchAllActiveRemindersWithLocations()
{
    return fetch(Predicate::allOf(
        {placed(), incomplete(),
         Predicate::anyOf({Predicate::isNil(K::fire_date), fireDate(Predicate::Comparison::LessOrEqual, KTDate::now())}),
         notTombstone()}));
}

// Undated reminders fail the date comparison and are not counted, although the stack shows them.
// The badge number can therefore be lower than the total of a KTStackPage.
std::int64_t KTReminderManager::numberOfActiveReminders()
{
    return count(Predicate::allOf({timed(), fireDate(Predicate::Comparison::LessOrEqual, KTDate::now()), incomplete(),
                                   Predicate::isNotNil(K::start_date), notTombstone()}));
}

// Both ends of the hour count: for a date of 10,000,000 ms, fire dates from 6,400,000 to
// 10,000,000 match.
std::int64_t KTReminderManager::numberOfActiveRemindersForHourBeforeFireDate(KTDate date)
{
    return count(Predicate::allOf({timed(), fireDate(Predicate::Comparison::LessOrEqual, date),
                                   fireDate(Predicate::Comparison::GreaterOrEqual,
                                            date.addingMilliseconds(-kOneHourMilliseconds)),
                                   incomplete(), notTombstone()}));
}

// The flag selects one set or the other, not a wider one: true returns only reminders whose
// notifications are suppressed, false only those whose are not.
KTReminderArray KTReminderManager::_fetchAllRemindersWithNotificationsOnOrAfterDate(KTDate date,
                                                                                    bool includeSuppressed)
{
    // A repeating reminder whose alert has passed still has its coming
    // occurrences to announce.
    return fetch(Predicate::allOf({timed(),
                                   Predicate::anyOf({fireDate(Predicate::Comparison::GreaterOrEqual, date),
                                                     Predicate::notEqual(K::repeat_type, std::int64_t{0})}),
                                   Predicate::isNotNil(K::start_date), incomplete(),
                                   Predicate::equal(K::shouldSuppressNotifications,
                                                    std::int64_t{includeSuppressed ? 1 : 0}),
                                   notTombstone()}));
}

// Asks for nothing but an identifier, so completed reminders and tombstones come back too, and
// numberOfTotalReminders() counts them.
KTReminderArray KTReminderManager::fetchAllReminders() { return fetch(Predicate::isNotNil(K::reminderID)); }

KTReminderArray KTReminderManager::fetchAllRemindersNotSentToServer()
{
    return fetch(Predicate::equal(K::didPersistToiCloud, std::int64_t{0}));
}

KTReminderArray KTReminderManager::fetchAllSharedReminders() { return fetch(Predicate::isNotNil(K::shareURL)); }

KTReminderArray KTReminderManager::fetchAllRemindersToDelete()
{
    return fetch(Predicate::equal(K::shouldDeleteRemote, std::int64_t{1}));
}

// Tombstones are left out because fetchAllRemindersToDelete() returns them for deletion; pushing
// their values as well would work against that.
KTReminderArray KTReminderManager::fetchAllRemindersWithLocalChanges()
{
    return fetch(Predicate::allOf({Predicate::equal(K::hasLocalChanges, std::int64_t{1}), notTombstone()}));
}

std::shared_ptr<KTReminderObject> KTReminderManager::fetchReminderWithReminderID(
    const std::optional<QString>& reminderID)
{
    const platform::sql::Value identifier =
        reminderID ? platform::sql::Value(*reminderID) : platform::sql::Value(platform::sql::Null{});
    const KTReminderArray found = fetch(Predicate::equal(K::reminderID, identifier));
    // If several rows share the identifier, the first one the store returns is taken; no match
    // gives null.
    return found.empty() ? nullptr : found.front();
}

// The predicate is passed on as it stands, without a tombstone filter, so a caller that wants
// deleted reminders hidden must say so in it.
KTReminderArray KTReminderManager::fetchAllRemindersWithPredicate(const std::optional<Predicate>& predicate,
                                                                  const std::vector<SortDescriptor>& sortDescriptors)
{
    return _database.fetchRemindersForPredicate(predicate, sortDescriptors, true).reminders;
}

std::int64_t KTReminderManager::numberOfTotalReminders()
{
    return static_cast<std::int64_t>(fetchAllReminders().size());
}

std::int64_t KTReminderManager::numberOfActiveRemindersWithLocations()
{
    // Loads the matching records and takes the size of the list, which costs more than asking the
    // store through count().
    return static_cast<std::int64_t>(fetchAllActiveRemindersWithLocations().size());
}

void KTReminderManager::deDupeDatabase()
{
    for (const QString& identifier : _database.fetchReminderIDsWithCopies()) {
        _database.deDupReminderWithID(identifier);
    }
}

void KTReminderManager::removeCompletedRemindersIfEnabled()
{
    if (!KTSettingsObject::sharedSettings().shouldDeleteCompleted()) {
        return;
    }
    // A reminder completed 31 days ago falls before the cutoff and is deleted; one completed 29
    // days ago stays. Incomplete reminders have no completed_date and do not match.
    const KTDate cutoff = KTDate::now().addingMilliseconds(-kCompletedRetentionMilliseconds);
    for (const auto& reminder : fetch(Predicate::compare(K::completed_date, Predicate::Comparison::LessOrEqual,
                                                         cutoff.milliseconds()),
                                      {{K::completed_date, false}})) {
        // Goes through deleteReminder() one by one, so the alerts, the iCloud record and the
        // tombstone after a failed upload are handled as for a deletion by hand.
        deleteReminder(reminder, true);
    }
}

bool KTReminderManager::clearCoreData()
{
    const bool cleared = _database.clearRemindersFromStore();
    if (auto center = notificationCenter()) {
        // Runs on the notification queue to keep its place among the other changes to the
        // scheduled list. The block holds the centre itself, not the manager.
        _notificationQueue.async([center] { center->setScheduledNotifications({}); });
    }
    _updateBadgeIcon();
    return cleared;
}

std::shared_ptr<platform::notifications::UserNotificationCenter> KTReminderManager::notificationCenter() const
{
    // The application's centre is looked up on each call, so one installed after this manager was
    // built is still found. The result can be null, and callers must check it.
    return _notificationCenter ? _notificationCenter
                               : platform::notifications::UserNotificationCenter::defaultUserNotificationCenter();
}

void KTReminderManager::_updateBadgeIcon()
{
    // After a save or an update this is reached from the store's completion, so the caller need
    // not be on the main thread.
    platform::NotificationCenter::defaultCenter().post(KTUpdateBadgeNotification);
}

