/*
 * Seeds reminders, opens the list screen on them, acts through mouse, keyboard, notifications or
 * direct calls, and then compares the row texts, stored records and layout. A row is either a
 * heading string or a shared reminder pointer, and headings count in the row numbers, so the
 * indexes used by a test hold only for the reminders it seeded. Expectations depend on a clock
 * standing at Tuesday 10 March, 10:00, from which at() measures its offsets. After a change, tests
 * settle the store or the list before reading it, because the rows, title and bars are checked in
 * their final state.
 */
#include "tests/list/ListScreenFixture.h"

#include "list/KTOptionsMenu.h"
#include "list/KTSearchBar.h"
#include "list/KTTableRowView.h"
#include "model/KTDataModelNotifications.h"
#include "platform/ui/pasteboard/Pasteboard.h"
#include "service/KTCloudKitManaging.h"
#include "service/KTDateStrings.h"
#include "service/KTReminderHelper.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTScreenNotifications.h"
#include "toolkit/KTSearchTextField.h"
#include "toolkit/KTTextField.h"

#include <QAction>
#include <QKeyEvent>

namespace {

using tests::ReminderBuilder;

// Coordinates for the one reminder that has a place. They are what puts it under "# Places",
// although it is also due within the day.
constexpr double kPlaceLatitude = 52.52;
constexpr double kPlaceLongitude = 13.40;

// Adds seed data and small probes to the shared list fixture. The two seeds give different
// layouts: storeUpcomingFixture() covers five sections, while storeStack() gives one section that
// can be reordered, followed by a dated one.
class KTListViewControllerTest : public tests::ListScreenFixture {
protected:
    // Due, undated, place, tomorrow (twice), this week and later-month reminders.
    void storeUpcomingFixture()
    {
        // Reminders go in roughly latest first, so the order on screen has to come from the list's
        // own sorting. Once shown they fill 13 rows: headings at 0, 3, 5, 8 and 10, reminders at
        // 1, 2, 4, 6, 7, 9, 11 and 12. Adding or removing one here shifts the indexes used by the
        // tests that share this seed.
        storeDue(QStringLiteral("May 20"), at(71 * kDay));
        storeDue(QStringLiteral("May 10"), at(61 * kDay));
        storeDue(QStringLiteral("Friday"), at(3 * kDay));
        // 24 + 7 hours after 10:00 is 17:00 the next day, and 24 - 1 hours is 9:00. The later one
        // is stored first, so the order within a day is checked too.
        storeDue(QStringLiteral("Tomorrow 17:00"), at(kDay + 7 * kHour));
        storeDue(QStringLiteral("Tomorrow 9:00"), at(kDay - kHour));
        store(ReminderBuilder()
                  .titled(QStringLiteral("Post office"))
                  .startingAt(at(kHour))
                  .dueAt(at(kHour))
                  .firingAt(at(kHour))
                  .at(kPlaceLatitude, kPlaceLongitude));
        // One hour past due. It belongs to the first section and comes before the undated reminder
        // there.
        storeDue(QStringLiteral("Overdue"), at(-kHour));
        storeUndated(QStringLiteral("Undated"));
    }

    // Five reminders of the first section, ranked in title order.
    std::vector<std::shared_ptr<KTReminderObject>> storeStack()
    {
        std::vector<std::shared_ptr<KTReminderObject>> stack;
        for (int index = 0; index < 5; ++index) {
            auto reminder = ReminderBuilder().titled(QStringLiteral("Stack %1").arg(index + 1)).build();
            // A higher rank sorts nearer the top, so ranks 10, 9, 8, 7 and 6 put Stack 1 to Stack
            // 5 in title order. A drop later renumbers them from 5 down to 1, which makes
            // rewritten ranks easy to tell from these.
            reminder->setRank(10 - index);
            manager->saveReminder(reminder, false);
            stack.push_back(reminder);
        }
        // Gives the list a second section at rows 6 and 7, so drops have a boundary after row 5
        // and a dated row to be refused on.
        storeDue(QStringLiteral("Later"), at(2 * kDay));
        settle();
        return stack;
    }

    std::int64_t storedRank(const std::shared_ptr<KTReminderObject>& reminder)
    {
        // Looks the reminder up again by its ID, since the object held by the test may still carry
        // the old rank. The reminder must still be stored, because the result is dereferenced
        // unchecked.
        return stored(reminder->reminderID())->rank();
    }

