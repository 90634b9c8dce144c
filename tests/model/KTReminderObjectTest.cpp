/*
 * Exercises a reminder record: how its setters store and announce values, how due date, snooze and
 * undo checks follow from the stored dates, and how records that follow the store pick up posted
 * updates. Builders assemble records, the fixture sets the clock to 09:00 on a fixed day, and
 * expected dates are written relative to that day's midnight. Updates travel through the default
 * notification center and are expected to have arrived when post returns, so no test here runs an
 * event loop.
 */
#include "model/KTDataModelNotifications.h"
#include "model/KTReminderKeys.h"
#include "model/KTReminderObject.h"

#include "tests/support/ManualClockScope.h"
#include "tests/support/ReminderBuilder.h"

#include <gtest/gtest.h>

#include <QStringList>

using tests::ReminderBuilder;

namespace {

// 10 March 2026, local midnight in Europe/Berlin (UTC+1), which the tests pin.
constexpr std::int64_t kMidnight = 1773097200000;
constexpr std::int64_t kMinute = 60 * 1000;
constexpr std::int64_t kHour = 60 * kMinute;
constexpr std::int64_t kDay = 24 * kHour;

// Turns a wall-clock time on the fixed day into a date by adding plain milliseconds: at(10, 15,
// 42, 700) is midnight plus 36,942,700. This holds because the clock does not change on that day;
// dates across a clock change need the offset worked in by hand.
KTDate at(int hour, int minute, int second = 0, int millisecond = 0)
{
    return KTDate(kMidnight + hour * kHour + minute * kMinute + second * 1000 + millisecond);
}

// With the clock at 09:00, an alert at 09:30 lies ahead and one at 08:30 has passed. The snooze
// and undo tests depend on this, so moving the clock changes their expected results.
class KTReminderObjectTest : public ::testing::Test {
protected:
    tests::ManualClockScope clock{at(9, 0).milliseconds()};
};

// Records which keys were announced, will and did alike.
struct AnnouncementLog {
    // The callbacks capture this, so the log must stay where it was built: a copy's list would not
    // be the one they fill. Tests declare it after the record, so it is destroyed first.
    explicit AnnouncementLog(KTReminderObject& record, const QStringList& keys)
    {
        for (const QString& key : keys) {
            registrations.push_back(record.addObserverForKey(key, [this](const QString& k, platform::Observable::Change c) {
                // Only the Did half of a change is kept, so one announced set adds one entry, and
                // entries stand in the order of the changes.
                if (c == platform::Observable::Change::Did) {
                    did << k;
                }
            }));
        }
    }
    QStringList did;
    // Declared after did, so the registrations are destroyed before the list their callbacks write
    // to.
    std::vector<platform::Registration> registrations;
};

} // namespace

TEST_F(KTReminderObjectTest, ANewRecordIsEmpty)
{
    const auto record = KTReminderObject::make();
    EXPECT_FALSE(record->reminderID());
    EXPECT_FALSE(record->title());
    EXPECT_FALSE(record->created_date());
    EXPECT_EQ(record->rank(), 0);
    EXPECT_FALSE(record->didPersistToiCloud());
    EXPECT_FALSE(record->onGetDueDate());
    EXPECT_FALSE(record->onGetIsSnoozed());
    EXPECT_FALSE(record->isLocationBased());
    EXPECT_TRUE(record->isValidForCompletion());
    EXPECT_FALSE(record->followsStore());
}

TEST_F(KTReminderObjectTest, FireDateIsCutToTheMinuteAndAnnouncedOnlyWhenItChanges)
{
    const auto record = KTReminderObject::make();
    AnnouncementLog log(*record, {KTReminderKey::fire_date});

    record->onSetFireDate(at(10, 15, 42, 700));
    EXPECT_EQ(record->fire_date(), at(10, 15));
    record->onSetFireDate(at(10, 15));
    record->onSetFireDate(at(10, 15, 30));
    // Clearing a set date is a change as well and makes the third announcement, after those for
    // 10:15:42.700 and 10:15:30.
    record->onSetFireDate(std::nullopt);
    EXPECT_FALSE(record->fire_date());

    // The equal value (10:15:00) changes nothing; 10:15:30 is another value, stored as 10:15:00.
    EXPECT_EQ(log.did, (QStringList{"fire_date", "fire_date", "fire_date"}));
}

