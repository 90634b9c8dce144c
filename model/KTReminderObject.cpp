/*
 * Implements a reminder record whose values sit in one KTReminderFields behind a lock, and keeps
 * the records that follow the store up to date. Such a record is listed in a process-wide table
 * under its identifier; when an update is announced, the table finds the records listed under that
 * identifier, and each copies the announced values through its own setters. Where both locks are
 * needed, the record's is taken first and the table's second, and the table lets go of its lock
 * before it updates a record. Due dates, snoozing and early alerts are worked out on demand from a
 * snapshot, so their inputs belong to one moment.
 */
#include "model/KTReminderObject.h"

#include "model/KTDataModelNotifications.h"
#include "model/KTReminderKeys.h"

#include "platform/calendar/Calendar.h"
#include "platform/calendar/DateFormatter.h"

#include <limits>
#include <algorithm>
#include <mutex>
#include <utility>

namespace {

constexpr std::int64_t kMillisecondsPerSecond = 1000;
// The minute intervals that hasCustomStackAppearance treats as stock choices; any other number of
// minutes counts as custom.
constexpr std::uint64_t kStockMinuteAlertShort = 10;
constexpr std::uint64_t kStockMinuteAlertLong = 30;
// One hour or one day is the stock choice for those units.
constexpr std::uint64_t kStockSingleUnitAlert = 1;

// The calendar unit of an early-alert type, or nothing for types that do not shift.
std::optional<platform::CalendarUnit> earlyAlertUnit(std::uint64_t type)
{
    // A stored type without a case here ends in the default, so an unfamiliar number leaves dates
    // unshifted instead of picking a wrong unit.
    switch (type) {
    case KTEarlyReminderTypeMinutes:
        return platform::CalendarUnit::Minute;
    case KTEarlyReminderTypeHours:
        return platform::CalendarUnit::Hour;
    case KTEarlyReminderTypeDays:
        return platform::CalendarUnit::Day;
    case KTEarlyReminderTypeWeeks:
        return platform::CalendarUnit::WeekOfYear;
    default:
        return std::nullopt;
    }
}

// The date with its seconds and fractions of a second dropped, as the
// Gregorian calendar of the current time zone reads it.
KTDate cutToMinute(KTDate date)
{
    const auto components = platform::Calendar::gregorian().components(date.milliseconds());
    // In C++ the remainder of a negative number is negative, so dates before 1970 need the second
    // step: for -1 ms the remainder is -1, plus 1000 gives 999. For 90500 ms it is simply 500.
    const std::int64_t fraction =
        ((date.milliseconds() % kMillisecondsPerSecond) + kMillisecondsPerSecond) % kMillisecondsPerSecond;
    // Taking 90500 ms as second 30 of its minute, this subtracts 30 * 1000 + 500 and leaves 60000.
    return date.addingMilliseconds(-(components.second.value_or(0) * kMillisecondsPerSecond + fraction));
}

} // namespace

// The records that follow the store, by identifier. One observer of the
// update announcement serves them all, so an update reaches the records of
// its identifier without visiting every record alive. The observer is
// registered when the library loads, ahead of any screen's observer, so
// records hold the new values by the time screens hear of an update.
//
// The table is a hash table whose chains run through the records
// themselves (each record's follower link), so listing and leaving
// allocate nothing, and a record leaves without a search: a fetch makes
// and frees thousands of records at a time.
class KTReminderObject::StoreFollowers {
public:
    // Never destroyed, so records that outlive static destruction can still leave.
    static StoreFollowers& shared()
    {
        // A function-local static is initialised once even when several threads arrive together,
        // so there is one table and one observer.
        static StoreFollowers* followers = new StoreFollowers();
        return *followers;
    }

    // A record without an identifier matches no update, so it is not listed
    // until it gets one.
    void add(const std::optional<QString>& reminderID, KTReminderObject* record)
    {
        if (!reminderID) {
            return;
        }
        // Hashed before the mutex is taken, which keeps the locked part short. Callers may already
        // hold the record's lock, so nothing under this mutex may wait for a record's lock.
        const std::size_t hash = qHash(*reminderID);
        std::lock_guard lock(_mutex);
        link(record, *reminderID, hash);
    }