    int countPosts(const QString& name, const std::function<void()>& action)
    {
        // The observer writes to this local by reference, so its registration must end with this
        // call. Only posts delivered while the action runs are counted; anything posted during a
        // later settle() is not.
        int posts = 0;
        const platform::Registration observer = platform::NotificationCenter::defaultCenter().addObserver(
            name, [&posts](const platform::Notification&) { ++posts; });
        action();
        return posts;
    }

    void selectRows(const platform::ui::IndexSet& rows)
    {
        // Selects by index without mouse events, then lets the list settle so that the title and
        // the actions bar reflect the new selection.
        table().selectRowIndexes(rows, false);
        settleList();
    }
};

TEST_F(KTListViewControllerTest, UpcomingRemindersFallIntoSectionsInDateOrder)
{
    storeUpcomingFixture();
    open();

    // Given / when: the fixture at Tuesday 10 March, 10:00. Then:
    const QStringList expected = {
        QStringLiteral("# Now"),
        QStringLiteral("Overdue"),
        QStringLiteral("Undated"),
        QStringLiteral("# Places"),
        QStringLiteral("Post office"),
        QStringLiteral("# Tomorrow"),
        QStringLiteral("Tomorrow 9:00"),
        QStringLiteral("Tomorrow 17:00"),
        QStringLiteral("# Friday"),
        QStringLiteral("Friday"),
        QStringLiteral("# ") + KTDateStrings::monthString(at(61 * kDay)),
        QStringLiteral("May 10"),
        QStringLiteral("May 20"),
    };
    EXPECT_EQ(rowTexts(), expected);
    // Headings are table rows as well: 5 headings and 8 reminders make 13.
    EXPECT_EQ(table().numberOfRows(), expected.size());
    // The heading at row 0 has a height of its own; later ones, here at rows 3 and 8, share
    // another.
    EXPECT_EQ(table().rectOfRow(0).height(), KTListViewController::kFirstHeadingHeight);
    EXPECT_EQ(table().rectOfRow(3).height(), KTListViewController::kHeadingHeight);
    EXPECT_EQ(table().rectOfRow(8).height(), KTListViewController::kHeadingHeight);
    EXPECT_TRUE(list->upcomingZeroState()->isHidden());
}

TEST_F(KTListViewControllerTest, CompletedRemindersFallIntoMonthsNewestFirst)
{
    // Two days back is 8 March. Eight days back is 2 March, so both share a month, while 20 days
    // back falls in February and 365 days back in March of the previous year.
    const KTDate march = at(-2 * kDay);
    store(ReminderBuilder().titled(QStringLiteral("March early")).completedAt(at(-8 * kDay)));
    store(ReminderBuilder().titled(QStringLiteral("March late")).completedAt(march));
    store(ReminderBuilder().titled(QStringLiteral("February")).completedAt(at(-20 * kDay)));
    store(ReminderBuilder().titled(QStringLiteral("Last March")).completedAt(at(-365 * kDay)));
    open(KTListTableTypeCompleted);

    const QStringList expected = {
        QStringLiteral("# ") + KTDateStrings::monthString(march),
        QStringLiteral("March late"),
        QStringLiteral("March early"),
        QStringLiteral("# ") + KTDateStrings::monthString(at(-20 * kDay)),
        QStringLiteral("February"),
        QStringLiteral("# ") + KTDateStrings::monthString(at(-365 * kDay)),
        QStringLiteral("Last March"),
    };
    EXPECT_EQ(rowTexts(), expected);
    // Both headings are for a March. If monthString() gave them the same text, the comparison
    // above would still pass with two headings that a user could not tell apart.
    EXPECT_NE(expected[0], expected[5]);

    // The completed table fills the view, opened on it and after a resize.
    for (const QSizeF size : {QSizeF(1000, 700), QSizeF(760, 700)}) {
        // A window that already has the wanted size is left alone, so that pass checks the layout
        // as opened rather than one produced by a resize.
        if (size != QSizeF(window.size())) {
            resizeWindow(size);
        }
        const platform::ui::ScrollView& completed = *list->completedScrollView();
        // Mapped to the window's origin, the table must start where the toolbar ends and take all
        // the remaining width.
        EXPECT_EQ(completed.mapTo(&window, QPoint()).x(), kToolbarWidth) << size.width();
        EXPECT_EQ(completed.width(), size.width() - kToolbarWidth) << size.width();
    }
    saveScreenshot(QStringLiteral("list-completed.png"));
}

TEST_F(KTListViewControllerTest, NoRemindersShowTheZeroState)
{
    open();
    EXPECT_EQ(table().numberOfRows(), 0);
    EXPECT_FALSE(list->upcomingZeroState()->isHidden());
    EXPECT_EQ(list->upcomingZeroState()->text(), QStringLiteral("Nothing here yet"));
}

TEST_F(KTListViewControllerTest, HeadingsAreNeverSelected)
{
    storeUpcomingFixture();
    open();

    // A plain click on a heading must leave the selection empty, not merely skip the heading in a
    // larger selection.
    clickRow(0);
    EXPECT_TRUE(table().selectedRowIndexes().empty());
    clickRow(1);
    // The range runs from row 1 to row 5, but rows 3 and 5 are headings, which leaves 1, 2 and 4.
    // The shift-click itself lands on a heading and still ends the range.
    clickRow(5, Qt::ShiftModifier);
    EXPECT_EQ(table().selectedRowIndexes(), (platform::ui::IndexSet{1, 2, 4}));
    QKeyEvent selectAll(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("a"));
    QApplication::sendEvent(&table(), &selectAll);
    // Checks what each selected row holds rather than its index. The count that follows is needed
    // as well, since an empty selection would pass this loop; 13 rows less 5 headings gives 8.
    for (int row : table().selectedRowIndexes()) {
        EXPECT_FALSE(std::holds_alternative<QString>(list->rows()[static_cast<std::size_t>(row)])) << row;
    }
    EXPECT_EQ(table().numberOfSelectedRows(), 8);
}

TEST_F(KTListViewControllerTest, TwoSelectedRowsShowTheCountAndTheActionsBar)
{
    storeUpcomingFixture();
    open();

    clickRow(1);
    settleList();
    EXPECT_EQ(list->controllerTitle()->text(), QStringLiteral("Reminders"));
    // With one row selected the bar is held 50 down, out of use. A second selected row brings the
    // constant to 0, and the list's bottom inset grows by the same 50, from 20 to 70, so the last
    // rows can scroll clear of the bar.
    EXPECT_EQ(list->actionsBar()->bottomConstraint()->constant(), 50);
    EXPECT_EQ(list->upcomingScrollView()->contentInsets().bottom(), 20);

    clickRow(2, Qt::ControlModifier);
    settleList();
    EXPECT_EQ(list->controllerTitle()->text(), QStringLiteral("2 Selected"));
    EXPECT_EQ(list->actionsBar()->bottomConstraint()->constant(), 0);
    // The constant alone does not prove where the bar ends up, so its laid-out bottom edge is
    // compared with the container's height.
    EXPECT_EQ(list->actionsBar()->frame().bottom(), list->container()->frame().height());
    EXPECT_EQ(list->upcomingScrollView()->contentInsets().bottom(), 70);
    saveScreenshot(QStringLiteral("list-selection.png"));
}

TEST_F(KTListViewControllerTest, ARegroupKeepsTheSelectionOnItsReminders)
{
    storeUpcomingFixture();
    open();
    // Rows 1 and 9 are Overdue and Friday, far enough apart that the selection spans two sections.
    selectRows({1, 9});
    ASSERT_EQ(list->controllerTitle()->text(), QStringLiteral("2 Selected"));

    // A sync brings a reminder that goes before them: the rows move, the selection with them.
    storeDue(QStringLiteral("Also overdue"), at(-2 * kHour));
    platform::NotificationCenter::defaultCenter().post(KTiCloudSyncFinishedNotification);
    settleList();
    QStringList selected;
    // Titles are compared instead of indexes because the new reminder, due two hours ago, takes
    // row 1 and pushes the selected ones to rows 2 and 10. A selection kept by index would now
    // name Also overdue and the Friday heading's row.
    for (int row : table().selectedRowIndexes()) {
        selected << rowTexts()[row];
    }
    EXPECT_EQ(selected, (QStringList{QStringLiteral("Overdue"), QStringLiteral("Friday")}));
    EXPECT_EQ(list->controllerTitle()->text(), QStringLiteral("2 Selected"));
}

TEST_F(KTListViewControllerTest, BulkCompleteAndBulkDeleteActOnTheSelection)
{
    storeUpcomingFixture();
    open();
    // Taken before the command runs, because completing the reminders regroups the list and these
    // indexes then mean other rows.
    const auto overdue = std::get<std::shared_ptr<KTReminderObject>>(list->rows()[1]);
    const auto friday = std::get<std::shared_ptr<KTReminderObject>>(list->rows()[9]);

    selectRows({1, 9});
    int updates = countPosts(KTListViewUpdatedNotification, [this] { list->onBulkComplete(); });
    settle();
    settleList();
    // Two reminders change, yet the list announces the update once for the whole batch.
    EXPECT_EQ(updates, 1);
    EXPECT_TRUE(stored(overdue->reminderID())->completed_date());
    EXPECT_TRUE(stored(friday->reminderID())->completed_date());
    EXPECT_FALSE(rowTexts().contains(QStringLiteral("Overdue")));
    // Friday was the only reminder under its heading, so the heading has to go with it.
    EXPECT_FALSE(rowTexts().contains(QStringLiteral("# Friday")));
    EXPECT_EQ(list->controllerTitle()->text(), QStringLiteral("Reminders"));

    // With Overdue gone, Undated moves up to row 1, the Places heading to row 2 and Post office to
    // row 3.
    const auto undated = std::get<std::shared_ptr<KTReminderObject>>(list->rows()[1]);
    const auto place = std::get<std::shared_ptr<KTReminderObject>>(list->rows()[3]);
    selectRows({1, 3});
    updates = countPosts(KTListViewUpdatedNotification, [this] { list->onBulkDelete(); });
    EXPECT_EQ(updates, 1);
    settle();
    settleList();
    EXPECT_EQ(stored(undated->reminderID()), nullptr);
    EXPECT_EQ(stored(place->reminderID()), nullptr);
    // Each deleted reminder was the last of its section, so both Now and Places disappear and
    // Tomorrow becomes the first heading.
    EXPECT_EQ(rowTexts().first(), QStringLiteral("# Tomorrow"));
    EXPECT_TRUE(table().selectedRowIndexes().empty());
}

TEST_F(KTListViewControllerTest, DropsReorderTheFirstSectionAndRankTheStack)
{
    // The returned vector stays in creation order, so stack[0] is Stack 1 wherever it is dragged.
    // The rank checks rely on this.
    const auto stack = storeStack();
    open();
    ASSERT_EQ(rowTexts().mid(0, 6),
              (QStringList{QStringLiteral("# Now"), QStringLiteral("Stack 1"), QStringLiteral("Stack 2"),
                           QStringLiteral("Stack 3"), QStringLiteral("Stack 4"), QStringLiteral("Stack 5")}));
    // The first section can be reordered down to row 5, its last reminder; row 6 is the next
    // heading.
    EXPECT_EQ(list->_lastValidIndex(), 5);

    // Row 4 above row 2: it lands at row 2, and the ranks follow the new order.
    int updates = countPosts(KTListViewUpdatedNotification, [this] { dragRow(4, 2); });
    settle();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(rowTexts().mid(1, 5),
              (QStringList{QStringLiteral("Stack 1"), QStringLiteral("Stack 4"), QStringLiteral("Stack 2"),
                           QStringLiteral("Stack 3"), QStringLiteral("Stack 5")}));
    // Ranks are rewritten from the top as 5, 4, 3, 2, 1. For the order 1, 4, 2, 3, 5 that gives
    // Stack 4 rank 4, Stack 2 rank 3 and Stack 3 rank 2.
    EXPECT_EQ(storedRank(stack[0]), 5);
    EXPECT_EQ(storedRank(stack[3]), 4);
    EXPECT_EQ(storedRank(stack[1]), 3);
    EXPECT_EQ(storedRank(stack[2]), 2);
    EXPECT_EQ(storedRank(stack[4]), 1);

    // Row 1 into the last gap of the section: it lands last, in the gap shown.
    updates = countPosts(KTListViewUpdatedNotification, [this] { dragRow(1, 6); });
    settle();
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(rowTexts().mid(1, 5),
              (QStringList{QStringLiteral("Stack 4"), QStringLiteral("Stack 2"), QStringLiteral("Stack 3"),
                           QStringLiteral("Stack 5"), QStringLiteral("Stack 1")}));
    EXPECT_EQ(storedRank(stack[0]), 1);
    EXPECT_EQ(table().numberOfRows(), 8);

    // The dated row cannot be dragged, nor dropped into.
    const QStringList before = rowTexts();
    // Row 7 is Later, the dated reminder. The first drag starts from it and the second aims at it;
    // neither may change the order or announce an update.
    updates = countPosts(KTListViewUpdatedNotification, [this] {
        dragRow(7, 2);
        dragRow(2, 7);
    });
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(rowTexts(), before);
}

TEST_F(KTListViewControllerTest, DropsFromElsewhereOrOfARegroupedRowAreRefused)
{
    storeStack();
    open();
    const QStringList before = rowTexts();

    // A drag from the completed table is foreign to the upcoming one.
    platform::ui::TableView& completed = *list->completedTableView();
    platform::ui::DraggingSession* foreign = completed.beginDraggingSession({1}, QPointF(10, 10));
    EXPECT_EQ(foreign, nullptr);

    // A drag whose row another reminder has taken by the drop.
    mouse(QEvent::MouseButtonPress, centreOf(3));
    // The press alone does not start a drag; moving 12 down with the button held does. The session
    // is asserted next, since without one the rest of the test would pass for nothing.
    mouse(QEvent::MouseMove, centreOf(3) + QPointF(0, 12));
    ASSERT_NE(table().draggingSession(), nullptr);
    // rows() is read-only to callers. Casting that away swaps two entries beneath the running
    // drag, so row 3 holds a different reminder at the drop while the row count stays the same.
    std::vector<KTListRow>& rows = const_cast<std::vector<KTListRow>&>(list->rows());
    std::swap(rows[3], rows[4]);
    // Just below the top edge of row 1, a position inside the reorderable section. The refusal
    // therefore comes from the changed row and not from a bad target.
    const QPointF gap = table().rectOfRow(1).topLeft() + QPointF(20, 3);
    mouse(QEvent::MouseMove, gap);
    const int updates = countPosts(KTListViewUpdatedNotification, [&] { mouse(QEvent::MouseButtonRelease, gap); });
    EXPECT_EQ(updates, 0);
    // Undoes the test's own swap, so any remaining difference in the order would come from the
    // drop.
    std::swap(rows[3], rows[4]);
    EXPECT_EQ(rowTexts(), before);
}

TEST_F(KTListViewControllerTest, SearchIgnoresCaseAndDiacriticsAndSurvivesASync)
{
    storeUndated(QStringLiteral("Café"));
    storeUndated(QStringLiteral("Buy milk"));
    storeUndated(QStringLiteral("Milk bottles"));
    storeDue(QStringLiteral("Water plants"), at(2 * kDay));
    open();

    list->onLeftButtonPress();
    settleList();
    EXPECT_FALSE(list->searchBar()->isHidden());
    EXPECT_EQ(list->searchBar()->alpha(), 1);
    EXPECT_TRUE(list->leftButton()->isHidden());

    struct Case {
        const char* text;
        QStringList rows;
    };
    // The first two cases find the accented title from unaccented and from upper-case text. In
    // each case only headings with a match remain, so a search for plants drops Now altogether.
    const std::vector<Case> cases = {
        {"cafe", {QStringLiteral("# Now"), QStringLiteral("Café")}},
        {"CAFÉ", {QStringLiteral("# Now"), QStringLiteral("Café")}},
        {"MILK", {QStringLiteral("# Now"), QStringLiteral("Buy milk"), QStringLiteral("Milk bottles")}},
        {"plants", {QStringLiteral("# Thursday"), QStringLiteral("Water plants")}},
    };
    for (const Case& c : cases) {
        // Each text replaces the previous one without a cancel between them, so results must be
        // drawn from all reminders and not from the rows left by the last search. The accented
        // literal is decoded as UTF-8.
        list->searchBar()->searchField()->setText(QString::fromUtf8(c.text));
        settleList();
        EXPECT_EQ(rowTexts(), c.rows) << c.text;
    }

    list->searchBar()->searchField()->setText(QStringLiteral("zzz"));
    settleList();
    // A search without matches uses the same zero state as an empty list, and leaves no headings
    // behind.
    EXPECT_EQ(table().numberOfRows(), 0);
    EXPECT_FALSE(list->upcomingZeroState()->isHidden());
    saveScreenshot(QStringLiteral("list-search-none.png"));

    list->searchBar()->searchField()->setText(QStringLiteral("milk"));
    settleList();
    // Arrives while the search is active. The regroup after the sync must apply the search again:
    // Oat milk appears, and Café and Water plants stay out.
    storeUndated(QStringLiteral("Oat milk"));
    platform::NotificationCenter::defaultCenter().post(KTiCloudSyncFinishedNotification);
    settleList();
    EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("# Now"), QStringLiteral("Buy milk"),
                                       QStringLiteral("Milk bottles"), QStringLiteral("Oat milk")}));
    saveScreenshot(QStringLiteral("list-search.png"));

    tests::click(*list->searchBar()->cancelButton());
    settleList();
    // Cancelling brings back everything, including the reminder added during the search: Now with
    // four reminders and Thursday with one, 7 rows in all.
    EXPECT_EQ(table().numberOfRows(), 7);
    EXPECT_TRUE(list->searchBar()->isHidden());
    EXPECT_FALSE(list->leftButton()->isHidden());
    EXPECT_EQ(list->leftButton()->alpha(), 1);
    EXPECT_FALSE(list->activeSearchString());
}