// Unlike onSetFireDate, these setters do not compare with the old value, so an observer cannot
// take an announcement as proof that the value differs.
TEST_F(KTReminderObjectTest, PlainSettersAnnounceEverySetEvenOfAnEqualValue)
{
    const auto record = KTReminderObject::make();
    AnnouncementLog log(*record, {KTReminderKey::title, KTReminderKey::locationActivationRadius});
    record->setTitle(QStringLiteral("Call Ana"));
    record->setTitle(QStringLiteral("Call Ana"));
    record->setLocationActivationRadius(150);
    EXPECT_EQ(log.did, (QStringList{"title", "title", "locationActivationRadius"}));
}

TEST_F(KTReminderObjectTest, DueDateIsStoredOrDerivedFromTheFireDate)
{
    struct Case {
        const char* name;
        bool started;
        std::optional<KTDate> fire;
        std::uint64_t earlyType;
        std::optional<KTDate> expected;
    };
    // The derived due date is the fire date plus the early shift: 09:50 and ten minutes give
    // 10:00. Type none and the unknown type 7 shift by nothing, and without a fire date or a start
    // date there is no due date.
    const Case cases[] = {
        {"ten minutes early", true, at(9, 50), KTEarlyReminderTypeMinutes, at(10, 0)},
        {"no early alert", true, at(9, 50), KTEarlyReminderTypeNone, at(9, 50)},
        {"unknown early type", true, at(9, 50), 7, at(9, 50)},
        {"no fire date", true, std::nullopt, KTEarlyReminderTypeMinutes, std::nullopt},
        {"undated", false, at(9, 50), KTEarlyReminderTypeMinutes, std::nullopt},
    };
    for (const Case& c : cases) {
        ReminderBuilder builder;
        builder.earlyAlert(c.earlyType, 10);
        if (c.started) {
            // The start date is the same 10:00 in each dated case. The row without an early alert
            // expects 09:50, which shows that the start date only switches the derivation on and
            // does not supply the result.
            builder.startingAt(at(10, 0));
        }
        if (c.fire) {
            builder.firingAt(*c.fire);
        }
        EXPECT_EQ(builder.build()->onGetDueDate(), c.expected) << c.name;
    }
    // A stored due date wins: neither the 08:00 start nor the 09:50 alert affects the 11:00
    // result.
    const auto stored = ReminderBuilder().startingAt(at(8, 0)).firingAt(at(9, 50)).dueAt(at(11, 0)).build();
    EXPECT_EQ(stored->onGetDueDate(), at(11, 0));
}

TEST_F(KTReminderObjectTest, SnoozedMeansTheAlertWasPushedPastItsDueDate)
{
    struct Case {
        const char* name;
        ReminderBuilder builder;
        bool snoozed;
    };
    // Dated records compare the alert with the due date: 10:30 is past a stored 10:00, 09:50 is
    // not. A derived due date is itself the fire date plus the early shift, so the alert cannot
    // pass it. Undated records compare the alert with the clock instead.
    Case cases[] = {
        {"pushed past the stored due date",
         ReminderBuilder().startingAt(at(10, 0)).dueAt(at(10, 0)).earlyAlert(1, 10).firingAt(at(10, 30)), true},
        {"early alert still ahead",
         ReminderBuilder().startingAt(at(10, 0)).dueAt(at(10, 0)).earlyAlert(1, 10).firingAt(at(9, 50)), false},
        {"derived due date is never passed",
         ReminderBuilder().startingAt(at(10, 0)).earlyAlert(1, 10).firingAt(at(10, 30)), false},
        {"undated with a future alert", ReminderBuilder().firingAt(at(9, 30)), true},
        {"undated with a past alert", ReminderBuilder().firingAt(at(8, 30)), false},
    };
    for (Case& c : cases) {
        EXPECT_EQ(c.builder.build()->onGetIsSnoozed(), c.snoozed) << c.name;
        EXPECT_EQ(c.builder.build()->isValidForSnoozeUndo(), c.snoozed) << c.name;
    }
}