    // Records nobody else holds yet, all in one pass.
    void addAll(const std::vector<std::shared_ptr<KTReminderObject>>& records)
    {
        std::vector<std::size_t> hashes;
        hashes.reserve(records.size());
        for (const auto& record : records) {
            // The 0 is a placeholder that keeps hashes and records at the same index; the loop
            // below skips records without an identifier.
            hashes.push_back(record->_fields.reminderID ? qHash(*record->_fields.reminderID) : 0);
        }
        std::lock_guard lock(_mutex);
        // Growing once for the whole batch spares the repeated relinking that growing record by
        // record would cause. Records without an identifier are counted too, which at worst leaves
        // some buckets spare.
        reserve(_count + records.size());
        for (std::size_t index = 0; index < records.size(); ++index) {
            if (const std::optional<QString>& reminderID = records[index]->_fields.reminderID) {
                link(records[index].get(), *reminderID, hashes[index]);
            }
        }
    }

    // Called from the record's destructor. A record that was never listed is fine here, since
    // unlink ignores it.
    void remove(KTReminderObject* record)
    {
        std::lock_guard lock(_mutex);
        unlink(record);
    }

    // Unlinks and relinks under one hold of the mutex, so an update delivered meanwhile finds the
    // record under the old identifier or the new one, not halfway. Without a new identifier the
    // record just leaves the table.
    void move(const std::optional<QString>& to, KTReminderObject* record)
    {
        const std::size_t hash = to ? qHash(*to) : 0;
        std::lock_guard lock(_mutex);
        unlink(record);
        if (to) {
            link(record, *to, hash);
        }
    }

private:
    static constexpr std::size_t kFirstBucketCount = 64;

    // The callback keeps a bare pointer to the table, which stays valid because the table is not
    // destroyed.
    StoreFollowers()
        : _observation(platform::NotificationCenter::defaultCenter().addObserver(
              KTReminderObjectUpdatedNotification,
              [this](const platform::Notification& notification) { deliver(notification); }))
    {
    }

    // Works in two phases: under the mutex it collects strong references to the matching records,
    // then it updates them with the mutex released. The setters called in the second phase take
    // record locks, and setReminderID takes this mutex while holding one, so updating under the
    // mutex could deadlock.
    void deliver(const platform::Notification& notification)
    {
        const auto* updated = notification.objectAs<std::shared_ptr<KTReminderObject>>();
        if (!updated || !*updated) {
            return;
        }
        const std::optional<QString> reminderID = (*updated)->reminderID();
        if (!reminderID) {
            return;
        }
        const std::size_t hash = qHash(*reminderID);
        // Updated outside the lock: a record taking new values may end up
        // destroying another, which would come back to this mutex.
        std::vector<std::shared_ptr<KTReminderObject>> followers;
        {
            std::lock_guard lock(_mutex);
            // With no buckets, size() - 1 would wrap round to a mask of all ones and index an
            // empty vector.
            if (_buckets.empty()) {
                return;
            }
            for (KTReminderObject* record = _buckets[hash & (_buckets.size() - 1)]; record;
                 record = record->_followerLink.next) {
                // The comparison uses the identifier copied into the link, not the record's field,
                // which would need the record's own lock. A chain also holds records whose hashes
                // merely share their low bits, so the full hash is compared first and the string
                // settles the rest.
                const FollowerLink& link = record->_followerLink;
                // A record being destroyed is still listed until its
                // destructor gets this lock; it no longer locks.
                if (link.hash == hash && link.reminderID == *reminderID) {
                    // Yields nothing once the last owner has let go, so a record already being
                    // destroyed is passed over. The strong reference keeps the others alive until
                    // their update is done.
                    if (auto follower = record->weak_from_this().lock()) {
                        followers.push_back(std::move(follower));
                    }
                }
            }
        }
        for (const auto& record : followers) {
            record->didReceiveUpdatedReminder(notification);
        }
    }

    // At least one bucket per record listed, a power of two.
    void reserve(std::size_t count)
    {
        // Buckets are added but not given back when records leave, so the table keeps the size of
        // its busiest moment.
        if (count <= _buckets.size()) {
            return;
        }
        // The first record brings 64 buckets; a 65th listed record doubles them to 128. Starting
        // from a power of two and doubling keeps size - 1 usable as a bit mask.
        std::size_t size = std::max(kFirstBucketCount, _buckets.size());
        while (size < count) {
            size *= 2;
        }
        std::vector<KTReminderObject*> buckets(size, nullptr);
        for (KTReminderObject* head : _buckets) {
            while (head) {
                // Read before pushFront, which overwrites the record's next pointer with its place
                // in the new chain.
                KTReminderObject* const next = head->_followerLink.next;
                pushFront(buckets, head);
                head = next;
            }
        }
        _buckets = std::move(buckets);
    }

