/*
 * Translates between a reminder's field values and a cloud record in both directions, and compares
 * the two. The helpers in the unnamed namespace convert single values: the writing ones turn
 * optionals, unsigned numbers and flags into record values, the reading ones turn them back and
 * give absent numbers a default. Writing and reading are not exact mirrors, because some values
 * are derived, fixed or taken from the record's name instead of being copied. No state is kept
 * between calls, and the caller supplies the record and decides what becomes of it.
 */
#include "sync/KTCloudKitRecord.h"

#include "model/KTReminderKeys.h"

namespace {

namespace K = KTReminderKey;
using platform::cloud::Date;
using platform::cloud::Record;
using platform::cloud::RecordValue;

const auto kRecordType = QStringLiteral("Reminder");
constexpr std::int64_t kPersistedFlag = 1;

// An absent string becomes an empty optional, which makes setObject remove the key in combine. An
// empty string is still a value, so "" is written and does not count as absent.
std::optional<RecordValue> stringValue(const std::optional<QString>& value)
{
    return value ? std::optional<RecordValue>(*value) : std::nullopt;
}

std::optional<RecordValue> dateValue(const std::optional<KTDate>& value)
{
    return value ? std::optional<RecordValue>(Date(value->milliseconds())) : std::nullopt;
}

std::optional<RecordValue> listValue(const std::optional<std::vector<std::int64_t>>& value)
{
    // The optional is built from the list whether or not it has elements, so an empty list is
    // passed on as a value and only a missing one removes the key.
    return value ? std::optional<RecordValue>(*value) : std::nullopt;
}

RecordValue unsignedValue(std::uint64_t value)
{
    // The value goes into the record as a signed 64-bit integer. The bits survive the trip: the
    // largest unsigned value is written as -1, and readUnsigned casts -1 back to that same largest
    // value.
    return static_cast<std::int64_t>(value);
}

RecordValue flagValue(bool value)
{
    // Flags travel as the integers 1 and 0. readFlag is looser and takes every non-zero number as
    // true.
    return std::int64_t{value ? 1 : 0};
}

std::optional<KTDate> readDate(const Record& record, const QString& key)
{
    const auto date = record.dateForKey(key);
    // Absence is carried through instead of turning into a date at 0 milliseconds, so a missing
    // completed_date does not read as a completion.
    return date ? std::optional<KTDate>(KTDate(date->milliseconds())) : std::nullopt;
}

std::int64_t readInteger(const Record& record, const QString& key)
{
    // A missing key and a stored 0 look alike from here on. The comparison with a remote record
    // relies on that: a local rank of 0 does not differ from a record without a rank.
    return record.integerForKey(key).value_or(0);
}

std::uint64_t readUnsigned(const Record& record, const QString& key)
{
    return static_cast<std::uint64_t>(readInteger(record, key));
}

bool readFlag(const Record& record, const QString& key)
{
    return readInteger(record, key) != 0;
}

template <typename T> bool differs(const std::optional<T>& local, const std::optional<T>& remote)
{
    // Two absent values are equal, and an absent value differs from each present one, so clearing
    // the notes on one side only counts as a difference.
    return local != remote;
}

} // namespace

const QString& KTCloudKitRecord::recordType()
{
    return kRecordType;
}

void KTCloudKitRecord::combine(Record& record, const KTReminderFields& reminder)
{
    record.setObject(K::title, stringValue(reminder.title));
    record.setObject(K::notes, stringValue(reminder.notes));
    record.setObject(K::checklist, stringValue(reminder.checklist));
    record.setObject(K::repeat_type, unsignedValue(reminder.repeat_type));
    record.setObject(K::snoozeCount, unsignedValue(reminder.snoozeCount));
    record.setObject(K::reminderID, stringValue(reminder.reminderID));
    record.setObject(K::fire_date, dateValue(reminder.fire_date));
    // The date written comes from dueDateOf, which works on the whole reminder, and not from the
    // due_date field itself. Reading puts it into due_date as it stands, so a reminder that went
    // through a record can hold the derived date there.
    record.setObject(K::due_date, dateValue(KTReminderObject::dueDateOf(reminder)));
    record.setObject(K::start_date, dateValue(reminder.start_date));
    record.setObject(K::end_date, dateValue(reminder.end_date));
    record.setObject(K::created_date, dateValue(reminder.created_date));
    record.setObject(K::completed_date, dateValue(reminder.completed_date));
    record.setObject(K::modified_date, dateValue(reminder.modified_date));
    // Written for those who read the record, but fieldsFromRecord does not read it back.
    record.setObject(K::isSnoozed, flagValue(KTReminderObject::isSnoozedOf(reminder)));
    // Independent of the reminder's own didPersistToiCloud. If that field is still false locally,
    // differsFromRemoteRecord compares 0 with this 1 and reports a difference until the field is
    // set.
    record.setObject(K::didPersistToiCloud, RecordValue(kPersistedFlag));
    record.setObject(K::shouldSuppressNotifications, flagValue(reminder.shouldSuppressNotifications));
    record.setObject(K::customRepeatInterval, unsignedValue(reminder.customRepeatInterval));
    record.setObject(K::customRepeatDayOrdinals, listValue(reminder.customRepeatDayOrdinals));
    record.setObject(K::rank, RecordValue(reminder.rank));
    record.setObject(K::earlyReminderType, unsignedValue(reminder.earlyReminderType));
    record.setObject(K::earlyReminderInterval, unsignedValue(reminder.earlyReminderInterval));
    record.setObject(K::locationActivation, unsignedValue(reminder.locationActivation));
    // The coordinates are plain doubles with no absent state, so both keys are written for every
    // reminder, also one without a location. Reading a record that lacks them gives 0.0.
    record.setObject(K::locationLongitude, RecordValue(reminder.locationLongitude));
    record.setObject(K::locationLatitude, RecordValue(reminder.locationLatitude));
    record.setObject(K::locationName, stringValue(reminder.locationName));
    record.setObject(K::locationActivationRadius, unsignedValue(reminder.locationActivationRadius));
    record.setObject(K::shareURL, stringValue(reminder.shareURL));
    record.setObject(K::shareParticipantsCanEdit, flagValue(reminder.shareParticipantsCanEdit));
    record.setObject(K::naggingNotifications, flagValue(reminder.naggingNotifications));
}

