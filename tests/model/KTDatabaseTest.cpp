/*
 * Drives KTDatabase against SQLite files in a temporary directory, with the clock held at a fixed
 * moment. Changes run on the store's queue and single changes answer on the main thread, so the
 * tests run the event loop until a completion has set its flag. A fetch answers directly and comes
 * after the work queued before it, which makes a bare all() a way to wait for the queue. States
 * the store does not produce itself are made from outside: rows written through a second
 * connection, refused writes and damaged files. The last tests expect the program to end, so their
 * final steps run as GoogleTest death tests.
 */
#include "model/KTDataModelNotifications.h"
#include "model/KTDatabase.h"
#include "model/KTReminderKeys.h"

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/sql/Connection.h"

#include "tests/support/EventLoop.h"
#include "tests/support/StoreSabotage.h"
#include "tests/support/ManualClockScope.h"
#include "tests/support/ReminderBuilder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <thread>

using platform::Log;
using platform::sql::Predicate;
using tests::ReminderBuilder;
using Reminders = std::vector<std::shared_ptr<KTReminderObject>>;

namespace {

constexpr std::int64_t kNow = 1773129907000; // 10 March 2026, 09:05:07 in Europe/Berlin
constexpr std::int64_t kHour = 3600 * 1000;

// The directory comes from the environment. With the variable unset the path is just
// "/Quenlow.momd", and opening a store with it fails.
QString modelPath()
{
    return qEnvironmentVariable("TARN_TEST_RESOURCES") + QStringLiteral("/Quenlow.momd");
}

// Counts the store's announcements and whether they came on the main thread.
struct Announcements {
    // The observers capture this, so an instance must stay where it was built. It records what is
    // delivered after its construction, which is why tests create it once their preparing adds
    // have completed.
    Announcements()
    {
        for (const QString& name : {KTReminderObjectAddedNotification, KTReminderObjectUpdatedNotification,
                                    KTReminderObjectRemovedNotification, KTDatabaseDeDupedNotification}) {
            registrations.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, [this](const platform::Notification& n) {
                    // Keeps the part after the last dot, so a name like "a.b.Added" is recorded as
                    // "Added" and the tests can compare short names.
                    names << n.name().section(u'.', -1);
                    // Once set, the flag stays set, so a single delivery on another thread is
                    // enough to be noticed at the end.
                    offMain = offMain || !platform::dispatch::isMainThread();
                }));
        }
    }
    QStringList names;
    bool offMain = false;
    std::vector<platform::Registration> registrations;
};

class KTDatabaseTest : public ::testing::Test {
protected:
    // The store is opened here and not in a constructor because a fatal ASSERT returns from its
    // function, which a constructor does not allow.
    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        database = std::make_unique<KTDatabase>(storePath(), modelPath());
    }

    QString storePath() const { return _dir.filePath(QStringLiteral("Quenlow.sqlite")); }

    // Adds and waits for the completion; returns its flag.
    bool add(const std::shared_ptr<KTReminderObject>& reminder)
    {
        // An empty optional means no answer yet, which keeps a wait that ran out apart from a
        // reported failure, though both return false. Use this for adds that are expected to
        // answer: a refused add calls nothing back, and the wait would then fail the test.
        std::optional<bool> result;
        database->addReminder(reminder, [&](const auto&, bool success) { result = success; });
        EXPECT_TRUE(tests::runUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }

    // With touch the record gets the current time as its modification date; without it the
    // record's own date is stored.
    bool update(const std::shared_ptr<KTReminderObject>& reminder, bool touch)
    {
        std::optional<bool> result;
        database->updateReminder(reminder, touch, [&](const auto&, bool success) { result = success; });
        EXPECT_TRUE(tests::runUntil([&] { return result.has_value(); }));
        return result.value_or(false);
    }

    // Fetches with no predicate, so tombstones are included, oldest first unless told otherwise.
    // The last argument asks for reminder records; with false the result carries entities instead.
    Reminders all(std::vector<platform::sql::SortDescriptor> order = {{KTReminderKey::created_date, true}})
    {
        return database->fetchRemindersForPredicate(std::nullopt, order, true).reminders;
    }

    // Makes the store's writes of rows with this title fail from now on, while other titles still
    // go through.
    void failWritesOfTitle(const QString& title) { tests::refuseWritesOfTitle(storePath(), title); }

    // Members are destroyed in reverse order: the store closes first, then its directory is
    // removed, and the clock is released last.
    tests::ManualClockScope clock{kNow};
    QTemporaryDir _dir;
    std::unique_ptr<KTDatabase> database;
};

} // namespace