    static void pushFront(std::vector<KTReminderObject*>& buckets, KTReminderObject* record)
    {
        FollowerLink& link = record->_followerLink;
        // The mask picks the low bits of the hash: hash 200 lands in bucket 8 of 64 (200 & 63) but
        // in bucket 72 of 128 (200 & 127). That is why growing the table has to place each record
        // again.
        KTReminderObject*& head = buckets[link.hash & (buckets.size() - 1)];
        link.previous = nullptr;
        link.next = head;
        if (head) {
            head->_followerLink.previous = record;
        }
        head = record;
    }

    // Needs the mutex held and a record that is not listed yet; linking one twice would overwrite
    // its neighbours' connections and count it twice.
    void link(KTReminderObject* record, const QString& reminderID, std::size_t hash)
    {
        reserve(_count + 1);
        FollowerLink& link = record->_followerLink;
        // The link keeps its own copy of identifier and hash, so that searching, unlinking and
        // growing need no access to the record's fields.
        link.reminderID = reminderID;
        link.hash = hash;
        link.listed = true;
        pushFront(_buckets, record);
        ++_count;
    }

    // Needs the mutex held. A record that is not listed, such as one without an identifier, is
    // left alone, so callers need not check first.
    void unlink(KTReminderObject* record)
    {
        FollowerLink& link = record->_followerLink;
        if (!link.listed) {
            return;
        }
        if (link.previous) {
            link.previous->_followerLink.next = link.next;
        } else {
            // No previous record means this one heads its chain, so the bucket itself must point
            // to the next. The stored hash with the current bucket count finds that bucket, as
            // growing has already moved the record there.
            _buckets[link.hash & (_buckets.size() - 1)] = link.next;
        }
        if (link.next) {
            link.next->_followerLink.previous = link.previous;
        }
        link = FollowerLink();
        --_count;
    }

    std::mutex _mutex;
    // The first record of each bucket's chain.
    std::vector<KTReminderObject*> _buckets;
    // Counts listed records, not living ones; link compares it with the bucket count to decide
    // when to grow.
    std::size_t _count = 0;
    // Must stay after the mutex and the table: members are initialised in declaration order, and
    // an announcement may call deliver as soon as the observer is registered.
    platform::Registration _observation;
};

namespace {

// The constant exists for its initialiser: the comma expression runs prepareStoreFollowing while
// static objects are being set up, then yields true.
const bool kFollowersReady = (KTReminderObject::prepareStoreFollowing(), true);

} // namespace

// Creates the table on the first call; further calls change nothing.
void KTReminderObject::prepareStoreFollowing()
{
    StoreFollowers::shared();
}

KTReminderObject::KTReminderObject() = default;

// Leaves the table before the members go away. Until remove gets the mutex, another thread's
// deliver may still walk through this record's link, which stays intact while this body runs.
KTReminderObject::~KTReminderObject()
{
    if (_follows) {
        StoreFollowers::shared().remove(this);
    }
}

// The fields are moved in directly rather than through setters, so a fire date keeps any seconds
// it was stored with. They must be in place before addObservers, which lists the record under the
// identifier it finds there.
std::shared_ptr<KTReminderObject> KTReminderObject::makeFollowingStore(KTReminderFields fields)
{
    auto record = make();
    record->_fields = std::move(fields);
    record->addObservers();
    return record;
}

void KTReminderObject::StoreFollowingBatch::add(KTReminderFields fields)
{
    auto record = make();
    // Set without the record's lock: nobody else holds the record before
    // the batch is taken.
    record->_fields = std::move(fields);
    // Marks the record as following although it is not listed until take. If the batch is dropped
    // before that, the destructor's remove finds nothing to unlink.
    record->_follows = true;
    _records.push_back(std::move(record));
}

// Updates announced before this call do not reach the batch's records. The batch is left empty and
// can be filled again.
std::vector<std::shared_ptr<KTReminderObject>> KTReminderObject::StoreFollowingBatch::take()
{
    StoreFollowers::shared().addAll(_records);
    return std::exchange(_records, {});
}

void KTReminderObject::addObservers()
{
    // Holding the record's lock across both steps keeps setReminderID from changing the identifier
    // between the mark and the listing.
    std::lock_guard lock(_lock);
    _follows = true;
    StoreFollowers::shared().add(_fields.reminderID, this);
}