TEST_F(KTReminderObjectTest, EarlyAlertArithmeticUsesCalendarUnits)
{
    const auto weeks = ReminderBuilder().earlyAlert(KTEarlyReminderTypeWeeks, 2).build();
    // Two weeks back from 10 March stays within winter time, so 14 days of 24 hours is the exact
    // answer here.
    EXPECT_EQ(weeks->dateAdjustedForEarlyReminderType(at(10, 0)), KTDate(at(10, 0).milliseconds() - 14 * kDay));
    // Across the change to summer time (29 March 2026) a day is 23 hours long.
    const KTDate april = KTDate(at(10, 0).milliseconds() + 21 * kDay - kHour);
    const auto days = ReminderBuilder().earlyAlert(KTEarlyReminderTypeDays, 21).build();
    EXPECT_EQ(days->dateAdjustedForEarlyReminderType(april), at(10, 0));
    const auto unknown = ReminderBuilder().earlyAlert(7, 3).build();
    EXPECT_EQ(unknown->dateAdjustedForEarlyReminderType(at(10, 0)), at(10, 0));
    // The opposite direction: the shift is added back to the fire date, so 08:00 and two hours
    // give 10:00.
    const auto hours = ReminderBuilder().earlyAlert(KTEarlyReminderTypeHours, 2).firingAt(at(8, 0)).build();
    EXPECT_EQ(hours->fireDateWithoutEarlyReminderShift(), at(10, 0));
}

TEST_F(KTReminderObjectTest, ChecksForPlacesRepeatsAndUndo)
{
    // One zero coordinate is enough for the record to count as having no place, even though the
    // other is 10.
    EXPECT_FALSE(ReminderBuilder().at(0, 10).build()->isLocationBased());
    EXPECT_TRUE(ReminderBuilder().at(52.5, 13.4).build()->isLocationBased());

    const auto weekdays = KTReminderObject::make();
    // A list that is present but empty already counts as a custom repeat, whereas an interval of 1
    // does not. Code that wants no custom repeat must leave the list unset.
    weekdays->setCustomRepeatDayOrdinals(std::vector<std::int64_t>{});
    EXPECT_TRUE(weekdays->hasCustomRepeat());
    const auto everyDay = KTReminderObject::make();
    everyDay->setCustomRepeatInterval(1);
    EXPECT_FALSE(everyDay->hasCustomRepeat());

    // An undated record with an alert at 09:30 counts as snoozed at 09:00. That blocks undoing the
    // completion when the reminder repeats, but not when it happens once; a record never completed
    // has nothing to undo.
    const auto snoozedRepeating =
        ReminderBuilder().repeating(KTRepeatTypeDaily).completedAt(at(8, 0)).firingAt(at(9, 30)).build();
    EXPECT_FALSE(snoozedRepeating->isValidForCompletionUndo());
    const auto snoozedOnce = ReminderBuilder().completedAt(at(8, 0)).firingAt(at(9, 30)).build();
    EXPECT_TRUE(snoozedOnce->isValidForCompletionUndo());
    EXPECT_FALSE(KTReminderObject::make()->isValidForCompletionUndo());

    struct Appearance {
        std::uint64_t type;
        std::uint64_t interval;
        bool custom;
    };
    // The answer depends on type and interval together: for type 1, intervals 10 and 30 are not
    // custom but 15 is. Types 0 and 9 are not custom at interval 5. At least one element has to
    // name Appearance, because bare inner braces give the compiler no type to deduce.
    for (const Appearance& a : {Appearance{1, 10, false}, {1, 30, false}, {1, 15, true}, {2, 1, false},
                                Appearance{3, 2, true}, {4, 1, true}, {0, 5, false}, {9, 5, false}}) {
        EXPECT_EQ(ReminderBuilder().earlyAlert(a.type, a.interval).build()->hasCustomStackAppearance(), a.custom)
            << a.type << "/" << a.interval;
    }
}

TEST_F(KTReminderObjectTest, DateStringsFollowTheLocale)
{
    const auto record = ReminderBuilder().startingAt(at(14, 30)).completedAt(at(16, 45)).build();
    EXPECT_EQ(record->dateStringFromCompletionDate(), QStringLiteral("Mar 10, 2026"));
    // The start date string carries the time, the completion string only the day. The character
    // before PM is a narrow no-break space, U+202F, so an ordinary space here would fail the
    // comparison.
    EXPECT_EQ(record->dateStringFromStartDate(), QStringLiteral("Mar 10, 2026, 2:30\u202FPM"));
    EXPECT_EQ(KTReminderObject::make()->dateStringFromCompletionDate(), QString());
}