TEST_F(KTDatabaseTest, AddGivesIdentityAnnouncesThenCompletesOnTheMainThread)
{
    Announcements announcements;
    const auto reminder = ReminderBuilder().titled("Buy milk").build();
    bool completedOnMain = false;
    QStringList order;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        KTReminderObjectAddedNotification, [&](const platform::Notification& n) {
            order << "announced";
            // Compares pointers, so the announcement must carry the caller's own record and not a
            // copy of it.
            EXPECT_EQ(*n.objectAs<std::shared_ptr<KTReminderObject>>(), reminder);
        });
    database->addReminder(reminder, [&](const auto& record, bool success) {
        order << "completed";
        completedOnMain = platform::dispatch::isMainThread() && success && record == reminder;
    });
    // The fetch waits behind the add on the store's queue but does not run the event loop. The row
    // and the identifier are therefore there already, while both answers are still queued for the
    // main thread.
    const Reminders fetched = all();
    ASSERT_EQ(fetched.size(), 1u) << "a fetch right after an add sees it";
    EXPECT_TRUE(reminder->reminderID()) << "the identifier is written on the store's queue, before later work";
    EXPECT_TRUE(order.isEmpty()) << "the answers still wait for the main thread";
    ASSERT_TRUE(tests::runUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (QStringList{"announced", "completed"}));
    EXPECT_TRUE(completedOnMain);
    EXPECT_FALSE(announcements.offMain);

    // A generated identifier is 36 characters of upper-case hexadecimal digits and hyphens,
    // followed by the hour, minute and second without leading zeros: 09:05:07 gives _9_5_7. The
    // check therefore depends on the time zone as well as on the clock.
    const QRegularExpression identifier(QStringLiteral("^[0-9A-F-]{36}_9_5_7$"));
    ASSERT_TRUE(reminder->reminderID());
    EXPECT_TRUE(identifier.match(*reminder->reminderID()).hasMatch()) << reminder->reminderID()->toStdString();
    EXPECT_EQ(reminder->created_date(), KTDate(kNow));
    EXPECT_EQ(reminder->modified_date(), KTDate(kNow));
    EXPECT_EQ(fetched.front()->reminderID(), reminder->reminderID());
    EXPECT_EQ(fetched.front()->created_date(), KTDate(kNow));
    EXPECT_TRUE(fetched.front()->followsStore());
}

TEST_F(KTDatabaseTest, RefusedAddsDoNothingButLog)
{
    Log::Capture log;
    Announcements announcements;
    bool completed = false;
    // Three adds are refused in this test: one without a title, one with an empty title, and one
    // whose identifier is already stored.
    database->addReminder(ReminderBuilder().build(), [&](const auto&, bool) { completed = true; });
    database->addReminder(ReminderBuilder().titled("").build(), [&](const auto&, bool) { completed = true; });
    ASSERT_TRUE(add(ReminderBuilder().titled("First").withID("SAME").build()));
    database->addReminder(ReminderBuilder().titled("Second").withID("SAME").build(),
                          [&](const auto&, bool) { completed = true; });
    EXPECT_EQ(all().size(), 1u);
    // A completion that must not come cannot be waited for, so the event loop runs for a while to
    // give a wrong one the chance to arrive.
    tests::runFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(completed);
    EXPECT_TRUE(log.contains("Attempting to save an object with an existing reminderID"));
    EXPECT_EQ(announcements.names, QStringList{"KTReminderObjectAddedNotification"});
}

TEST_F(KTDatabaseTest, ValuesRoundTripWithNilKeptApartFromEmpty)
{
    // An empty text, an empty byte array and an empty list are set here beside fields set to nil,
    // and each must come back as the kind it was.
    const auto reminder = ReminderBuilder().titled("Pack").withNotes(QString("")).build();
    reminder->setChecklist(std::nullopt);
    reminder->setSharedZoneID(QByteArray());
    reminder->setCustomRepeatDayOrdinals(std::vector<std::int64_t>{});
    reminder->setShareURL(std::nullopt);
    reminder->setRank(-3);
    // SQLite integers are signed and 64 bits wide, so the largest unsigned value lies outside
    // their range and must still return unchanged.
    reminder->setSnoozeCount(UINT64_MAX);
    reminder->setLocationLatitude(-33.8688);
    reminder->setNaggingNotifications(true);
    reminder->onSetStartDate(KTDate(kNow + kHour));
    reminder->setEnd_date(std::nullopt);
    ASSERT_TRUE(add(reminder));
    const auto second = ReminderBuilder().titled("Plain").build();
    second->setCustomRepeatDayOrdinals(std::vector<std::int64_t>{1, 7});
    ASSERT_TRUE(add(second));

    const Reminders fetched = all();
    ASSERT_EQ(fetched.size(), 2u);
    const KTReminderFields stored = fetched[0]->snapshot();
    // Comparing an optional with a plain value fails when the optional is empty, so an empty text
    // that came back as nil would be caught here.
    EXPECT_EQ(stored.notes, QString(""));
    EXPECT_FALSE(stored.checklist);
    EXPECT_EQ(stored.sharedZoneID, QByteArray());
    EXPECT_EQ(stored.customRepeatDayOrdinals, std::vector<std::int64_t>{});
    EXPECT_FALSE(stored.shareURL);
    EXPECT_FALSE(stored.end_date);
    EXPECT_EQ(stored.rank, -3);
    EXPECT_EQ(stored.snoozeCount, UINT64_MAX);
    EXPECT_EQ(stored.locationLatitude, -33.8688);
    EXPECT_TRUE(stored.naggingNotifications);
    EXPECT_EQ(stored.start_date, KTDate(kNow + kHour));
    // The second record never had these fields set, and an unset field must read as nil, not as
    // empty.
    EXPECT_FALSE(fetched[1]->notes());
    EXPECT_FALSE(fetched[1]->sharedZoneID());
    EXPECT_EQ(fetched[1]->customRepeatDayOrdinals(), (std::vector<std::int64_t>{1, 7}));
}