bool KTReminderObject::followsStore() const
{
    std::lock_guard lock(_lock);
    return _follows;
}

KTReminderFields KTReminderObject::snapshot() const
{
    std::lock_guard lock(_lock);
    return _fields;
}

// Builds an independent record that does not follow the store, so later updates leave it as it is.
// Every field of KTReminderFields has a setter call here; a new field needs one too, or copies
// would lose it.
std::shared_ptr<KTReminderObject> KTReminderObject::copy() const
{
    const KTReminderFields source = snapshot();
    auto copy = make();
    copy->setTitle(source.title);
    copy->setNotes(source.notes);
    copy->setChecklist(source.checklist);
    copy->setRepeat_type(source.repeat_type);
    // Goes through the cutting setter, so the copy's fire date falls on a whole minute even if the
    // source's does not.
    copy->onSetFireDate(source.fire_date);
    // Stores the effective due date, not the raw field. With a start date, a fire date of 09:50
    // and a 10-minute early alert, a nil due date becomes a stored 10:00 in the copy, which then
    // stays put when the copy's fire date moves.
    copy->setDue_date(onGetDueDate());
    copy->onSetStartDate(source.start_date);
    copy->setCreated_date(source.created_date);
    copy->setModified_date(source.modified_date);
    copy->setEnd_date(source.end_date);
    copy->setCompleted_date(source.completed_date);
    copy->setDidPersistToiCloud(source.didPersistToiCloud);
    copy->setHasLocalChanges(source.hasLocalChanges);
    copy->setShouldDeleteRemote(source.shouldDeleteRemote);
    copy->setShouldSuppressNotifications(source.shouldSuppressNotifications);
    copy->setSnoozeCount(source.snoozeCount);
    copy->setCustomRepeatDayOrdinals(source.customRepeatDayOrdinals);
    copy->setCustomRepeatInterval(source.customRepeatInterval);
    copy->setRank(source.rank);
    copy->setReminderID(source.reminderID);
    copy->setEarlyReminderInterval(source.earlyReminderInterval);
    copy->setEarlyReminderType(source.earlyReminderType);
    copy->setLocationActivation(source.locationActivation);
    copy->setLocationActivationRadius(source.locationActivationRadius);
    copy->setLocationLongitude(source.locationLongitude);
    copy->setLocationLatitude(source.locationLatitude);
    copy->setLocationName(source.locationName);
    copy->setShareURL(source.shareURL);
    copy->setShareParticipantsCanEdit(source.shareParticipantsCanEdit);
    copy->setSharedZoneID(source.sharedZoneID);
    copy->setNaggingNotifications(source.naggingNotifications);
    return copy;
}