TEST_F(KTReminderObjectTest, ACopyHasTheValuesButDoesNotFollowTheStore)
{
    const auto source = KTReminderObject::makeFollowingStore([] {
        KTReminderFields fields;
        fields.reminderID = QStringLiteral("ID_1_2_3");
        fields.title = QStringLiteral("Water plants");
        fields.start_date = at(10, 0);
        // The extra 30 seconds show the order of work in copy(): the due date comes from the uncut
        // 09:50:30 plus ten minutes, giving 10:00:30, while the copy's own fire date drops to
        // 09:50.
        fields.fire_date = at(9, 50, 30);
        fields.earlyReminderType = KTEarlyReminderTypeMinutes;
        fields.earlyReminderInterval = 10;
        fields.sharedZoneID = QByteArray("zone");
        fields.rank = 4;
        return fields;
    }());
    const auto copy = source->copy();
    EXPECT_NE(copy.get(), source.get());
    EXPECT_EQ(copy->reminderID(), source->reminderID());
    EXPECT_EQ(copy->title(), source->title());
    EXPECT_EQ(copy->sharedZoneID(), source->sharedZoneID());
    EXPECT_EQ(copy->rank(), 4);
    EXPECT_EQ(copy->fire_date(), at(9, 50)) << "the copy's fire date is cut to the minute";
    EXPECT_EQ(copy->snapshot().due_date, at(10, 0, 30)) << "the source's derived due date is stored";
    EXPECT_FALSE(copy->followsStore());
    EXPECT_TRUE(source->followsStore());

    // Source and copy share this identifier, so only the missing link to the store can keep the
    // copy's title unchanged.
    const auto updated = ReminderBuilder().withID("ID_1_2_3").titled("Water all plants").build();
    platform::NotificationCenter::defaultCenter().post(KTReminderObjectUpdatedNotification, updated);
    EXPECT_EQ(source->title(), QStringLiteral("Water all plants"));
    EXPECT_EQ(copy->title(), QStringLiteral("Water plants"));
}

TEST_F(KTReminderObjectTest, FollowingTakesOnlyUpdatesOfItsOwnIdentifier)
{
    const auto follower = KTReminderObject::makeFollowingStore([] {
        KTReminderFields fields;
        fields.reminderID = QStringLiteral("A");
        fields.title = QStringLiteral("Old");
        return fields;
    }());
    AnnouncementLog log(*follower, {KTReminderKey::title, KTReminderKey::fire_date, KTReminderKey::rank});
    auto& center = platform::NotificationCenter::defaultCenter();

    // Three posts that must be ignored without any announcement: another identifier, a record with
    // no identifier, and a notification with no object at all.
    center.post(KTReminderObjectUpdatedNotification, ReminderBuilder().withID("B").titled("Other").build());
    center.post(KTReminderObjectUpdatedNotification, ReminderBuilder().titled("No identifier").build());
    center.post(KTReminderObjectUpdatedNotification);
    EXPECT_EQ(follower->title(), QStringLiteral("Old"));
    EXPECT_TRUE(log.did.isEmpty());

    const auto stored = ReminderBuilder().withID("A").titled("New").firingAt(at(11, 0)).build();
    stored->setRank(3);
    center.post(KTReminderObjectUpdatedNotification, stored);
    EXPECT_EQ(follower->title(), QStringLiteral("New"));
    EXPECT_EQ(follower->fire_date(), at(11, 0));
    EXPECT_EQ(follower->rank(), 3);
    // The keys were registered as title, fire_date, rank, so this order comes from the sequence in
    // which the record takes over the fields, not from the observers.
    EXPECT_EQ(log.did, (QStringList{"fire_date", "title", "rank"}));
}