TEST_F(KTDatabaseTest, UpdateSetsTheModificationDateAsAskedAndFetchedRecordsFollowIt)
{
    const auto reminder = ReminderBuilder().titled("Draft").build();
    ASSERT_TRUE(add(reminder));
    const auto fetched = all().front();
    // Taken before the update, so that the fetched record and its copy can be told apart
    // afterwards.
    const auto copy = fetched->copy();

    // Moves the time on by an hour; otherwise a date kept and a date set anew would both equal
    // kNow.
    clock.clock().advance(kHour);
    reminder->setTitle(QStringLiteral("Final"));
    ASSERT_TRUE(update(reminder, false));
    EXPECT_EQ(all().front()->modified_date(), KTDate(kNow)) << "NO keeps the record's own date";
    EXPECT_EQ(fetched->title(), QStringLiteral("Final")) << "a fetched record follows the update";
    EXPECT_EQ(copy->title(), QStringLiteral("Draft")) << "a copy does not";

    // The same change again, now with touch: the new date must reach the caller's record as well
    // as the stored row.
    ASSERT_TRUE(update(reminder, true));
    EXPECT_EQ(reminder->modified_date(), KTDate(kNow + kHour));
    EXPECT_EQ(all().front()->modified_date(), KTDate(kNow + kHour));
}

TEST_F(KTDatabaseTest, UpdatesAndRemovalsOfUnknownRemindersOnlyLog)
{
    Log::Capture log;
    Announcements announcements;
    bool completed = false;
    const auto stranger = ReminderBuilder().titled("Never stored").withID("NOPE").build();
    database->updateReminder(stranger, true, [&](const auto&, bool) { completed = true; });
    database->removeReminder(stranger, [&](const auto&, bool) { completed = true; });
    // Waits until both requests have run on the store's queue, so their log lines are there before
    // the checks.
    all();
    tests::runFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(completed);
    EXPECT_TRUE(announcements.names.isEmpty());
    EXPECT_TRUE(log.contains("Trying to update an object in Core Data that doesn't exist"));
    EXPECT_TRUE(log.contains("Trying to delete an object in Core Data that doesn't exist"));
    const QStringList messages = log.messages();
    EXPECT_FALSE(std::any_of(messages.begin(), messages.end(), [](const QString& m) {
        return m.startsWith("Failed to save");
    })) << "a missing reminder is not a failed save";
}

TEST_F(KTDatabaseTest, RemoveDeletesAndAnnounces)
{
    const auto reminder = ReminderBuilder().titled("Gone soon").build();
    ASSERT_TRUE(add(reminder));
    // Created after the add has completed, so the list below holds the removal alone.
    Announcements announcements;
    std::optional<bool> result;
    database->removeReminder(reminder, [&](const auto&, bool success) { result = success; });
    ASSERT_TRUE(tests::runUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_TRUE(all().empty());
    EXPECT_EQ(announcements.names, QStringList{"KTReminderObjectRemovedNotification"});
}

TEST_F(KTDatabaseTest, WorkQueuedRightAfterAnAddFindsItsIdentifier)
{
    const auto edited = ReminderBuilder().titled("Draft").build();
    const auto removed = ReminderBuilder().titled("Mistake").build();
    std::optional<bool> updated;
    std::optional<bool> deleted;
    // Both follow their add on the store's queue before the add's answer reaches the main thread.
    database->addReminder(edited, nullptr);
    database->addReminder(removed, nullptr);
    edited->setTitle(QStringLiteral("Final"));
    // The record may not have its identifier yet when this call is made. The work succeeds because
    // the add ahead of it on the queue writes the identifier first, so it has to be looked up
    // there and not at the time of the call.
    database->updateReminder(edited, true, [&](const auto&, bool ok) { updated = ok; });
    database->removeReminder(removed, [&](const auto&, bool ok) { deleted = ok; });
    ASSERT_TRUE(tests::runUntil([&] { return updated && deleted; }));
    EXPECT_TRUE(*updated);
    EXPECT_TRUE(*deleted);
    const Reminders stored = all();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()->title(), QStringLiteral("Final"));
}