// The plain accessors from here on pass a member pointer to the common read and write helpers, and
// write also gets the key of the field. The setters of reminderID and fire_date do more than store
// the value.
std::optional<QString> KTReminderObject::title() const
{
    return read(&KTReminderFields::title);
}
void KTReminderObject::setTitle(std::optional<QString> value)
{
    write(KTReminderKey::title, &KTReminderFields::title, std::move(value));
}
std::optional<QString> KTReminderObject::notes() const
{
    return read(&KTReminderFields::notes);
}
void KTReminderObject::setNotes(std::optional<QString> value)
{
    write(KTReminderKey::notes, &KTReminderFields::notes, std::move(value));
}
std::optional<QString> KTReminderObject::checklist() const
{
    return read(&KTReminderFields::checklist);
}
void KTReminderObject::setChecklist(std::optional<QString> value)
{
    write(KTReminderKey::checklist, &KTReminderFields::checklist, std::move(value));
}
std::optional<QString> KTReminderObject::reminderID() const
{
    return read(&KTReminderFields::reminderID);
}
void KTReminderObject::setReminderID(std::optional<QString> value)
{
    // Both change calls stay outside the lock, so code they reach can take a snapshot, which needs
    // that same lock.
    willChangeValueForKey(KTReminderKey::reminderID);
    {
        std::lock_guard lock(_lock);
        if (_follows) {
            // The table moves within the same locked section as the field, so the two cannot
            // disagree about the identifier. It must come before the assignment below, which
            // empties value by moving from it.
            StoreFollowers::shared().move(value, this);
        }
        _fields.reminderID = std::move(value);
    }
    didChangeValueForKey(KTReminderKey::reminderID);
}
std::optional<std::vector<std::int64_t>> KTReminderObject::customRepeatDayOrdinals() const
{
    return read(&KTReminderFields::customRepeatDayOrdinals);
}
void KTReminderObject::setCustomRepeatDayOrdinals(std::optional<std::vector<std::int64_t>> value)
{
    write(KTReminderKey::customRepeatDayOrdinals, &KTReminderFields::customRepeatDayOrdinals, std::move(value));
}
std::uint64_t KTReminderObject::customRepeatInterval() const
{
    return read(&KTReminderFields::customRepeatInterval);
}
void KTReminderObject::setCustomRepeatInterval(std::uint64_t value)
{
    write(KTReminderKey::customRepeatInterval, &KTReminderFields::customRepeatInterval, value);
}
std::optional<QString> KTReminderObject::shareURL() const
{
    return read(&KTReminderFields::shareURL);
}
void KTReminderObject::setShareURL(std::optional<QString> value)
{
    write(KTReminderKey::shareURL, &KTReminderFields::shareURL, std::move(value));
}
bool KTReminderObject::shareParticipantsCanEdit() const
{
    return read(&KTReminderFields::shareParticipantsCanEdit);
}
void KTReminderObject::setShareParticipantsCanEdit(bool value)
{
    write(KTReminderKey::shareParticipantsCanEdit, &KTReminderFields::shareParticipantsCanEdit, value);
}
std::uint64_t KTReminderObject::repeat_type() const
{
    return read(&KTReminderFields::repeat_type);
}
void KTReminderObject::setRepeat_type(std::uint64_t value)
{
    write(KTReminderKey::repeat_type, &KTReminderFields::repeat_type, value);
}
std::uint64_t KTReminderObject::earlyReminderType() const
{
    return read(&KTReminderFields::earlyReminderType);
}
// Changing the type or the interval leaves a stored fire date where it is; a due date derived from
// that fire date shifts accordingly.
void KTReminderObject::setEarlyReminderType(std::uint64_t value)
{
    write(KTReminderKey::earlyReminderType, &KTReminderFields::earlyReminderType, value);
}
std::uint64_t KTReminderObject::earlyReminderInterval() const
{
    return read(&KTReminderFields::earlyReminderInterval);
}
void KTReminderObject::setEarlyReminderInterval(std::uint64_t value)
{
    write(KTReminderKey::earlyReminderInterval, &KTReminderFields::earlyReminderInterval, value);
}
std::optional<QByteArray> KTReminderObject::sharedZoneID() const
{
    return read(&KTReminderFields::sharedZoneID);
}
void KTReminderObject::setSharedZoneID(std::optional<QByteArray> value)
{
    write(KTReminderKey::sharedZoneID, &KTReminderFields::sharedZoneID, std::move(value));
}
std::int64_t KTReminderObject::rank() const
{
    return read(&KTReminderFields::rank);
}
void KTReminderObject::setRank(std::int64_t value)
{
    write(KTReminderKey::rank, &KTReminderFields::rank, value);
}
std::optional<KTDate> KTReminderObject::created_date() const
{
    return read(&KTReminderFields::created_date);
}
void KTReminderObject::setCreated_date(std::optional<KTDate> value)
{
    write(KTReminderKey::created_date, &KTReminderFields::created_date, value);
}
std::optional<KTDate> KTReminderObject::modified_date() const
{
    return read(&KTReminderFields::modified_date);
}
void KTReminderObject::setModified_date(std::optional<KTDate> value)
{
    write(KTReminderKey::modified_date, &KTReminderFields::modified_date, value);
}
std::optional<KTDate> KTReminderObject::start_date() const
{
    return read(&KTReminderFields::start_date);
}
// Unlike the fire date, this is stored to the millisecond. Whether it is set at all matters as
// well: without it no due date is derived, and any future fire date counts as snoozed.
void KTReminderObject::onSetStartDate(std::optional<KTDate> value)
{
    write(KTReminderKey::start_date, &KTReminderFields::start_date, value);
}
std::optional<KTDate> KTReminderObject::end_date() const
{
    return read(&KTReminderFields::end_date);
}
void KTReminderObject::setEnd_date(std::optional<KTDate> value)
{
    write(KTReminderKey::end_date, &KTReminderFields::end_date, value);
}
std::optional<KTDate> KTReminderObject::fire_date() const
{
    return read(&KTReminderFields::fire_date);
}

void KTReminderObject::onSetFireDate(std::optional<KTDate> value)
{
    // With value dates there is no "very same object"; an equal value is the
    // same date and changes nothing.
    if (read(&KTReminderFields::fire_date) == value) {
        return;
    }
    write(KTReminderKey::fire_date, &KTReminderFields::fire_date,
          value ? std::optional<KTDate>(cutToMinute(*value)) : std::nullopt);
}

