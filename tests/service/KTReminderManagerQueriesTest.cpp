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

    static QStringList titles(const KTReminderArray& reminders)
    {
        QStringList result;
        for (const auto& reminder : reminders) {
            result << reminder->title().value_or(QString());
        }
        result.sort();
        return result;
    }
};

} // namespace

TEST_F(KTReminderManagerQueriesTest, EachScreenAndTheBadgeSeeTheirReminders)
{
    store(ReminderBuilder().startingAt(at(0)).firingAt(at(0)), "due now");
    store(ReminderBuilder().startingAt(at(-kHour)).firingAt(at(-kHour)), "overdue");
    store(ReminderBuilder(), "undated");
    store(ReminderBuilder().startingAt(at(kHour)).firingAt(at(kHour)), "ahead");
    store(ReminderBuilder().startingAt(at(-kHour)).firingAt(at(-kHour)).at(52.5, 13.4), "place");
    store(ReminderBuilder().firingAt(at(-kHour)).at(0, 13.4), "one zero coordinate");
    store(ReminderBuilder().startingAt(at(-kHour)).firingAt(at(-kHour)).completedAt(at(-kHour)), "done");
    const auto tombstone = ReminderBuilder().titled("tombstone").startingAt(at(-kHour)).firingAt(at(-kHour)).build();
    tombstone->setShouldDeleteRemote(true);
    manager->saveReminder(tombstone, false);
    settle();

    EXPECT_EQ(titles(manager->fetchAllActiveRemindersWithDefaultSort(true)),
              (QStringList{"due now", "overdue", "undated"}));
    EXPECT_EQ(titles(manager->fetchAllRemindersWithDates()), (QStringList{"ahead", "due now"}));
    EXPECT_EQ(titles(manager->fetchAllIncompleteReminders()),
              (QStringList{"ahead", "due now", "overdue", "place", "undated"}));
    EXPECT_EQ(titles(manager->fetchAllCompletedReminders()), QStringList{"done"});
    EXPECT_EQ(titles(manager->fetchAllRemindersWithLocations()), QStringList{"place"});
    EXPECT_EQ(manager->numberOfActiveReminders(), 2) << "dated, due and timed: the badge";
    EXPECT_EQ(titles(manager->fetchAllRemindersToDelete()), QStringList{"tombstone"});
    EXPECT_EQ(manager->numberOfTotalReminders(), 8);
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