TEST_F(KTDatabaseTest, AFailedWriteLeavesTheCallersRecordAsItWas)
{
    failWritesOfTitle(QStringLiteral("Doomed"));
    const auto added = ReminderBuilder().titled("Doomed").build();
    EXPECT_FALSE(add(added));
    // The identifier and both dates are filled in by a successful add. After a failed one they
    // must be unset again, or the record would pass for a stored one.
    EXPECT_FALSE(added->reminderID());
    EXPECT_FALSE(added->created_date());
    EXPECT_FALSE(added->modified_date());

    const auto stored = ReminderBuilder().titled("Fine").modifiedAt(KTDate(kNow - kHour)).build();
    ASSERT_TRUE(add(stored));
    // A touch would now write kNow + kHour. The record came with kNow - kHour, which the add kept,
    // so a date left over from the failed update would show.
    clock.clock().advance(kHour);
    stored->setTitle(QStringLiteral("Doomed"));
    EXPECT_FALSE(update(stored, true));
    EXPECT_EQ(stored->modified_date(), KTDate(kNow - kHour));

    const auto tombstone = ReminderBuilder().titled("Doomed").withID("T9").modifiedAt(KTDate(kNow)).build();
    std::atomic<bool> done{false};
    // The two flags ask for a new modification date and for inserting reminders that are not
    // stored. The clock is already an hour past kNow, so a date that was not put back would differ
    // from the one given here.
    database->bulkUpdateReminders({tombstone}, true, true, [&](const Reminders&, bool ok) {
        EXPECT_FALSE(ok);
        done = true;
    });
    ASSERT_TRUE(tests::runUntil([&] { return done.load(); }));
    EXPECT_EQ(tombstone->modified_date(), KTDate(kNow));
}

TEST_F(KTDatabaseTest, AFailedSaveIsReportedAndLeavesNothingPending)
{
    Log::Capture log;
    Announcements announcements;
    failWritesOfTitle(QStringLiteral("Doomed"));

    EXPECT_FALSE(add(ReminderBuilder().titled("Doomed").build()));
    // A later save that succeeds is what would bring the failed insert into the store if it were
    // still pending.
    ASSERT_TRUE(add(ReminderBuilder().titled("Fine").build()));
    const Reminders stored = all();
    ASSERT_EQ(stored.size(), 1u) << "the failed insert must not ride along with a later save";
    EXPECT_EQ(stored.front()->title(), QStringLiteral("Fine"));

    // Works on a copy, so the new title is not set on the fetched record itself.
    const auto reminder = stored.front()->copy();
    reminder->setTitle(QStringLiteral("Doomed"));
    EXPECT_FALSE(update(reminder, true));
    EXPECT_EQ(all().front()->title(), QStringLiteral("Fine"));
    const QStringList messages = log.messages();
    EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [](const QString& m) {
        return m.startsWith("Failed to save NSManagedObjectContext: ") && m.contains("disk full");
    }));
    // The one name comes from adding "Fine"; neither the failed add nor the failed update may
    // announce anything.
    EXPECT_EQ(announcements.names, QStringList{"KTReminderObjectAddedNotification"});
}

TEST_F(KTDatabaseTest, BulkUpdateSkipsMissingRemindersSavesTheRestAndAlwaysCompletes)
{
    const auto a = ReminderBuilder().titled("A").build();
    const auto c = ReminderBuilder().titled("C").build();
    ASSERT_TRUE(add(a));
    ASSERT_TRUE(add(c));
    // The ranks are set after both adds have completed, so they reach the store through the bulk
    // update alone.
    a->setRank(3);
    c->setRank(1);
    const auto b = ReminderBuilder().titled("B").withID("MISSING").build();

    Log::Capture log;
    Announcements announcements;
    // The completion runs on the store's queue while the test polls from the main thread. The flag
    // is atomic and set last, so the plain variables written before it can be read once it is
    // seen.
    std::atomic<bool> done{false};
    Reminders handled;
    bool success = false;
    bool onMain = true;
    database->bulkUpdateReminders({a, b, c}, true, false, [&](const Reminders& records, bool ok) {
        handled = records;
        success = ok;
        onMain = platform::dispatch::isMainThread();
        done = true;
    });
    ASSERT_TRUE(tests::runUntil([&] { return done.load(); }));
    EXPECT_TRUE(success);
    EXPECT_FALSE(onMain) << "bulk completions run on the store's queue";
    // Lists the records that were saved, in the order given. The missing one is left out and does
    // not turn the result into a failure.
    EXPECT_EQ(handled, (Reminders{a, c}));
    EXPECT_TRUE(log.contains("Trying to update an object in Core Data that doesn't exist"));
    const Reminders stored = all({{KTReminderKey::rank, false}});
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]->rank(), 3);
    EXPECT_EQ(stored[1]->rank(), 1);
    // Lets an announcement still queued for the main thread arrive before the list is found empty.
    tests::drainMainQueue();
    EXPECT_TRUE(announcements.names.isEmpty()) << "bulk operations announce nothing";
}