TEST_F(KTListViewControllerTest, TheRowMenuOffersWhatFitsTheReminder)
{
    // An empty string in items stands for a separator, so the expected lists fix the grouping of
    // the menu as well as its texts.
    struct Case {
        const char* name;
        ReminderBuilder builder;
        bool share;
        QStringList items;
    };
    const std::vector<Case> cases = {
        {"open",
         ReminderBuilder().titled(QStringLiteral("Open")),
         false,
         {QStringLiteral("Complete"), QString(), QStringLiteral("Share…"), QString(), QStringLiteral("Copy"),
          QStringLiteral("Delete")}},
        {"completed",
         ReminderBuilder().titled(QStringLiteral("Done")).completedAt(at(-kHour)),
         false,
         {QStringLiteral("Undo Complete"), QString(), QStringLiteral("Share…"), QString(), QStringLiteral("Copy"),
          QStringLiteral("Delete")}},
        {"shared",
         ReminderBuilder().titled(QStringLiteral("Shared")),
         true,
         {QStringLiteral("Complete"), QString(), QStringLiteral("Sharing"), QString(), QStringLiteral("Copy"),
          QStringLiteral("Delete")}},
    };
    for (const Case& c : cases) {
        auto reminder = c.builder.build();
        // A share URL on the reminder is what turns the "Share…" item into "Sharing".
        if (c.share) {
            reminder->setShareURL(QStringLiteral("https://share.example/abc"));
        }
        KTOptionsMenu menu(reminder, nullptr);
        QStringList items;
        for (QAction* action : menu.actions()) {
            items << (action->isSeparator() ? QString() : action->text());
        }
        EXPECT_EQ(items, c.items) << c.name;
    }
}

