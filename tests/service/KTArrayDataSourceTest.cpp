/*
 * Checks how reminders are put in order and how a list of headings and reminders is kept as rows.
 * Small reminders are built by a helper whose title doubles as the id, so expected orders read as
 * lists of titles and two reminders with one title count as copies. Sorting and finding a position
 * work on arrays passed in, while the row test fills a source and then looks up and removes by id.
 */
#include "service/KTArrayDataSource.h"

#include "tests/support/ReminderBuilder.h"

#include <gtest/gtest.h>

#include <climits>

using tests::ReminderBuilder;

namespace {

constexpr std::int64_t kMonday = 1773010800000; // 9 March 2026, 00:00 in Europe/Berlin
constexpr std::int64_t kDay = 24 * 3600 * 1000;

std::shared_ptr<KTReminderObject> reminder(const QString& title, std::int64_t rank, bool dated,
                                           std::int64_t created = kMonday)
{
    ReminderBuilder builder;
    builder.titled(title).withID(title);
    if (dated) {
        // Each dated reminder fires at 09:00 on that Monday, whatever time its title names. Only
        // rank and input order can therefore tell dated ones apart.
        builder.firingAt(KTDate(kMonday + 9 * 3600 * 1000));
    }
    auto record = builder.build();
    record->setRank(rank);
    record->setCreated_date(KTDate(created));
    return record;
}

QStringList titles(const KTReminderArray& reminders)
{
    QStringList result;
    for (const auto& r : reminders) {
        result << *r->title();
    }
    return result;
}

} // namespace

TEST(KTArrayDataSource, StackOrderPutsNewlyDueFirstThenRankedThenUndatedByAge)
{
    struct Case {
        const char* name;
        KTReminderArray input;
        QStringList expected;
    };
    // Rank 0 with a date comes first, then positive ranks from high to low, then the rest from
    // oldest to newest. LLONG_MAX is the highest rank there is, so it leads the ranked ones but
    // still follows the dated one. With rank -4 a date no longer helps: created a day later, that
    // reminder sorts after the undated one.
    const Case cases[] = {
        {"dated rank 0 keep the query's order",
         {reminder("due 10:00", 0, true), reminder("due 09:00", 0, true)},
         {"due 10:00", "due 09:00"}},
        {"ranks, undated by creation",
         {reminder("rank 3", 3, false), reminder("undated Monday", 0, false, kMonday),
          reminder("rank 5", 5, false), reminder("undated Sunday", 0, false, kMonday - kDay),
          reminder("dated", 0, true)},
         {"dated", "rank 5", "rank 3", "undated Sunday", "undated Monday"}},
        {"a ranked dated reminder follows the unranked dated ones",
         {reminder("dated rank 2", 2, true), reminder("dated", 0, true)},
         {"dated", "dated rank 2"}},
        {"an undone reminder leads the ranked ones",
         {reminder("rank 1", 1, false), reminder("undone", LLONG_MAX, false), reminder("dated", 0, true)},
         {"dated", "undone", "rank 1"}},
        {"a negative rank sorts with the undated",
         {reminder("negative new", -4, true, kMonday + kDay), reminder("undated old", 0, false, kMonday)},
         {"undated old", "negative new"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(titles(KTArrayDataSource::sortedArray(c.input)), c.expected) << c.name;
    }
}

TEST(KTArrayDataSource, RowsKeepHeadingsAndTheFirstCopyOfEachReminder)
{
    const auto first = reminder("A", 0, false);
    const auto duplicate = reminder("A", 0, false);
    const auto other = reminder("B", 0, false);
    KTArrayDataSource source;
    source.onSetReminders({QStringLiteral("Today"), first, duplicate, QStringLiteral("Today"), other});
    // Five rows went in and four remain: heading, A, heading, B. Equal headings are both kept,
    // while the second A is dropped for its id.
    ASSERT_EQ(source.reminders().size(), 4u);
    // Compares pointers, so it is the first object that stays and not its equal copy.
    EXPECT_EQ(std::get<std::shared_ptr<KTReminderObject>>(source.reminders()[1]), first);
    EXPECT_EQ(source.indexOfObjectWithID("B"), 3);
    EXPECT_EQ(source.reminderWithID("B"), other);
    EXPECT_EQ(source.indexOfObjectWithID("C"), -1);

    source.removeReminderById("A");
    ASSERT_EQ(source.reminders().size(), 3u);
    EXPECT_EQ(std::get<QString>(source.reminders()[0]), QStringLiteral("Today"));
    EXPECT_EQ(std::get<QString>(source.reminders()[1]), QStringLiteral("Today"));
    // The position is worked out from the array passed in, not from the rows above: an undated
    // reminder of rank 0 goes behind the dated one, at 1.
    EXPECT_EQ(KTArrayDataSource::indexForReminder(other, {reminder("dated", 0, true)}), 1);
}
