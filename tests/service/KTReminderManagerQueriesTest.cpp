/*
 * Fills the store with reminders in many different states and checks which of them each manager
 * query returns, mostly by comparing titles in order. Several queries run over the same stored
 * set, so a reminder that belongs in one answer also tests that the others leave it out. The
 * remaining tests cover the cleanup of old completions, the clearing of the whole store with its
 * alerts, and the limited read of the stack, which is measured against the full one.
 */
#include "tests/service/support/ServiceFixture.h"

using tests::ReminderBuilder;

namespace {

class KTReminderManagerQueriesTest : public tests::ServiceFixture {
protected:
    // The builder is taken by value, so the title is set on a copy and a builder kept by the
    // caller is not renamed.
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
            // A reminder without a title appears as an empty string, so it still takes its place
            // in the comparison.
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
    // Appears in none of the lists below, neither the places nor the stack, and yet counts toward
    // the total of eleven.
    store(ReminderBuilder().firingAt(at(-kHour)).at(0, 13.4), "one zero coordinate");
    store(ReminderBuilder().startingAt(at(-kHour)).firingAt(at(-kHour)).completedAt(at(-2 * kHour)), "done earlier");
    store(ReminderBuilder().startingAt(at(-kHour)).firingAt(at(-kHour)).completedAt(at(-kHour)), "done");
    const auto tombstone = ReminderBuilder().titled("tombstone").startingAt(at(-kHour)).firingAt(at(-kHour)).build();
    // Marked for deletion on the remote side but still stored: it has to stay out of the screens
    // while the deletion list, the total and a lookup by identifier find it.
    tombstone->setShouldDeleteRemote(true);
    manager->saveReminder(tombstone, false);
    settle();