TEST_F(KTDatabaseTest, BulkUpdateCanInsertAndBulkDeleteRemovesQuietly)
{
    const auto kept = ReminderBuilder().titled("Tombstone").withID("T1").modifiedAt(KTDate(kNow - kHour)).build();
    const auto other = ReminderBuilder().titled("Other").withID("T2").build();
    std::atomic<bool> done{false};
    Reminders handled;
    // Without a new date but with inserting: neither record is stored yet, so both are created
    // under the identifiers they bring, and the first keeps its date of an hour ago.
    database->bulkUpdateReminders({kept, other}, false, true, [&](const Reminders& records, bool ok) {
        EXPECT_TRUE(ok);
        handled = records;
        done = true;
    });
    ASSERT_TRUE(tests::runUntil([&] { return done.load(); }));
    EXPECT_EQ(handled.size(), 2u);
    const Reminders stored = all({{KTReminderKey::reminderID, true}});
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]->reminderID(), QStringLiteral("T1"));
    EXPECT_EQ(stored[0]->modified_date(), KTDate(kNow - kHour));

    Log::Capture log;
    Announcements announcements;
    // The flag is still set from the bulk update, and without this the next wait would end at
    // once.
    done = false;
    const auto missing = ReminderBuilder().titled("Missing").withID("T3").build();
    database->bulkDeleteReminders({kept, missing, other}, [&](const Reminders& records, bool ok) {
        EXPECT_TRUE(ok);
        handled = records;
        done = true;
    });
    ASSERT_TRUE(tests::runUntil([&] { return done.load(); }));
    // The missing reminder in the middle is skipped and logged, and the one after it is still
    // deleted.
    EXPECT_EQ(handled, (Reminders{kept, other}));
    EXPECT_TRUE(all().empty());
    EXPECT_TRUE(log.contains("Trying to bulk delete an object in Core Data that doesn't exist"));
    tests::drainMainQueue();
    EXPECT_TRUE(announcements.names.isEmpty());
}

TEST_F(KTDatabaseTest, FetchAnswersTheCardStackQuestion)
{
    const KTDate past(kNow - kHour);
    const KTDate future(kNow + kHour);
    ASSERT_TRUE(add(ReminderBuilder().titled("due").startingAt(past).firingAt(past).build()));
    ASSERT_TRUE(add(ReminderBuilder().titled("undated").build()));
    ASSERT_TRUE(add(ReminderBuilder().titled("ahead").startingAt(future).firingAt(future).build()));
    ASSERT_TRUE(add(ReminderBuilder().titled("done").firingAt(past).completedAt(past).build()));
    ASSERT_TRUE(add(ReminderBuilder().titled("place").at(52.5, 13.4).build()));
    const auto tombstone = ReminderBuilder().titled("deleted").build();
    tombstone->setShouldDeleteRemote(true);
    ASSERT_TRUE(add(tombstone));

    namespace K = KTReminderKey;
    // Selects reminders that are open, not tombstones, without a place, and either undated or due
    // by now. Of the six, "ahead" fails on its fire date, "done" on its completion, "deleted" on
    // its flag and "place" because both its coordinates differ from zero. One coordinate of zero
    // is enough to count as having no place.
    const Predicate stack = Predicate::allOf({
        Predicate::isNil(K::completed_date),
        Predicate::notEqual(K::shouldDeleteRemote, std::int64_t{1}),
        Predicate::anyOf({Predicate::equal(K::locationLatitude, 0.0), Predicate::equal(K::locationLongitude, 0.0)}),
        Predicate::anyOf({Predicate::isNil(K::fire_date),
                          Predicate::compare(K::fire_date, Predicate::Comparison::LessOrEqual, kNow)}),
    });
    const auto result = database->fetchRemindersForPredicate(stack, {{K::title, true}}, true);
    QStringList titles;
    for (const auto& reminder : result.reminders) {
        titles << *reminder->title();
    }
    EXPECT_EQ(titles, (QStringList{"due", "undated"}));
    EXPECT_EQ(database->fetchRemindersForPredicate(stack, {}, false).entities.size(), 2u);
    EXPECT_EQ(database->fetchRemindersForPredicate(std::nullopt, {}, true).reminders.size(), 6u)
        << "no predicate fetches every reminder, tombstones too";

    Log::Capture log;
    // An attribute the model does not have makes the fetch fail: it logs the error and returns an
    // empty list. value(0) gives an empty string if nothing was logged, so the check below fails
    // cleanly instead of reading past the list.
    EXPECT_TRUE(database->fetchRemindersForPredicate(Predicate::isNil("colour"), {}, true).reminders.empty());
    EXPECT_TRUE(log.messages().value(0).startsWith("Failed fetch for predicate: Error: "));
}

