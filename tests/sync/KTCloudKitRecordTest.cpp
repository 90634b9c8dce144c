/*
 * Checks the conversion between reminder fields and cloud records without a server or a device.
 * combine writes fields into a record, fieldsFromRecord reads them back, and
 * differsFromRemoteRecord decides whether the two sides are out of step. The tests tie these
 * together: what was written must read back the same and then compare as unchanged, or two devices
 * would keep answering each other's pushes. They also fix which fields the comparison looks at and
 * what happens to missing, foreign and wrongly typed values.
 */
#include "sync/KTCloudKitRecord.h"

#include "model/KTReminderKeys.h"

#include "tests/support/ReminderBuilder.h"

#include <gtest/gtest.h>

namespace {

namespace K = KTReminderKey;
using platform::cloud::Date;
using platform::cloud::Record;
using platform::cloud::RecordID;
using platform::cloud::RecordValue;
using tests::ReminderBuilder;

// Milliseconds, deliberately not a whole second: the last three digits, 456, would be lost if a
// date were cut to seconds on its way through a record.
constexpr std::int64_t kMoment = 1'766'000'123'456;

// The default name equals the reminderID that fullReminder sets, since reading takes the ID from
// the record's name.
std::shared_ptr<Record> emptyRecord(const QString& name = QStringLiteral("r1"))
{
    return std::make_shared<Record>(KTCloudKitRecord::recordType(), RecordID(name));
}

KTReminderFields fullReminder()
{
    // The dates have different offsets from kMoment, such as 17, 18 and 19 ms for fire, due and
    // completed, so two swapped keys would show up as a mismatch. A field added to the conversion
    // needs a value here and a check in the round trip test.
    KTReminderFields fields;
    fields.title = QStringLiteral("Buy milk");
    fields.notes = QStringLiteral("two litres");
    fields.checklist = QStringLiteral("[ ] one");
    fields.reminderID = QStringLiteral("r1");
    fields.customRepeatDayOrdinals = std::vector<std::int64_t>{2, 4};
    fields.customRepeatInterval = 3;
    fields.shareURL = QStringLiteral("https://share.example/1");
    fields.shareParticipantsCanEdit = true;
    fields.repeat_type = 5;
    fields.earlyReminderType = 1;
    fields.earlyReminderInterval = 15;
    fields.rank = -7;
    fields.created_date = KTDate(kMoment - 5000);
    fields.modified_date = KTDate(kMoment);
    fields.start_date = KTDate(kMoment + 1001);
    fields.end_date = KTDate(kMoment + 99'999);
    fields.fire_date = KTDate(kMoment + 17);
    fields.due_date = KTDate(kMoment + 18);
    fields.completed_date = KTDate(kMoment + 19);
    fields.shouldSuppressNotifications = true;
    fields.naggingNotifications = true;
    fields.snoozeCount = 2;
    fields.locationActivation = 1;
    fields.locationLatitude = 52.52;
    fields.locationLongitude = 13.405;
    fields.locationActivationRadius = 150;
    fields.locationName = QStringLiteral("Home");
    return fields;
}

TEST(KTCloudKitRecordTest, AReminderSurvivesTheRoundTripToTheMillisecondAndComparesUnchanged)
{
    const auto reminder = fullReminder();
    auto record = emptyRecord();
    KTCloudKitRecord::combine(*record, reminder);

    const auto read = KTCloudKitRecord::fieldsFromRecord(*record);
    EXPECT_EQ(read.title, reminder.title);
    EXPECT_EQ(read.notes, reminder.notes);
    EXPECT_EQ(read.checklist, reminder.checklist);
    EXPECT_EQ(read.customRepeatDayOrdinals, reminder.customRepeatDayOrdinals);
    EXPECT_EQ(read.customRepeatInterval, reminder.customRepeatInterval);
    EXPECT_EQ(read.shareURL, reminder.shareURL);
    EXPECT_TRUE(read.shareParticipantsCanEdit);
    EXPECT_EQ(read.repeat_type, reminder.repeat_type);
    EXPECT_EQ(read.earlyReminderType, reminder.earlyReminderType);
    EXPECT_EQ(read.earlyReminderInterval, reminder.earlyReminderInterval);
    EXPECT_EQ(read.rank, reminder.rank);
    EXPECT_EQ(read.created_date, reminder.created_date);
    EXPECT_EQ(read.modified_date, reminder.modified_date);
    EXPECT_EQ(read.start_date, reminder.start_date);
    EXPECT_EQ(read.end_date, reminder.end_date);
    EXPECT_EQ(read.fire_date, reminder.fire_date);
    EXPECT_EQ(read.due_date, reminder.due_date);
    EXPECT_EQ(read.completed_date, reminder.completed_date);
    EXPECT_TRUE(read.shouldSuppressNotifications);
    EXPECT_TRUE(read.naggingNotifications);
    EXPECT_EQ(read.snoozeCount, reminder.snoozeCount);
    EXPECT_EQ(read.locationActivation, reminder.locationActivation);
    EXPECT_DOUBLE_EQ(read.locationLatitude, reminder.locationLatitude);
    EXPECT_DOUBLE_EQ(read.locationLongitude, reminder.locationLongitude);
    EXPECT_EQ(read.locationActivationRadius, reminder.locationActivationRadius);
    EXPECT_EQ(read.locationName, reminder.locationName);
    // fullReminder does not set this mark, so the true value comes from the conversion and not
    // from the input.
    EXPECT_TRUE(read.didPersistToiCloud);

    // The reminder as read back is in step with its record: pushes cannot ping-pong.
    EXPECT_FALSE(KTCloudKitRecord::differsFromRemoteRecord(read, *record));
}

TEST(KTCloudKitRecordTest, WritingClearsNilKeysMarksPersistedAndStoresTheDerivedDueDate)
{
    auto record = emptyRecord();
    record->setObject(K::notes, RecordValue(QStringLiteral("old notes")));
    // A key the reminder has no field for must survive the write, so combine has to clear its own
    // keys one by one rather than start from an empty record.
    record->setObject(QStringLiteral("foreignKey"), RecordValue(QStringLiteral("kept")));
    const auto reminder = ReminderBuilder()
                              .titled(QStringLiteral("Call"))
                              .withID(QStringLiteral("r1"))
                              .startingAt(KTDate(kMoment))
                              .firingAt(KTDate(kMoment))
                              .build();
    // These preconditions give the later checks their meaning: with both unset in the reminder,
    // the due date and the persisted mark found on the record must have been supplied by combine.
    ASSERT_FALSE(reminder->snapshot().due_date);
    ASSERT_FALSE(reminder->didPersistToiCloud());

    KTCloudKitRecord::combine(*record, reminder->snapshot());

    EXPECT_FALSE(record->objectForKey(K::notes));
    EXPECT_EQ(record->stringForKey(QStringLiteral("foreignKey")), QStringLiteral("kept"));
    EXPECT_EQ(record->integerForKey(K::didPersistToiCloud), 1);
    ASSERT_TRUE(reminder->onGetDueDate());
    // The snapshot had no due date, so the record must hold the one onGetDueDate works out, equal
    // to the millisecond.
    EXPECT_EQ(record->dateForKey(K::due_date), Date(reminder->onGetDueDate()->milliseconds()));
    EXPECT_EQ(KTCloudKitRecord::fieldsFromRecord(*record).due_date, reminder->onGetDueDate());
}

TEST(KTCloudKitRecordTest, ReadingTrustsTheRecordsNameAndNeverTakesTheLocalMarks)
{
    auto record = emptyRecord(QStringLiteral("the-name"));
    record->setObject(K::reminderID, RecordValue(QStringLiteral("another-name")));
    // Both marks describe the state of one device. If they were read from a record, another device
    // could take on a pending change or deletion that is not its own.
    record->setObject(K::hasLocalChanges, RecordValue(std::int64_t{1}));
    record->setObject(K::shouldDeleteRemote, RecordValue(std::int64_t{1}));
    // Values of the wrong kind read as absent.
    record->setObject(K::title, RecordValue(std::int64_t{42}));
    // An optional field such as title or fire_date falls back to no value, while the plain number
    // rank falls back to 0.
    record->setObject(K::rank, RecordValue(QStringLiteral("high")));
    record->setObject(K::fire_date, RecordValue(QStringLiteral("tomorrow")));

    const auto read = KTCloudKitRecord::fieldsFromRecord(*record);
    EXPECT_EQ(read.reminderID, QStringLiteral("the-name"));
    EXPECT_FALSE(read.hasLocalChanges);
    EXPECT_FALSE(read.shouldDeleteRemote);
    // The record carries no such key here, so reading sets the mark itself: whatever came from a
    // record is by definition persisted.
    EXPECT_TRUE(read.didPersistToiCloud);
    EXPECT_FALSE(read.title);
    EXPECT_EQ(read.rank, 0);
    EXPECT_FALSE(read.fire_date);
    EXPECT_FALSE(read.sharedZoneID);
}

TEST(KTCloudKitRecordTest, DiffersOnlyInTheComparedFields)
{
    struct Case {
        const char* change;
        std::function<void(KTReminderFields&)> edit;
        bool differs;
    };
    // One change for each row, with the label used in the failure message. The rows marked true
    // cover the compared fields, where even one millisecond on modified_date counts; the rows
    // marked false change fields that the comparison ignores. Altering the set of compared fields
    // means changing the expected value here as well.
    const std::vector<Case> cases = {
        {"nothing", [](KTReminderFields&) {}, false},
        {"modified one millisecond later", [](auto& f) { f.modified_date = f.modified_date->addingMilliseconds(1); },
         true},
        {"fire date cleared", [](auto& f) { f.fire_date.reset(); }, true},
        {"title case", [](auto& f) { f.title = QStringLiteral("buy milk"); }, true},
        {"notes nil", [](auto& f) { f.notes.reset(); }, true},
        {"rank", [](auto& f) { f.rank = 1; }, true},
        {"nagging", [](auto& f) { f.naggingNotifications = false; }, true},
        {"not persisted", [](auto& f) { f.didPersistToiCloud = false; }, true},
        {"share editing", [](auto& f) { f.shareParticipantsCanEdit = false; }, true},
        {"place name", [](auto& f) { f.locationName = QStringLiteral("Work"); }, false},
        {"snooze count", [](auto& f) { f.snoozeCount = 9; }, false},
        {"created date", [](auto& f) { f.created_date = KTDate(1); }, false},
        {"due date", [](auto& f) { f.due_date.reset(); }, false},
        {"weekdays", [](auto& f) { f.customRepeatDayOrdinals.reset(); }, false},
        {"local marks", [](auto& f) { f.hasLocalChanges = f.shouldDeleteRemote = true; }, false},
    };
    auto base = fullReminder();
    // combine writes the persisted mark as 1, and that mark is compared. Without this line the row
    // that changes nothing would already differ.
    base.didPersistToiCloud = true;
    auto record = emptyRecord();
    KTCloudKitRecord::combine(*record, base);
    for (const auto& testCase : cases) {
        // A fresh copy for each row keeps one edit from leaking into the next.
        auto edited = base;
        testCase.edit(edited);
        EXPECT_EQ(KTCloudKitRecord::differsFromRemoteRecord(edited, *record), testCase.differs) << testCase.change;
    }
}

TEST(KTCloudKitRecordTest, AbsentKeysCountAsZeroAndAnEmptyTitleIsNotAMissingOne)
{
    const auto record = emptyRecord();
    KTReminderFields reminder;
    // An untouched set of fields equals a record without keys, so a missing number or flag is not
    // taken for a change.
    EXPECT_FALSE(KTCloudKitRecord::differsFromRemoteRecord(reminder, *record));
    // The optional now holds a value, though an empty one, and the record has no title key, so the
    // two sides differ.
    reminder.title = QString();
    EXPECT_TRUE(KTCloudKitRecord::differsFromRemoteRecord(reminder, *record));
}

} // namespace