// Enough followers to grow the table several times, with several records
// per identifier (batches and single ones), some destroyed from the middle
// of their chains and some moved to another identifier: each update reaches
// exactly the live records of its identifier.
TEST_F(KTReminderObjectTest, UpdatesReachEveryLiveFollowerOfTheirIdentifierOnly)
{
    constexpr int kIdentifiers = 400;
    const auto fieldsOf = [](int index) {
        KTReminderFields fields;
        fields.reminderID = QStringLiteral("ID-%1").arg(index);
        fields.title = QStringLiteral("Old");
        return fields;
    };
    std::vector<std::shared_ptr<KTReminderObject>> records;
    // Two batches of 400 and 200 single records make 1000: even identifiers start with three
    // followers, odd ones with two.
    for (int round = 0; round < 2; ++round) {
        KTReminderObject::StoreFollowingBatch batch;
        for (int index = 0; index < kIdentifiers; ++index) {
            batch.add(fieldsOf(index));
        }
        for (auto& record : batch.take()) {
            records.push_back(std::move(record));
        }
    }
    for (int index = 0; index < kIdentifiers; index += 2) {
        records.push_back(KTReminderObject::makeFollowingStore(fieldsOf(index)));
    }
    // Every third record goes, and every fifth of the rest moves to "ID-moved-<n>".
    std::vector<std::shared_ptr<KTReminderObject>> live;
    std::vector<std::shared_ptr<KTReminderObject>> moved;
    for (std::size_t index = 0; index < records.size(); ++index) {
        // Of the 1000 records, 334 are dropped here, 133 move and 533 stay. Index 15 is dropped
        // rather than moved because this check comes first.
        if (index % 3 == 0) {
            continue;
        }
        if (index % 5 == 0) {
            // Changing the identifier of a following record must also change which updates it
            // receives. The index makes each new identifier unique, so a later post concerns one
            // record.
            records[index]->setReminderID(QStringLiteral("ID-moved-%1").arg(index));
            moved.push_back(records[index]);
        } else {
            live.push_back(records[index]);
        }
    }
    // Releases the last references to the dropped records. It has to come before the posts, or
    // those records would still be alive and their removal from the chains would go untested.
    records.clear();

    auto& center = platform::NotificationCenter::defaultCenter();
    for (int index = 0; index < kIdentifiers; ++index) {
        center.post(KTReminderObjectUpdatedNotification,
                    ReminderBuilder().withID(QStringLiteral("ID-%1").arg(index)).titled("New").build());
    }
    for (const auto& record : live) {
        EXPECT_EQ(record->title(), QStringLiteral("New")) << record->reminderID()->toStdString();
    }
    for (const auto& record : moved) {
        EXPECT_EQ(record->title(), QStringLiteral("Old")) << "moved away from the identifier updated";
        center.post(KTReminderObjectUpdatedNotification,
                    ReminderBuilder().withID(*record->reminderID()).titled("Moved").build());
        EXPECT_EQ(record->title(), QStringLiteral("Moved")) << "followed under its new identifier";
    }
}

TEST_F(KTReminderObjectTest, ResetClearsTheScheduleAndThePlaceOnly)
{
    const auto record = ReminderBuilder()
                            .withID("R")
                            .titled("Dentist")
                            .withNotes(QStringLiteral("Bring card"))
                            .startingAt(at(10, 0))
                            .firingAt(at(9, 0))
                            .dueAt(at(10, 0))
                            .earlyAlert(2, 1)
                            .repeating(KTRepeatTypeWeekly)
                            .at(52.5, 13.4)
                            .build();
    record->setRank(5);
    record->setShareURL(QStringLiteral("https://share.example/1"));
    record->setHasLocalChanges(true);
    record->setNaggingNotifications(true);
    record->setLocationActivationRadius(300);
    record->reset();

    EXPECT_FALSE(record->fire_date());
    EXPECT_FALSE(record->start_date());
    // A stored due date would be returned as it is, so an empty result shows that it was cleared
    // too, not merely that the dates for deriving one are gone.
    EXPECT_FALSE(record->onGetDueDate());
    EXPECT_EQ(record->repeat_type(), KTRepeatTypeNone);
    EXPECT_EQ(record->earlyReminderType(), 0u);
    EXPECT_FALSE(record->isLocationBased());
    EXPECT_EQ(record->locationActivationRadius(), 0u);
    EXPECT_FALSE(record->naggingNotifications());

    EXPECT_EQ(record->reminderID(), QStringLiteral("R"));
    EXPECT_EQ(record->title(), QStringLiteral("Dentist"));
    EXPECT_EQ(record->notes(), QStringLiteral("Bring card"));
    EXPECT_EQ(record->rank(), 5);
    EXPECT_EQ(record->shareURL(), QStringLiteral("https://share.example/1"));
    // The flag set before reset() survives it, so resetting does not lose the mark of local
    // changes.
    EXPECT_TRUE(record->hasLocalChanges());
}