TEST_F(KTDatabaseTest, DeDuplicationKeepsTheNewestCopyAndAnnouncesOnce)
{
    // The store never writes two copies itself; an older file or a sync mishap can hold them.
    {
        QString error;
        auto writer = platform::sql::Connection::open(storePath(), &error);
        ASSERT_TRUE(writer);
        // The newest copy is written in the middle, so keeping simply the first or the last row
        // would not pass.
        for (int hour : {10, 12, 11}) {
            auto insert =
                writer->prepare("INSERT INTO ReminderEntity (title, reminderID, modified_date) VALUES (?, ?, ?)");
            insert.bind(1, QStringLiteral("copy %1").arg(hour));
            insert.bind(2, QStringLiteral("DUP"));
            insert.bind(3, kNow + hour * kHour);
            // The rows are stored directly, past the check that makes an add refuse an identifier
            // already in use.
            ASSERT_TRUE(insert.execute());
        }
    }
    ASSERT_TRUE(add(ReminderBuilder().titled("single").withID("ONE").build()));

    EXPECT_EQ(database->fetchReminderIDsWithCopies(), std::vector<QString>{QStringLiteral("DUP")});
    Announcements announcements;
    // The first call removes two copies and announces it. The second finds a single copy left, and
    // "ONE" had just one from the start, so neither adds an announcement.
    database->deDupReminderWithID(QStringLiteral("DUP"));
    database->deDupReminderWithID(QStringLiteral("DUP"));
    database->deDupReminderWithID(QStringLiteral("ONE"));
    const auto remaining =
        database->fetchRemindersForPredicate(Predicate::equal(KTReminderKey::reminderID, QString("DUP")), {}, true);
    ASSERT_EQ(remaining.reminders.size(), 1u);
    EXPECT_EQ(remaining.reminders.front()->title(), QStringLiteral("copy 12"));
    tests::drainMainQueue();
    EXPECT_EQ(announcements.names, QStringList{"KTDatabaseDeDupedNotification"});
    // What is left is the newest of the three copies and the single reminder.
    EXPECT_EQ(all().size(), 2u);
    EXPECT_TRUE(database->fetchReminderIDsWithCopies().empty());
}

TEST_F(KTDatabaseTest, DeDuplicationKeepsTheCopyUpdatesWentToAmongEqualDates)
{
    {
        QString error;
        auto writer = platform::sql::Connection::open(storePath(), &error);
        ASSERT_TRUE(writer);
        // Both rows get the same identifier and the same date, so the date cannot decide between
        // them.
        for (const char* title : {"older row", "newer row"}) {
            auto insert =
                writer->prepare("INSERT INTO ReminderEntity (title, reminderID, modified_date) VALUES (?, 'TWIN', ?)");
            insert.bind(1, QString::fromLatin1(title));
            insert.bind(2, kNow);
            ASSERT_TRUE(insert.execute());
        }
    }
    const auto edit = ReminderBuilder().titled("edited").withID("TWIN").modifiedAt(KTDate(kNow)).build();
    // Updating without touch keeps the dates equal. De-duplication must then pick the row this
    // update wrote to, or the edit would be lost with the other row.
    ASSERT_TRUE(update(edit, false));
    database->deDupReminderWithID(QStringLiteral("TWIN"));
    const Reminders remaining = all();
    ASSERT_EQ(remaining.size(), 1u);
    EXPECT_EQ(remaining.front()->title(), QStringLiteral("edited"));
}

TEST_F(KTDatabaseTest, ClearEmptiesTheStore)
{
    EXPECT_TRUE(database->clearRemindersFromStore()) << "clearing an empty store succeeds";
    ASSERT_TRUE(add(ReminderBuilder().titled("one").build()));
    ASSERT_TRUE(add(ReminderBuilder().titled("two").build()));
    EXPECT_TRUE(database->clearRemindersFromStore());
    EXPECT_TRUE(all().empty());
}

