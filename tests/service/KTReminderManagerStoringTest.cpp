#include "tests/service/support/ServiceFixture.h"

#include "model/KTDataModelNotifications.h"
#include "platform/core/ApplicationNotifications.h"

#include "platform/sql/Connection.h"

#include <chrono>

using tests::ReminderBuilder;
using namespace std::chrono_literals;

namespace {

class KTReminderManagerStoringTest : public tests::ServiceFixture {
protected:
    // Stores with the sync argument false, so the setup save leaves no entry in the cloud log even
    // when iCloud is on.
    std::shared_ptr<KTReminderObject> saved(const QString& title)
    {
        const auto reminder = ReminderBuilder().titled(title).build();
        manager->saveReminder(reminder, false);
        settle();
        return reminder;
    }

    int badgeRefreshes = 0;
    // Declared after badgeRefreshes, so it is initialised after the counter its callback
    // increments and destroyed before it.
    platform::Registration badgeObservation = platform::NotificationCenter::defaultCenter().addObserver(
        KTUpdateBadgeNotification, [this](const platform::Notification&) { ++badgeRefreshes; });
};

} // namespace

TEST_F(KTReminderManagerStoringTest, TheSyncGateOpensForICloudOrASharedReminder)
{
    // shouldSync is what the caller asks for, pushed what must follow: a sync request combined
    // with either iCloud or a share URL. The last row has both gates open and still uploads
    // nothing.
    struct Case {
        const char* name;
        bool iCloud;
        bool shared;
        bool shouldSync;
        bool pushed;
    };
    // The order of rows matters: "shared with iCloud off" also ends in "iCloud off", so its calls
    // would match the plain row's filter if it ran first.
    const Case cases[] = {
        {"iCloud on", true, false, true, true},
        {"iCloud off", false, false, true, false},
        {"shared with iCloud off", false, true, true, true},
        {"caller asks for no sync", true, true, false, false},
    };
    for (const Case& c : cases) {
        setICloud(c.iCloud);
        const auto reminder = ReminderBuilder().titled(c.name).build();
        if (c.shared) {
            reminder->setShareURL(QStringLiteral("https://share.example/r"));
        }
        manager->saveReminder(reminder, c.shouldSync);
        settle();
        // The notes change rather than the title, because the filter below finds a case's calls by
        // the title at their end.
        reminder->setNotes(QStringLiteral("changed"));
        manager->updateReminder(reminder, true, c.shouldSync);
        settle();
        const QStringList expected = c.pushed ? QStringList{QStringLiteral("save %1").arg(c.name),
                                                            QStringLiteral("update %1").arg(c.name)}
                                              : QStringList{};
        // The cloud log keeps growing across the cases, so only calls that end in this case's name
        // are compared.
        QStringList calls;
        for (const QString& call : cloud->calls()) {
            if (call.endsWith(QString::fromLatin1(c.name))) {
                calls << call;
            }
        }
        EXPECT_EQ(calls, expected) << c.name;
        EXPECT_EQ(stored(reminder->reminderID())->didPersistToiCloud(), c.pushed) << c.name;
    }
}

TEST_F(KTReminderManagerStoringTest, AFailedSaveStopsBeforeNotificationsBadgeAndICloud)
{
    setICloud(true);
    manager->saveReminder(ReminderBuilder().titled("").build(), true);
    const auto existing = saved(QStringLiteral("First"));
    // Taken after the one save that succeeds. The repeated ID, the refused save and the refused
    // update that follow must not raise it.
    const int refreshesAfterFirst = badgeRefreshes;
    manager->saveReminder(ReminderBuilder().titled("Second").withID(*existing->reminderID()).build(), true);
    refuseWritesOfTitle(QStringLiteral("Doomed"));
    const auto doomed = ReminderBuilder().titled("Doomed").build();
    // With dates set, the reminder has something to schedule, which gives the empty notification
    // list below its meaning.
    doomed->onSetStartDate(at(kHour));
    doomed->onSetFireDate(at(kHour));
    manager->saveReminder(doomed, true);
    settle();
    // The record is already stored under "First"; the new title makes its update, too, hit the
    // refused write.
    existing->setTitle(QStringLiteral("Doomed"));
    manager->updateReminder(existing, true, true);
    settle();
    EXPECT_EQ(badgeRefreshes, refreshesAfterFirst);
    EXPECT_EQ(cloud->calls(), QStringList{}) << "nothing that failed to be stored reaches iCloud";
    EXPECT_TRUE(center->scheduledNotifications().empty());
}