std::optional<KTDate> KTReminderObject::onGetDueDate() const
{
    return dueDateOf(snapshot());
}

// A stored due date wins. Otherwise the fire date is taken as already moved ahead by the early
// alert and is moved back: 09:45 with a 15-minute alert gives 10:00. Without both a start and a
// fire date there is nothing to derive from.
std::optional<KTDate> KTReminderObject::dueDateOf(const KTReminderFields& fields)
{
    if (fields.due_date) {
        return fields.due_date;
    }
    if (fields.start_date && fields.fire_date) {
        return shiftedByEarlyAlert(*fields.fire_date, +1, fields);
    }
    return std::nullopt;
}

// A value set here overrides the derived due date; nil goes back to deriving it.
void KTReminderObject::setDue_date(std::optional<KTDate> value)
{
    write(KTReminderKey::due_date, &KTReminderFields::due_date, value);
}
std::optional<KTDate> KTReminderObject::completed_date() const
{
    return read(&KTReminderFields::completed_date);
}
void KTReminderObject::setCompleted_date(std::optional<KTDate> value)
{
    write(KTReminderKey::completed_date, &KTReminderFields::completed_date, value);
}

bool KTReminderObject::onGetIsSnoozed() const
{
    return isSnoozedOf(snapshot());
}

// With a start date, a reminder is snoozed when its fire date lies in the future and past its due
// date: due 10:00 and fire 10:15 is snoozed at 10:05, but no longer at 10:15. A derived due date
// is not earlier than the fire date, so in that case it takes a stored one to answer true.
bool KTReminderObject::isSnoozedOf(const KTReminderFields& fields)
{
    if (!fields.fire_date || *fields.fire_date <= KTDate::now()) {
        return false;
    }
    if (!fields.start_date) {
        return true;
    }
    const std::optional<KTDate> due = dueDateOf(fields);
    return due && *fields.fire_date > *due;
}

bool KTReminderObject::didPersistToiCloud() const
{
    return read(&KTReminderFields::didPersistToiCloud);
}
void KTReminderObject::setDidPersistToiCloud(bool value)
{
    write(KTReminderKey::didPersistToiCloud, &KTReminderFields::didPersistToiCloud, value);
}
bool KTReminderObject::hasLocalChanges() const
{
    return read(&KTReminderFields::hasLocalChanges);
}
void KTReminderObject::setHasLocalChanges(bool value)
{
    write(KTReminderKey::hasLocalChanges, &KTReminderFields::hasLocalChanges, value);
}
bool KTReminderObject::shouldDeleteRemote() const
{
    return read(&KTReminderFields::shouldDeleteRemote);
}
void KTReminderObject::setShouldDeleteRemote(bool value)
{
    write(KTReminderKey::shouldDeleteRemote, &KTReminderFields::shouldDeleteRemote, value);
}
bool KTReminderObject::shouldSuppressNotifications() const
{
    return read(&KTReminderFields::shouldSuppressNotifications);
}
void KTReminderObject::setShouldSuppressNotifications(bool value)
{
    write(KTReminderKey::shouldSuppressNotifications, &KTReminderFields::shouldSuppressNotifications, value);
}
bool KTReminderObject::naggingNotifications() const
{
    return read(&KTReminderFields::naggingNotifications);
}
void KTReminderObject::setNaggingNotifications(bool value)
{
    write(KTReminderKey::naggingNotifications, &KTReminderFields::naggingNotifications, value);
}
std::uint64_t KTReminderObject::snoozeCount() const
{
    return read(&KTReminderFields::snoozeCount);
}
void KTReminderObject::setSnoozeCount(std::uint64_t value)
{
    write(KTReminderKey::snoozeCount, &KTReminderFields::snoozeCount, value);
}
std::uint64_t KTReminderObject::locationActivation() const
{
    return read(&KTReminderFields::locationActivation);
}
void KTReminderObject::setLocationActivation(std::uint64_t value)
{
    write(KTReminderKey::locationActivation, &KTReminderFields::locationActivation, value);
}
double KTReminderObject::locationLatitude() const
{
    return read(&KTReminderFields::locationLatitude);
}
void KTReminderObject::setLocationLatitude(double value)
{
    write(KTReminderKey::locationLatitude, &KTReminderFields::locationLatitude, value);
}
double KTReminderObject::locationLongitude() const
{
    return read(&KTReminderFields::locationLongitude);
}
void KTReminderObject::setLocationLongitude(double value)
{
    write(KTReminderKey::locationLongitude, &KTReminderFields::locationLongitude, value);
}
std::uint64_t KTReminderObject::locationActivationRadius() const
{
    return read(&KTReminderFields::locationActivationRadius);
}
void KTReminderObject::setLocationActivationRadius(std::uint64_t value)
{
    write(KTReminderKey::locationActivationRadius, &KTReminderFields::locationActivationRadius, value);
}
std::optional<QString> KTReminderObject::locationName() const
{
    return read(&KTReminderFields::locationName);
}
void KTReminderObject::setLocationName(std::optional<QString> value)
{
    write(KTReminderKey::locationName, &KTReminderFields::locationName, std::move(value));
}