TEST_F(KTDatabaseTest, ConcurrentUseFromSeveralThreadsIsSafe)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 25;
    std::atomic<int> completed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const auto reminder = ReminderBuilder().titled(QStringLiteral("t%1 #%2").arg(t).arg(i)).build();
                // The completion runs on the main thread after the loop has moved on, so it holds
                // the reminder by value to keep it alive. It raises the rank and queues the update
                // from there, while the workers go on adding and fetching.
                database->addReminder(reminder, [&, reminder](const auto&, bool ok) {
                    // A failed add is never counted, so the wait for the total would run out and
                    // fail the test.
                    if (ok) {
                        reminder->setRank(reminder->rank() + 1);
                        database->updateReminder(reminder, true, [&](const auto&, bool) { ++completed; });
                    }
                });
                const auto fetched = database->fetchRemindersForPredicate(std::nullopt, {}, true).reminders;
                for (const auto& record : fetched) {
                    // Reads a fetched record, which follows the store, while other threads are
                    // changing the same rows.
                    record->title();
                }
            }
        });
    }
    for (auto& thread : threads) {
        // The workers do not wait for their completions, so joining them before the event loop
        // runs cannot block.
        thread.join();
    }
    // 4 threads with 25 reminders each make 100 updates to wait for; each is counted when its own
    // completion arrives.
    ASSERT_TRUE(tests::runUntil([&] { return completed == kThreads * kPerThread; }));
    const Reminders stored = all();
    EXPECT_EQ(stored.size(), static_cast<size_t>(kThreads * kPerThread));
    // A rank starts at 0 and is raised once per reminder, so exactly 1 shows that no update was
    // lost or applied twice.
    EXPECT_TRUE(std::all_of(stored.begin(), stored.end(), [](const auto& r) { return r->rank() == 1; }));
}

TEST_F(KTDatabaseTest, AStoreOfAnOlderModelMigratesWithItsRows)
{
    database.reset();
    const QString olderPath = _dir.filePath(QStringLiteral("older.sqlite"));
    {
        QString error;
        const auto model = platform::sql::ModelDescription::load(modelPath(), &error);
        ASSERT_TRUE(model) << error.toStdString();
        // If the current model were version 1, the table made below would already be up to date
        // and no migration would be tested.
        ASSERT_GT(model->version(), 1);
        auto connection = platform::sql::Connection::open(olderPath, &error);
        // Builds the table as version 1 of the model describes it. The file is then marked as
        // version 1, which tells the store on opening that it has to migrate.
        ASSERT_TRUE(connection->exec(model->createTableSql(*model->entity("ReminderEntity"), 1)));
        ASSERT_TRUE(connection->setUserVersion(1));
        ASSERT_TRUE(
            connection->exec("INSERT INTO ReminderEntity (title, reminderID, created_date, modified_date, rank) "
                             "VALUES ('From the old app', 'OLD_1_2_3', 1000, 2000, 7)"));
    }
    // Opened after the block above has closed its own connection, so the store finds a finished
    // file.
    KTDatabase migrated(olderPath, modelPath());
    const Reminders stored = migrated.fetchRemindersForPredicate(std::nullopt, {}, true).reminders;
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()->title(), QStringLiteral("From the old app"));
    EXPECT_EQ(stored.front()->reminderID(), QStringLiteral("OLD_1_2_3"));
    EXPECT_EQ(stored.front()->rank(), 7);
    // The inserted row gave no value for these two, so they must read as nil and false.
    EXPECT_FALSE(stored.front()->shareURL());
    EXPECT_FALSE(stored.front()->naggingNotifications());
}

TEST_F(KTDatabaseTest, ATableLackingColumnsOfTheCurrentModelGetsThemInPlace)
{
    database.reset();
    const QString path = _dir.filePath(QStringLiteral("narrow.sqlite"));
    {
        QString error;
        const auto model = platform::sql::ModelDescription::load(modelPath(), &error);
        ASSERT_TRUE(model) << error.toStdString();
        auto connection = platform::sql::Connection::open(path, &error);
        ASSERT_TRUE(connection->exec("CREATE TABLE ReminderEntity (_pk INTEGER PRIMARY KEY, title TEXT, "
                                     "reminderID TEXT, created_date INTEGER, modified_date INTEGER)"));
        // The file claims the current version although its table has just five columns. The
        // version alone therefore gives no reason to migrate, and the store has to compare the
        // columns themselves.
        ASSERT_TRUE(connection->setUserVersion(model->version()));
        ASSERT_TRUE(connection->exec("INSERT INTO ReminderEntity (title, reminderID) VALUES ('Kept', 'K_1_2_3')"));
    }
    database = std::make_unique<KTDatabase>(path, modelPath());
    // Storing notes needs a column the table was made without, so this add succeeds only if the
    // column was added on opening.
    ASSERT_TRUE(add(ReminderBuilder().titled("New").withNotes(QString("with notes")).build()));
    const Reminders stored = all({{KTReminderKey::title, true}});
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]->reminderID(), QStringLiteral("K_1_2_3"));
    EXPECT_EQ(stored[1]->notes(), QStringLiteral("with notes"));
}

using KTDatabaseDeathTest = KTDatabaseTest;

namespace {

// A file that cannot be opened reads as empty, the same as a file without content.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites one page in the middle of the file, as a failing disk would.
void damagePage(const QString& path)
{
    QFile file(path);
    // An ASSERT in this helper ends the helper, not the test that called it.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    constexpr qint64 kPageSize = 4096;
    const qint64 pages = file.size() / kPageSize;
    // With more than four pages the middle one is never the first, which holds SQLite's header.
    // Ten pages, for example, give page index 5 and an offset of 20480.
    ASSERT_GT(pages, 4);
    file.seek(pages / 2 * kPageSize);
    file.write(QByteArray(kPageSize, '\x5a'));
}

} // namespace