TEST_F(KTListViewControllerTest, RowMenuCommandsReachTheirReminderAcrossARegroup)
{
    storeUpcomingFixture();
    open();
    // Held across the regroup on purpose, to play the part of a menu opened before the rows were
    // rebuilt.
    const auto friday = std::get<std::shared_ptr<KTReminderObject>>(list->rows()[9]);

    // Copy puts the reminder's text on the clipboard.
    list->shouldCopyWithReminder(friday, nullptr);
    EXPECT_EQ(platform::ui::Pasteboard::generalPasteboard().stringForType(platform::ui::Pasteboard::stringType),
              KTReminderHelper::reminderAsString(friday));

    // A regroup hands the list new records; the command still completes the reminder.
    platform::NotificationCenter::defaultCenter().post(KTDatabaseDeDupedNotification);
    settleList();
    // Proves that the row now holds another object for the same place in the list. Without this
    // the test could pass with a command that matches reminders by pointer.
    ASSERT_NE(std::get<std::shared_ptr<KTReminderObject>>(list->rows()[9]), friday);
    list->shouldCompleteWithReminder(friday, nullptr);
    settle();
    settleList();
    EXPECT_TRUE(stored(friday->reminderID())->completed_date());
    EXPECT_FALSE(rowTexts().contains(QStringLiteral("Friday")));
    EXPECT_FALSE(rowTexts().contains(QStringLiteral("# Friday")));
}