// Moves a date by the early alert, later for direction +1 and earlier for -1. Every path returns a
// date, which dateAdjustedForEarlyReminderType relies on when it dereferences the result
// unchecked.
std::optional<KTDate> KTReminderObject::shiftedByEarlyAlert(KTDate date, int direction, const KTReminderFields& fields)
{
    const auto unit = earlyAlertUnit(fields.earlyReminderType);
    if (!unit || fields.earlyReminderInterval == 0) {
        return date;
    }
    // An interval above the signed maximum would turn negative in the cast and shift the wrong
    // way. The capped amount can still be negated without overflow.
    const auto amount = static_cast<std::int64_t>(
        std::min<std::uint64_t>(fields.earlyReminderInterval, std::numeric_limits<std::int64_t>::max()));
    const auto shifted = platform::Calendar::current().dateByAddingUnit(*unit, direction * amount, date.milliseconds());
    // An alert too far out for the calendar to count keeps its own date
    // rather than losing it.
    return shifted ? KTDate(*shifted) : date;
}

// Gives the moment to alert for a given date: 10:00 with a 10-minute alert becomes 09:50.
KTDate KTReminderObject::dateAdjustedForEarlyReminderType(KTDate date) const
{
    return *shiftedByEarlyAlert(date, -1, snapshot());
}

// The reverse step: a fire date of 09:50 with a 10-minute alert gives 10:00. Unlike onGetDueDate
// it ignores a stored due date and needs no start date.
std::optional<KTDate> KTReminderObject::fireDateWithoutEarlyReminderShift() const
{
    const KTReminderFields fields = snapshot();
    if (!fields.fire_date) {
        return std::nullopt;
    }
    return shiftedByEarlyAlert(*fields.fire_date, +1, fields);
}

bool KTReminderObject::isFutureReminder() const
{
    const std::optional<KTDate> fire = fire_date();
    return fire && *fire > KTDate::now();
}

bool KTReminderObject::isLocationBased() const
{
    const KTReminderFields fields = snapshot();
    // Both coordinates must differ from 0.0, the value reset writes to clear them.
    return fields.locationLatitude != 0.0 && fields.locationLongitude != 0.0;
}

bool KTReminderObject::hasCustomRepeat() const
{
    const KTReminderFields fields = snapshot();
    // A day list counts as soon as it is present, even when empty.
    return fields.customRepeatDayOrdinals.has_value() || fields.customRepeatInterval > 1;
}

bool KTReminderObject::hasCustomStackAppearance() const
{
    const KTReminderFields fields = snapshot();
    // Fifteen minutes or two hours is custom, while 10 or 30 minutes, one hour and one day are
    // not. Weeks have no stock interval, so they are custom whatever the number.
    switch (fields.earlyReminderType) {
    case KTEarlyReminderTypeMinutes:
        return fields.earlyReminderInterval != kStockMinuteAlertShort &&
               fields.earlyReminderInterval != kStockMinuteAlertLong;
    case KTEarlyReminderTypeHours:
    case KTEarlyReminderTypeDays:
        return fields.earlyReminderInterval != kStockSingleUnitAlert;
    case KTEarlyReminderTypeWeeks:
        return true;
    default:
        return false;
    }
}

bool KTReminderObject::isValidForCompletion() const
{
    return !completed_date().has_value();
}

bool KTReminderObject::isValidForCompletionUndo() const
{
    if (!completed_date()) {
        return false;
    }
    // A completed reminder that does not repeat can always be undone; a repeating one only while
    // it is not snoozed.
    return repeat_type() == KTRepeatTypeNone || !onGetIsSnoozed();
}