    // The alert at 10:00 comes before the one at 09:00, then the ranked reminder, then the one
    // without a date.
    const QStringList stack{"due now", "overdue", "ordered by a skip", "undated"};
    EXPECT_EQ(titles(manager->fetchAllActiveRemindersWithDefaultSort(true)), stack)
        << "newly due first, most recently due on top; then the user's order; then the undated";
    // Holds what starts now or later, with the latest first. "due now" sits exactly on the
    // boundary and belongs both here and in the stack.
    EXPECT_EQ(titles(manager->fetchAllRemindersWithDates()), (QStringList{"later", "ahead", "due now"}));
    EXPECT_EQ(titles(manager->fetchAllIncompleteReminders()), stack + QStringList({"place", "later", "ahead"}))
        << "the stack, the places, then what lies ahead";
    EXPECT_EQ(titles(manager->fetchAllCompletedReminders()), (QStringList{"done", "done earlier"}));
    EXPECT_EQ(titles(manager->fetchAllRemindersWithLocations()), QStringList{"place"});
    // One less than the stack above: the undated reminder is shown there but does not count for
    // the badge.
    EXPECT_EQ(manager->numberOfActiveReminders(), 3) << "dated, due and timed: the badge";
    EXPECT_EQ(titles(manager->fetchAllRemindersToDelete()), QStringList{"tombstone"});
    EXPECT_EQ(manager->numberOfTotalReminders(), 11);
    EXPECT_TRUE(manager->fetchReminderWithReminderID(tombstone->reminderID())) << "lookups find tombstones";
    EXPECT_FALSE(manager->fetchReminderWithReminderID(std::nullopt));
}

TEST_F(KTReminderManagerQueriesTest, HousekeepingRemovesOldCompletionsDuplicatesAndEverything)
{
    // The cleanup depends on this setting, so it must be on before the call. It is switched off
    // again afterwards because the settings object is shared.
    KTSettingsObject::sharedSettings().setShouldDeleteCompleted(true);
    constexpr std::int64_t kThirtyDays = 30 * kDay;
    // One second beyond thirty days, so just old enough to be removed. The next one is 29 days old
    // and stays.
    store(ReminderBuilder().completedAt(at(-kThirtyDays - 1000)), "old");
    store(ReminderBuilder().completedAt(at(-kThirtyDays + kDay)), "recent");
    manager->removeCompletedRemindersIfEnabled();
    settle();
    EXPECT_EQ(titles(manager->fetchAllCompletedReminders()), QStringList{"recent"});
    KTSettingsObject::sharedSettings().setShouldDeleteCompleted(false);

    const auto reminder = store(ReminderBuilder().startingAt(at(kHour)).firingAt(at(kHour)), "scheduled");
    manager->waitForNotificationQueue();
    // Shows that an alert exists before the store is cleared, which gives the later check for an
    // empty center its meaning.
    ASSERT_EQ(center->scheduledNotifications().size(), 1u);
    int badgeRefreshes = 0;
    // The callback counts through a reference. The handle is declared after the counter and so is
    // destroyed before it.
    auto observation = platform::NotificationCenter::defaultCenter().addObserver(
        KTUpdateBadgeNotification, [&](const platform::Notification&) { ++badgeRefreshes; });
    EXPECT_TRUE(manager->clearCoreData());
    manager->waitForNotificationQueue();
    EXPECT_EQ(manager->numberOfTotalReminders(), 0);
    EXPECT_TRUE(center->scheduledNotifications().empty()) << "no alert outlives the cleared store";
    // Two reminders were stored, yet the badge is refreshed once for the whole clearing and not
    // once for each.
    EXPECT_EQ(badgeRefreshes, 1);
}

// The stack reads its first cards without reading the rest: they must be the
// head of the whole list in the stack's order, whichever of its groups (dated
// and unranked, ranked, the rest by creation) the cut falls in.
TEST_F(KTReminderManagerQueriesTest, TheStacksFirstCardsAreTheHeadOfItsWholeList)
{
    struct Stored {
        const char* title;
        // Nothing means the reminder gets neither a start nor an alert date.
        std::optional<std::int64_t> fireOffset;
        std::int64_t rank;
        std::optional<std::int64_t> createdOffset;
    };
    // Holds ties on purpose: two entries share an alert time and differ in their creation date,
    // and two share rank 2. Negative ranks and a missing creation date test the edges of the
    // order.
    const Stored stored[] = {
        {"dated older", -2 * kHour, 0, -kDay},
        {"dated newer", -kHour, 0, -kDay},
        {"dated same a", -3 * kHour, 0, -kDay},
        {"dated same b", -3 * kHour, 0, -2 * kDay},
        {"ranked 2 a", -2 * kHour, 2, -kDay},
        {"ranked 5", std::nullopt, 5, -kDay},
        {"ranked 2 b", -kHour, 2, -kDay},
        {"ranked 1", -kHour, 1, -kDay},
        {"undated old", std::nullopt, 0, -3 * kDay},
        {"undated new", std::nullopt, 0, -kDay},
        {"negative dated", -kHour, -1, -2 * kDay},
        {"negative undated", std::nullopt, -2, -2 * kDay},
        {"no creation date", std::nullopt, 0, std::nullopt},
    };
    for (const Stored& entry : stored) {
        ReminderBuilder builder;
        if (entry.fireOffset) {
            builder.startingAt(at(*entry.fireOffset)).firingAt(at(*entry.fireOffset));
        }
        const auto reminder = builder.titled(entry.title).build();
        reminder->setRank(entry.rank);
        // Set in each case, also to nothing, so that the creation date comes from the table alone.
        reminder->setCreated_date(entry.createdOffset ? std::optional(at(*entry.createdOffset)) : std::nullopt);
        manager->saveReminder(reminder, false);
        settle();
    }
    // This reminder and the next must not enter the stack: one lies ahead, the other is completed.
    // If either did, the size check below would fail.
    store(ReminderBuilder().startingAt(at(kHour)).firingAt(at(kHour)), "ahead");
    store(ReminderBuilder().completedAt(at(-kHour)), "done");

    const auto inOrder = [](const KTReminderArray& reminders) {
        QStringList result;
        for (const auto& reminder : reminders) {
            result << reminder->title().value_or(QString());
        }
        return result;
    };
    // The full list is the yardstick, so this test fixes no order of its own; it asks that both
    // reads agree.
    const QStringList whole = inOrder(manager->fetchAllActiveRemindersWithDefaultSort(true));
    ASSERT_EQ(whole.size(), static_cast<qsizetype>(std::size(stored)));
    // Four entries are dated with rank 0 and four have a positive rank, so limits of 3, 4, 6 and 8
    // cut inside and right after these runs. 0 asks for nothing, 13 for exactly all and 18 for
    // more than there are.
    for (const std::size_t limit : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4}, std::size_t{6},
                                    std::size_t{8}, std::size_t{11}, std::size(stored), std::size(stored) + 5}) {
        SCOPED_TRACE(limit);
        const KTStackPage page = manager->fetchFirstActiveRemindersWithDefaultSort(limit);
        // For a limit beyond the end, mid() returns the entries there are, so the page must then
        // equal the whole list.
        EXPECT_EQ(inOrder(page.reminders), whole.mid(0, static_cast<qsizetype>(limit)));
        // The total counts the whole stack whatever the limit, even when no card is asked for.
        EXPECT_EQ(page.total, whole.size());
    }
}