TEST_F(KTListViewControllerTest, DoubleClickAsksForTheEditorWithACopy)
{
    storeUpcomingFixture();
    open();
    // Collects every request, so a second or unwanted one shows up in the count.
    std::vector<std::shared_ptr<KTReminderObject>> requested;
    const platform::Registration observer = platform::NotificationCenter::defaultCenter().addObserver(
        KTEditControllerRequestedNotification, [&requested](const platform::Notification& notification) {
            requested.push_back(*notification.objectAs<std::shared_ptr<KTReminderObject>>());
        });

    // Sends the full sequence of a double click in Qt: press, release, double click, release. Row
    // 0 is a heading and must ask for nothing; row 1 is Overdue and must ask once, hence the
    // single request.
    for (int row : {0, 1}) {
        mouse(QEvent::MouseButtonPress, centreOf(row));
        mouse(QEvent::MouseButtonRelease, centreOf(row));
        mouse(QEvent::MouseButtonDblClick, centreOf(row));
        mouse(QEvent::MouseButtonRelease, centreOf(row));
    }
    ASSERT_EQ(requested.size(), 1U);
    const auto shown = std::get<std::shared_ptr<KTReminderObject>>(list->rows()[1]);
    // A different object with the same ID: changes made to it in the editor do not touch the
    // reminder the list is showing, yet it can still be matched to the stored one.
    EXPECT_NE(requested[0], shown);
    EXPECT_EQ(requested[0]->reminderID(), shown->reminderID());
}