TEST_F(KTDatabaseDeathTest, ADamagedStoreIsReportedLeftAsItIsAndEndsTheProgram)
{
    // Each title is at least 11 characters repeated 20 times, so 200 of them come to 44,000
    // characters or more. That fills over ten pages of 4096 bytes, enough for the damaged page to
    // lie inside the data.
    for (int i = 0; i < 200; ++i) {
        database->addReminder(ReminderBuilder().titled(QStringLiteral("Reminder %1 ").arg(i).repeated(20)).build(),
                              nullptr);
    }
    // Waits until the queued adds are written, which also means that their answers are now waiting
    // for the main thread.
    all();
    // The adds' answers must not reach the next test of this process.
    tests::drainMainQueue();
    // Closes the store before the file is changed. With a write-ahead log, closing the last
    // connection moves the logged pages into the main file, so the damage hits the data itself.
    database.reset();
    damagePage(storePath());
    // Read after the damage was done, so the comparison at the end shows any later write to the
    // file.
    const QByteArray damaged = fileBytes(storePath());

    auto open = [&] {
        // Set inside the death test's statement, which runs in a child process, so the reporter
        // does not remain in place for later tests. It prints to stderr because that is the output
        // the pattern is matched against.
        KTDatabase::setFailureReporter([](const QString& path, const QString& message) {
            std::fprintf(stderr, "reported %s: %s\n", qPrintable(path), qPrintable(message));
        });
        KTDatabase reopened(storePath(), modelPath());
        // Would write to the file if opening it had let the damage pass.
        reopened.addReminder(ReminderBuilder().titled("Written into a damaged file").build(), nullptr);
    };
    // The pattern also fixes the order: the logged error comes first, then the reporter's line
    // with the path.
    EXPECT_EXIT(open(), ::testing::ExitedWithCode(EXIT_FAILURE),
                "error: The reminder store .*Quenlow.sqlite is damaged.*\n.*reported .*Quenlow.sqlite: ");
    EXPECT_EQ(fileBytes(storePath()), damaged) << "nothing is written to a damaged store";
}

TEST_F(KTDatabaseDeathTest, DamageFoundAfterOpeningEndsTheProgramToo)
{
    for (int i = 0; i < 200; ++i) {
        database->addReminder(ReminderBuilder().titled(QStringLiteral("Reminder %1 ").arg(i).repeated(20)).build(),
                              nullptr);
    }
    all();
    tests::drainMainQueue();
    // Unlike the test before, the store stays open here, so the damage has to be noticed by a
    // running store while it reads.
    auto damageThenFetch = [&] {
        {
            // Moves every page into the main file, so the damage below is what the store reads next.
            QString error;
            auto other = platform::sql::Connection::open(storePath(), &error);
            ASSERT_TRUE(other->exec("PRAGMA wal_checkpoint(TRUNCATE)"));
        }
        damagePage(storePath());
        // The fetch, the add and the second fetch each give the store an occasion to meet the
        // damaged page; if it got through all three, the statement would return and the test would
        // fail.
        all();
        database->addReminder(ReminderBuilder().titled("Written into a damaged file").build(), nullptr);
        all();
    };
    EXPECT_EXIT(damageThenFetch(), ::testing::ExitedWithCode(EXIT_FAILURE),
                "error: The reminder store .*Quenlow.sqlite is damaged");
}

TEST_F(KTDatabaseDeathTest, AStoreThatCannotBeOpenedLogsAndEndsTheProgram)
{
    QFile garbage(_dir.filePath(QStringLiteral("garbage.sqlite")));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    // Two pages' worth of one letter lack the header every SQLite file starts with, so this is not
    // a database at all.
    garbage.write(QByteArray(8192, 'x'));
    // Writes the buffered bytes out, so the store opened next sees the full file.
    garbage.close();
    EXPECT_EXIT(KTDatabase(garbage.fileName(), modelPath()), ::testing::ExitedWithCode(EXIT_FAILURE), "^error: ");
    // SQLite creates a missing file but not a missing directory, so this path cannot be opened.
    EXPECT_EXIT(KTDatabase(_dir.filePath("missing/dir/Quenlow.sqlite"), modelPath()),
                ::testing::ExitedWithCode(EXIT_FAILURE), "error: ");
    // Here the store's path is good and the model is what cannot be loaded, which must end the
    // program in the same way.
    EXPECT_EXIT(KTDatabase(storePath(), _dir.filePath("absent.momd")), ::testing::ExitedWithCode(EXIT_FAILURE),
                "error: ");
}