TEST_F(KTReminderManagerStoringTest, FailuresOnTheICloudSideLeaveMarksForTheNextSync)
{
    setICloud(true);
    // The setup saves do not sync, so the failures strike the update and the deletions under test.
    cloud->setFails(true);

    const auto changed = saved(QStringLiteral("Changed"));
    manager->updateReminder(changed, true, true);
    settle();
    EXPECT_TRUE(stored(changed->reminderID())->hasLocalChanges());

    const auto deleted = saved(QStringLiteral("Deleted"));
    manager->deleteReminder(deleted, true);
    settle();
    const auto tombstone = stored(deleted->reminderID());
    ASSERT_TRUE(tombstone) << "a failed remote deletion keeps a tombstone";
    EXPECT_TRUE(tombstone->shouldDeleteRemote());
    // "Changed" also awaits a sync but is not counted: its mark is for local changes, not for
    // deletion.
    EXPECT_EQ(manager->fetchAllRemindersToDelete().size(), 1u);
    for (const auto& screen : {manager->fetchAllActiveRemindersWithDefaultSort(true),
                               manager->fetchAllIncompleteReminders(), manager->fetchAllCompletedReminders()}) {
        for (const auto& reminder : screen) {
            EXPECT_NE(reminder->reminderID(), deleted->reminderID()) << "tombstones stay hidden";
        }
    }

    const auto bulk = saved(QStringLiteral("Bulk"));
    std::atomic<bool> done{false};
    manager->bulkDeleteReminders({bulk}, true, [&] { done = true; });
    ASSERT_TRUE(tests::runUntil([&] { return done.load(); }));
    settle();
    ASSERT_TRUE(stored(bulk->reminderID()));
    EXPECT_TRUE(stored(bulk->reminderID())->shouldDeleteRemote());
}

TEST_F(KTReminderManagerStoringTest, EachOperationTellsICloudWhetherToRetryAndWhatToDo)
{
    setICloud(true);
    const auto single = saved(QStringLiteral("Single"));
    manager->saveReminder(ReminderBuilder().titled("Uploaded").build(), true);
    settle();
    manager->updateReminder(single, true, true);
    settle();
    manager->deleteReminder(single, true);
    settle();
    const auto bulk = saved(QStringLiteral("Bulk"));
    // Waiting for 1 and then 2 finishes the bulk update before the bulk deletion starts, which
    // fixes the order of the recorded operations.
    std::atomic<int> done{0};
    manager->bulkUpdateReminders({bulk}, true, [&] { ++done; });
    ASSERT_TRUE(tests::runUntil([&] { return done == 1; }));
    settle();
    manager->bulkDeleteReminders({bulk}, true, [&] { ++done; });
    ASSERT_TRUE(tests::runUntil([&] { return done == 2; }));
    settle();

    // A single deletion is not retried: its failure leaves a tombstone that the next full sync deletes.
    const std::vector<tests::RecordedCloudOperation> expected = {
        {"save Uploaded", true},
        {"update Single", true},
        {"delete Single", false},
        {"bulk Bulk", true, false, false},
        {"bulk-delete Bulk", true, true, false},
    };
    EXPECT_EQ(cloud->operations(), expected);
}

TEST_F(KTReminderManagerStoringTest, ReRanksAreUploadedOnceFourSecondsAfterTheLast)
{
    setICloud(true);
    const auto a = saved(QStringLiteral("A"));
    const auto b = saved(QStringLiteral("B"));
    const auto c = saved(QStringLiteral("C"));

    manager->bulkSortAndUpdate({a, b, c}, true);
    // Ranks count down from the size of the list, so the first of three gets 3 and the last 1.
    // They are read without waiting, so the objects must change during the call.
    EXPECT_EQ(a->rank(), 3);
    EXPECT_EQ(c->rank(), 1);
    tests::runFor(2s);
    manager->bulkSortAndUpdate({c, a, b}, true);
    // The second re-rank comes at 2 s, so this wait ends at about 5 s: past the 4 s at which the
    // first upload was due, before the 6 s of its replacement.
    tests::runFor(3s);
    EXPECT_EQ(cloud->calls(), QStringList{}) << "the first upload was replaced by the second";
    ASSERT_TRUE(tests::runUntil([&] { return !cloud->calls().isEmpty(); }, 3s));
    const std::vector<tests::RecordedCloudOperation> retried = {{"bulk C,A,B", true, false, false}};
    EXPECT_EQ(cloud->operations(), retried);
    EXPECT_EQ(stored(c->reminderID())->rank(), 3);
}

TEST_F(KTReminderManagerStoringTest, ResigningActiveSendsAPendingReRankAtOnce)
{
    setICloud(true);
    const auto a = saved(QStringLiteral("A"));
    const auto b = saved(QStringLiteral("B"));
    manager->bulkSortAndUpdate({b, a}, true);
    settle();
    platform::NotificationCenter::defaultCenter().post(platform::ApplicationWillResignActiveNotification);
    const std::vector<tests::RecordedCloudOperation> once = {{"bulk B,A", false, false, false}};
    EXPECT_EQ(cloud->operations(), once) << "sent at once, without retry, as the application goes";
    // Longer than the four-second delay, so a timer left running would show up as a second call.
    tests::runFor(4500ms);
    EXPECT_EQ(cloud->calls().size(), 1) << "the timer must not fire afterwards";

    manager->bulkSortAndUpdate({a, b}, false);
    settle();
    platform::NotificationCenter::defaultCenter().post(platform::ApplicationWillResignActiveNotification);
    EXPECT_EQ(cloud->calls().size(), 1) << "a re-rank without sync starts no upload";
    // The re-rank without sync is still stored: the first of two gets rank 2.
    EXPECT_EQ(stored(a->reminderID())->rank(), 2);
}