TEST_F(KTListViewControllerTest, ContentWidthsAndInsetsFollowTheWindow)
{
    storeUpcomingFixture();
    struct Case {
        QSizeF window;
        double content;
        double sideInset;
        double rowX;
        double rowWidth;
        double headingX;
        double headingWidth;
        const char* screenshot;
    };
    // 1000: L = 800; 600: L = 520.
    const std::vector<Case> cases = {
        {{1000, 700}, 688, 60, 56, 688, 72, 656, "list-1000.png"},
        {{600, 560}, 448, 0, 36, 448, 47, 427, "list-600.png"},
    };
    // Opened once and then resized for each case, so the narrow layout must follow from the wide
    // one without reopening the list.
    open();
    for (const Case& c : cases) {
        resizeWindow(c.window);
        EXPECT_EQ(KTHelpers::widthForListContainer(), std::min(c.window.width() - 80, 800.0));
        EXPECT_EQ(list->segmentControl()->frame().width(), c.content);
        EXPECT_EQ(list->upcomingScrollView()->contentInsets().left(), c.sideInset);
        EXPECT_EQ(list->upcomingScrollView()->contentInsets().right(), c.sideInset);
        // The search button stays inside the toolbar, which clips it.
        EXPECT_GT(list->leftButton()->frame().x(), -0.5) << c.window.width();
        // Row 0 is a heading and row 1 a reminder, and each has its own cell type. A null from
        // either cast stops the test before the cell is used.
        auto* heading = dynamic_cast<KTTableHeaderCell*>(table().viewAtColumn(0, 0, false));
        auto* cell = dynamic_cast<KTTableViewCell*>(table().viewAtColumn(0, 1, false));
        ASSERT_NE(heading, nullptr);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->frame().x(), c.rowX);
        EXPECT_EQ(cell->frame().width(), c.rowWidth);
        // The frame and the widget's own geometry must agree, so a frame that was computed but not
        // applied to the widget is caught.
        EXPECT_EQ(cell->geometry().width(), c.rowWidth);
        EXPECT_EQ(heading->frame().x(), c.headingX);
        EXPECT_EQ(heading->frame().width(), c.headingWidth);
        // The title wraps inside the row, clear of the accent well and the picture.
        EXPECT_EQ(cell->cellTitle()->frame().x(), 44);
        // Keeps at least 60 free on the right, so the title ends by 628 in the wide row and by 388
        // in the narrow one.
        EXPECT_LE(cell->cellTitle()->frame().right(), c.rowWidth - 60);
        EXPECT_GT(cell->cellTitle()->frame().height(), 0);
        saveScreenshot(QString::fromLatin1(c.screenshot));
    }
}

} // namespace