KTReminderFields KTCloudKitRecord::fieldsFromRecord(const Record& record)
{
    // Members that are not assigned below keep the defaults of KTReminderFields. A new field of
    // the format has to be added both here and in combine, or it is lost on the way through the
    // cloud.
    KTReminderFields fields;
    fields.fire_date = readDate(record, K::fire_date);
    fields.due_date = readDate(record, K::due_date);
    fields.end_date = readDate(record, K::end_date);
    fields.repeat_type = readUnsigned(record, K::repeat_type);
    // The record's name is the identity; a key that disagrees cannot rename it.
    fields.reminderID = record.recordID().recordName();
    fields.title = record.stringForKey(K::title);
    fields.notes = record.stringForKey(K::notes);
    fields.checklist = record.stringForKey(K::checklist);
    fields.created_date = readDate(record, K::created_date);
    fields.modified_date = readDate(record, K::modified_date);
    fields.completed_date = readDate(record, K::completed_date);
    fields.start_date = readDate(record, K::start_date);
    fields.snoozeCount = readUnsigned(record, K::snoozeCount);
    fields.didPersistToiCloud = true;
    // Both marks are this device's own state: taken from a record, a pending
    // deletion would become a hidden tombstone that deletes it everywhere.
    fields.hasLocalChanges = false;
    fields.shouldDeleteRemote = false;
    fields.customRepeatInterval = readUnsigned(record, K::customRepeatInterval);
    fields.customRepeatDayOrdinals = record.integerListForKey(K::customRepeatDayOrdinals);
    fields.rank = readInteger(record, K::rank);
    fields.shouldSuppressNotifications = readFlag(record, K::shouldSuppressNotifications);
    fields.earlyReminderType = readUnsigned(record, K::earlyReminderType);
    fields.earlyReminderInterval = readUnsigned(record, K::earlyReminderInterval);
    fields.locationActivation = readUnsigned(record, K::locationActivation);
    fields.locationName = record.stringForKey(K::locationName);
    fields.locationLatitude = record.doubleForKey(K::locationLatitude).value_or(0.0);
    fields.locationLongitude = record.doubleForKey(K::locationLongitude).value_or(0.0);
    fields.locationActivationRadius = readUnsigned(record, K::locationActivationRadius);
    fields.shareURL = record.stringForKey(K::shareURL);
    fields.shareParticipantsCanEdit = readFlag(record, K::shareParticipantsCanEdit);
    fields.naggingNotifications = readFlag(record, K::naggingNotifications);
    return fields;
}

std::shared_ptr<KTReminderObject> KTCloudKitRecord::reminderFromRecord(const Record& record)
{
    return KTReminderObject::makeFollowingStore(fieldsFromRecord(record));
}

bool KTCloudKitRecord::differsFromRemoteRecord(const KTReminderFields& reminder, const Record& record)
{
    // Unsigned locals are cast to signed before they get here, the same conversion that
    // unsignedValue applies on writing, so large values still compare equal to their stored form.
    const auto integerDiffers = [&record](std::int64_t local, const QString& key) {
        return local != readInteger(record, key);
    };
    // Stops at the first difference. The created and due dates, the snooze values, the custom
    // repeat settings, the identifier and the location's name, coordinates and radius are not
    // compared, so a change to one of them alone shows up only if modified_date moved with it.
    return differs(reminder.fire_date, readDate(record, K::fire_date)) ||
           differs(reminder.completed_date, readDate(record, K::completed_date)) ||
           differs(reminder.start_date, readDate(record, K::start_date)) ||
           differs(reminder.modified_date, readDate(record, K::modified_date)) ||
           differs(reminder.end_date, readDate(record, K::end_date)) ||
           differs(reminder.title, record.stringForKey(K::title)) ||
           differs(reminder.notes, record.stringForKey(K::notes)) ||
           differs(reminder.checklist, record.stringForKey(K::checklist)) ||
           differs(reminder.shareURL, record.stringForKey(K::shareURL)) ||
           integerDiffers(static_cast<std::int64_t>(reminder.repeat_type), K::repeat_type) ||
           integerDiffers(static_cast<std::int64_t>(reminder.earlyReminderType), K::earlyReminderType) ||
           integerDiffers(static_cast<std::int64_t>(reminder.earlyReminderInterval), K::earlyReminderInterval) ||
           integerDiffers(static_cast<std::int64_t>(reminder.locationActivation), K::locationActivation) ||
           integerDiffers(reminder.rank, K::rank) ||
           integerDiffers(reminder.shouldSuppressNotifications ? 1 : 0, K::shouldSuppressNotifications) ||
           integerDiffers(reminder.naggingNotifications ? 1 : 0, K::naggingNotifications) ||
           integerDiffers(reminder.didPersistToiCloud ? 1 : 0, K::didPersistToiCloud) ||
           integerDiffers(reminder.shareParticipantsCanEdit ? 1 : 0, K::shareParticipantsCanEdit);
}