bool KTReminderObject::isValidForSnoozeUndo() const
{
    return onGetIsSnoozed();
}

namespace {

QString formatted(const std::optional<KTDate>& date, platform::DateFormatterStyle dateStyle,
                  platform::DateFormatterStyle timeStyle)
{
    // A missing date becomes an empty string, so callers need not test for one.
    if (!date) {
        return {};
    }
    // Built anew for each call, so threads formatting at the same time share no formatter.
    platform::DateFormatter formatter;
    formatter.setDateStyle(dateStyle);
    formatter.setTimeStyle(timeStyle);
    return formatter.stringFromDate(date->milliseconds());
}

} // namespace

QString KTReminderObject::dateStringFromCompletionDate() const
{
    return formatted(completed_date(), platform::DateFormatterStyle::Medium, platform::DateFormatterStyle::None);
}

QString KTReminderObject::dateStringFromStartDate() const
{
    return formatted(start_date(), platform::DateFormatterStyle::Medium, platform::DateFormatterStyle::Short);
}

// Clears schedule, repeat, early alert, location and notification settings. Text, identifier,
// sharing, rank, sync marks, snooze count and the created, modified and completed dates stay.
void KTReminderObject::reset()
{
    onSetFireDate(std::nullopt);
    onSetStartDate(std::nullopt);
    setRepeat_type(KTRepeatTypeNone);
    setCustomRepeatInterval(0);
    setCustomRepeatDayOrdinals(std::nullopt);
    setShouldSuppressNotifications(false);
    setEarlyReminderInterval(0);
    setEarlyReminderType(KTEarlyReminderTypeNone);
    // Has to be cleared along with the fire date, because a stored due date would otherwise go on
    // being reported.
    setDue_date(std::nullopt);
    setEnd_date(std::nullopt);
    setLocationActivation(KTLocationActivationArriving);
    setLocationName(std::nullopt);
    setLocationLatitude(0.0);
    setLocationLongitude(0.0);
    setLocationActivationRadius(0);
    setNaggingNotifications(false);
}

// Takes over the announced record's values when both identifiers are present and equal. Like copy,
// it names each field, so a new one has to be added here too or followers would keep its old
// value.
void KTReminderObject::didReceiveUpdatedReminder(const platform::Notification& notification)
{
    const auto* updated = notification.objectAs<std::shared_ptr<KTReminderObject>>();
    if (!updated || !*updated) {
        return;
    }
    const KTReminderObject& other = **updated;
    const std::optional<QString> ownID = reminderID();
    const std::optional<QString> otherID = other.reminderID();
    if (!ownID || !otherID || *ownID != *otherID) {
        return;
    }
    // Both values are read before the first setter runs, because the announced record may be this
    // very one, and changing the fire date first could alter a derived due date.
    const KTReminderFields source = other.snapshot();
    const std::optional<KTDate> dueDate = other.onGetDueDate();
    onSetFireDate(source.fire_date);
    setCreated_date(source.created_date);
    setModified_date(source.modified_date);
    setCompleted_date(source.completed_date);
    onSetStartDate(source.start_date);
    // As in copy, a derived due date becomes a stored one in the follower.
    setDue_date(dueDate);
    setEnd_date(source.end_date);
    setTitle(source.title);
    setNotes(source.notes);
    setChecklist(source.checklist);
    setSnoozeCount(source.snoozeCount);
    setRepeat_type(source.repeat_type);
    setDidPersistToiCloud(source.didPersistToiCloud);
    setHasLocalChanges(source.hasLocalChanges);
    setShouldDeleteRemote(source.shouldDeleteRemote);
    setCustomRepeatInterval(source.customRepeatInterval);
    setCustomRepeatDayOrdinals(source.customRepeatDayOrdinals);
    setRank(source.rank);
    setShouldSuppressNotifications(source.shouldSuppressNotifications);
    setEarlyReminderInterval(source.earlyReminderInterval);
    setEarlyReminderType(source.earlyReminderType);
    setLocationActivation(source.locationActivation);
    setLocationName(source.locationName);
    setLocationLatitude(source.locationLatitude);
    setLocationLongitude(source.locationLongitude);
    setLocationActivationRadius(source.locationActivationRadius);
    setShareURL(source.shareURL);
    setShareParticipantsCanEdit(source.shareParticipantsCanEdit);
    setSharedZoneID(source.sharedZoneID);
    setNaggingNotifications(source.naggingNotifications);
}
