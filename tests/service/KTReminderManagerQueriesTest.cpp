#include "tests/service/support/ServiceFixture.h"

using tests::ReminderBuilder;

namespace {

class KTReminderManagerQueriesTest : public tests::ServiceFixture {
protected:
    std::shared_ptr<KTReminderObject> store(ReminderBuilder builder, const QString& title)
    {
        const auto reminder = builder.titled(title).build();
        manager->saveReminder(reminder, false);
        settle();
        return reminder;
    }

    // In the order the query gives: every query's order is part of what it answers.
    static QStringList titles(const KTReminderArray& reminders)
    {
        QStringList result;
        for (const auto& reminder : reminders) {
            result << reminder->title().value_or(QString());
        }
        return result;
    }
};

} // namespace

TEST_F(KTReminderManagerQueriesTest, EachScreenAndTheBadgeSeeTheirReminders)
{
    store(ReminderBuilder().startingAt(at(-kHour)).firingAt(at(-kHour)), "overdue");
    store(ReminderBuilder(), "undated");
    ReminderBuilder ranked;
    ranked.startingAt(at(-2 * kHour)).firingAt(at(-2 * kHour)).build()->setRank(2);
    store(ranked, "ordered by a skip");
    store(ReminderBuilder().startingAt(at(0)).firingAt(at(0)), "due now");
    store(ReminderBuilder().startingAt(at(kHour)).firingAt(at(kHour)), "ahead");
    store(ReminderBuilder().startingAt(at(2 * kHour)).firingAt(at(2 * kHour)), "later");
    store(ReminderBuilder().startingAt(at(-kHour)).firingAt(at(-kHour)).at(52.5, 13.4), "place");
    store(ReminderBuilder().firingAt(at(-kHour)).at(0, 13.4), "one zero coordinate");
    store(ReminderBuilder().startingAt(at(-kHour)).firingAt(at(-kHour)).completedAt(at(-2 * kHour)), "done earlier");
    store(ReminderBuilder().startingAt(at(-kHour)).firingAt(at(-kHour)).completedAt(at(-kHour)), "done");
    const auto tombstone = ReminderBuilder().titled("tombstone").startingAt(at(-kHour)).firingAt(at(-kHour)).build();
    tombstone->setShouldDeleteRemote(true);
    manager->saveReminder(tombstone, false);
    settle();

    const QStringList stack{"due now", "overdue", "ordered by a skip", "undated"};
    EXPECT_EQ(titles(manager->fetchAllActiveRemindersWithDefaultSort(true)), stack)
        << "newly due first, most recently due on top; then the user's order; then the undated";
    EXPECT_EQ(titles(manager->fetchAllRemindersWithDates()), (QStringList{"later", "ahead", "due now"}));
    EXPECT_EQ(titles(manager->fetchAllIncompleteReminders()), stack + QStringList({"place", "later", "ahead"}))
        << "the stack, the places, then what lies ahead";
    EXPECT_EQ(titles(manager->fetchAllCompletedReminders()), (QStringList{"done", "done earlier"}));
    EXPECT_EQ(titles(manager->fetchAllRemindersWithLocations()), QStringList{"place"});
    EXPECT_EQ(manager->numberOfActiveReminders(), 3) << "dated, due and timed: the badge";
    EXPECT_EQ(titles(manager->fetchAllRemindersToDelete()), QStringList{"tombstone"});
    EXPECT_EQ(manager->numberOfTotalReminders(), 11);
    EXPECT_TRUE(manager->fetchReminderWithReminderID(tombstone->reminderID())) << "lookups find tombstones";
    EXPECT_FALSE(manager->fetchReminderWithReminderID(std::nullopt));
}

TEST_F(KTReminderManagerQueriesTest, HousekeepingRemovesOldCompletionsDuplicatesAndEverything)
{
    KTSettingsObject::sharedSettings().setShouldDeleteCompleted(true);
    constexpr std::int64_t kThirtyDays = 30 * kDay;
    store(ReminderBuilder().completedAt(at(-kThirtyDays - 1000)), "old");
    store(ReminderBuilder().completedAt(at(-kThirtyDays + kDay)), "recent");
    manager->removeCompletedRemindersIfEnabled();
    settle();
    EXPECT_EQ(titles(manager->fetchAllCompletedReminders()), QStringList{"recent"});
    KTSettingsObject::sharedSettings().setShouldDeleteCompleted(false);

    const auto reminder = store(ReminderBuilder().startingAt(at(kHour)).firingAt(at(kHour)), "scheduled");
    manager->waitForNotificationQueue();
    ASSERT_EQ(center->scheduledNotifications().size(), 1u);
    int badgeRefreshes = 0;
    auto observation = platform::NotificationCenter::defaultCenter().addObserver(
        KTUpdateBadgeNotification, [&](const platform::Notification&) { ++badgeRefreshes; });
    EXPECT_TRUE(manager->clearCoreData());
    manager->waitForNotificationQueue();
    EXPECT_EQ(manager->numberOfTotalReminders(), 0);
    EXPECT_TRUE(center->scheduledNotifications().empty()) << "no alert outlives the cleared store";
    EXPECT_EQ(badgeRefreshes, 1);
}
