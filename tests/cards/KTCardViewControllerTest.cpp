/*
 * Checks what the card screen shows for a given store, window size and clock: the cards and their
 * layout, the toolbar with its count badge, the empty stack and the calendar panel. The tests fill
 * the store, open the screen and then act through fetchData(), notifications, resizing or the
 * clock. Layout tests run one open screen through a table of window sizes. Reload tests compare
 * the screen's list with the cards and the store, which may differ until a render or a background
 * fetch is done.
 */
#include "cards/KTCardViewController.h"

#include "toolkit/KTCardImageView.h"
#include "cards/KTZeroStateView.h"
#include "platform/ui/image/Image.h"
#include "toolkit/KTImageView.h"
#include "toolkit/KTItemCountTextField.h"
#include "toolkit/KTTextField.h"
#include "tests/cards/support/CardScreenFixture.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include <tuple>

namespace {

using platform::ui::View;

// Nothing is stored or opened up front, because some tests need an empty store or must start
// observing before the screen loads.
class KTCardViewControllerTest : public tests::CardScreenFixture {
protected:
    void storeThree()
    {
        store(QStringLiteral("Check mail"));
        store(QStringLiteral("Call the plumber"));
        store(QStringLiteral("Water the plants"));
    }

    // Measures from the middle of the stack view, so the result is the layout's own offset
    // whatever the window size. A positive y lies below the middle.
    QPointF centerOffset(unsigned index) { return card(index).frame().center() - stack().bounds().center(); }

    // Observes the count notification for the test's length.
    void recordCountNotifications()
    {
        // Call this before open() to catch the notification of the first load too. A notification
        // without a title is recorded as a marker text, so it fails a comparison instead of being
        // read through a null pointer.
        _countObservation = platform::NotificationCenter::defaultCenter().addObserver(
            KTReminderCountDidUpdateNotification, [this](const platform::Notification& notification) {
                const QString* title = notification.objectAs<QString>();
                postedTitles << (title ? *title : QStringLiteral("<none>"));
            });
    }

    QStringList postedTitles;

private:
    // Declared after postedTitles and so destroyed before it: the observer is gone before the list
    // it appends to.
    platform::Registration _countObservation;
};

TEST_F(KTCardViewControllerTest, ThreeDueRemindersShowThreeCardsSteppedBackByTheWindowLayout)
{
    struct Case {
        QSizeF window;
        KTWindowLayoutMode mode;
        QSizeF card;
        std::vector<double> widths;
        std::vector<double> verticalOffsets;
        double horizontalOffset;
        const char* shot;
    };
    // Each card behind is narrower than the one before and sits lower. In the small layout the
    // widths fall by 12 (301, 289, 277) and the offsets grow by 10; in the extra large one the
    // steps are 18 and 7. The height is the same for all three cards, so only the height of the
    // card size is read below.
    const std::vector<Case> cases = {
        {{400, 478}, KTWindowLayoutModeSmall, {301, 383}, {301, 289, 277}, {13, 23, 33}, 0, "stack-mode0.png"},
        {{430, 518}, KTWindowLayoutModeMedium, {329, 415}, {329, 317, 305}, {13, 23, 33}, 0, nullptr},
        {{950, 578}, KTWindowLayoutModeLarge, {400, 463}, {400, 388, 376}, {13, 23, 33}, -173, nullptr},
        {{1300, 778}, KTWindowLayoutModeExtraLarge, {461, 623}, {461, 443, 425}, {13, 20, 27}, -196, "stack-mode3.png"},
    };
    storeThree();
    // The screen opens once, with the first size, and every later row resizes it. A row therefore
    // also shows that nothing is left over from the layout before.
    open(cases.front().window, cases.front().mode);
    // From 900 points wide, the cards leave the calendar panel its room.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << " wide, mode " << c.mode);
        resizeWindow(c.window, c.mode);
        // The stack is narrower than the window by kBand. The offsets below are measured inside
        // the stack, so a wrong size here ends the test before they can mislead.
        ASSERT_EQ(stack().frame().size(), QSizeF(c.window.width() - kBand, c.window.height()));
        const QStringList titles = {"Check mail", "Call the plumber", "Water the plants"};
        for (unsigned i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            KTStackViewItem& shown = card(i);
            EXPECT_TRUE(shown.isVisible());
            ASSERT_TRUE(shown.reminder());
            EXPECT_EQ(shown.reminder()->title(), titles[int(i)]);
            // The alphas are 1, 0.6 and 0.2 from front to back.
            EXPECT_DOUBLE_EQ(shown.alpha(), 1 - 0.4 * i);
            EXPECT_EQ(shown.frame().size(), QSizeF(c.widths[i], c.card.height()));
            EXPECT_EQ(centerOffset(i), QPointF(c.horizontalOffset, c.verticalOffsets[i]));
            EXPECT_EQ(shown.isEnabled(), i == 0) << "only the top card takes clicks";
        }
        // The stack has five card views. With three reminders the last two have nothing to show
        // and must be hidden.
        for (unsigned i = 3; i < 5; ++i) {
            EXPECT_TRUE(card(i).isHidden()) << i;
        }
        EXPECT_TRUE(screen->zeroState()->isHidden());
        if (c.shot) {
            saveScreenshot(QString::fromLatin1(c.shot));
        }
    }
}

TEST_F(KTCardViewControllerTest, ATopCardAboutMailShowsTheMailPicture)
{
    storeThree();
    open();
    KTCardImageView& banner = *card(0).banner();
    EXPECT_EQ(banner.topic(), 1u);
    const QSizeF side = banner.frame().size();
    // An empty banner would make both pictures empty, and the comparison below would then prove
    // nothing. The check that the expected picture is not null guards against the same thing.
    ASSERT_FALSE(side.isEmpty());
    // The expected picture is scaled and rendered at the banner's own size, so the two can be
    // compared pixel by pixel.
    const QImage expected =
        platform::ui::Image::named(QStringLiteral("mailImage.jpg")).scaledToSize(side).rendered(side);
    EXPECT_FALSE(expected.isNull());
    EXPECT_EQ(banner.image().rendered(side), expected);
}

TEST_F(KTCardViewControllerTest, AnEmptyStoreShowsTheEmptyStackAndAnnouncesTheCount)
{
    // Observing starts before the screen opens, because the count for an empty store is announced
    // during the first load.
    recordCountNotifications();
    open();
    EXPECT_TRUE(screen->reminders().empty());
    EXPECT_FALSE(screen->zeroState()->isHidden());
    EXPECT_FALSE(screen->toolbarBorder()->isHidden());
    EXPECT_EQ(screen->itemCount()->alpha(), 0);
    EXPECT_EQ(screen->logoView()->centerXConstraint()->constant(), 0) << "the logo stands centred alone";
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_TRUE(card(i).isHidden()) << i;
    }
    ASSERT_FALSE(postedTitles.isEmpty());
    // The last title is the one that counts, since loading may announce more than one. Window
    // title and badge word a count of zero differently, so the two texts must not be merged into
    // one.
    EXPECT_EQ(postedTitles.back(), "0 reminders") << "the window title reads plural for none";
    EXPECT_EQ(screen->itemCount()->accessibleName(), "0 reminder") << "the badge reads singular for none";
    EXPECT_EQ(screen->topCardReminder(), nullptr);

    tests::runFor(std::chrono::milliseconds(300));
    finishAnimations();
    EXPECT_EQ(screen->zeroState()->illustration()->presentationAlpha(), 1) << "the empty-stack view faded in";
    saveScreenshot(QStringLiteral("empty-stack-mode0.png"));

    resizeWindow({1300, 778}, KTWindowLayoutModeExtraLarge);
    EXPECT_EQ(screen->zeroState()->centerXConstraint()->constant(), -178) << "left of the calendar panel";
    saveScreenshot(QStringLiteral("empty-stack-mode3.png"));
}

TEST_F(KTCardViewControllerTest, TheCountTextsAndTheBadgeFollowTheNumberOfCards)
{
    struct Case {
        int reminders;
        const char* windowTitle;
        const char* accessibilityLabel;
    };
    // The rows build on each other: the loop stores only what is missing, so it adds 1, 1, 10 and
    // then 13 reminders. The counts must therefore go up from row to row.
    const std::vector<Case> cases = {
        {1, "1 reminder", "1 reminder"},
        {2, "2 reminders", "2 reminders"},
        {12, "12 reminders", "12 reminders"},
        // More than a reload loads at once: the count is of all of them.
        {25, "25 reminders", "25 reminders"},
    };
    recordCountNotifications();
    open();
    int stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reminders);
        while (stored < c.reminders) {
            store(QStringLiteral("Reminder %1").arg(++stored));
        }
        screen->fetchData();
        finishAnimations();
        EXPECT_EQ(postedTitles.back(), c.windowTitle);
        EXPECT_EQ(screen->windowTitle(), c.windowTitle);
        EXPECT_EQ(screen->itemCount()->accessibleName(), c.accessibilityLabel);

        KTItemCountTextField& badge = *screen->itemCount();
        EXPECT_EQ(badge.text(), QString::number(c.reminders));
        // Measured without a width limit, so the text stays on one line, and with the badge's own
        // font, so the expected widths hold for whatever font the machine has.
        const double textWidth =
            KTHelpers::_rectForText(badge.text(), badge.font(), std::numeric_limits<double>::infinity(), std::nullopt)
                .width();
        // The text gets 12 points of room: 14 points of text make a badge of 26, while 6 points
        // would make 18 and are raised to 20.
        EXPECT_EQ(badge.frame().width(), std::max(20.0, textWidth + 12)) << "at least 20 points wide";
        // The logo moves left by half of the text, its 12 points of room and the 4 point gap, so
        // 14 points of text give -15. The text's own width counts here, even where the badge is
        // held at 20 points.
        EXPECT_DOUBLE_EQ(screen->logoView()->centerXConstraint()->constant(), -(textWidth + 16) / 2);
        EXPECT_EQ(badge.alpha(), 1);
        EXPECT_DOUBLE_EQ(badge.frame().left(), screen->logoView()->frame().right() + 4);
        EXPECT_TRUE(screen->zeroState()->isHidden());
        EXPECT_TRUE(screen->toolbarBorder()->isHidden());
    }
    // A one-digit count is narrower than 8 points: the badge keeps its least width.
    EXPECT_LT(QFontMetricsF(screen->itemCount()->font()).horizontalAdvance(QStringLiteral("1")), 8);
}

TEST_F(KTCardViewControllerTest, TheToolbarSpansTheTopAndCentresTheLogoWithItsBadge)
{
    storeThree();
    open();
    KTView& toolbar = *screen->toolbar();
    EXPECT_EQ(toolbar.frame().top(), 0);
    EXPECT_EQ(toolbar.frame().height(), 90);
    EXPECT_EQ(screen->logoView()->frame().size(), QSizeF(38, 13));
    EXPECT_EQ(screen->toolbarBorder()->frame().width(), toolbar.frame().width());
    // The toolbar is 90 points high, so its middle is at 45, and the logo keeps that place while
    // the status line is hidden.
    EXPECT_EQ(screen->logoView()->frame().center().y(), 45) << "in the middle of the toolbar while no sync shows";
    EXPECT_TRUE(screen->controllerTitle()->isHidden());
    EXPECT_TRUE(screen->leftButton()->isHidden());
    EXPECT_TRUE(screen->rightButton()->isHidden());
}

TEST_F(KTCardViewControllerTest, TheCalendarPanelStandsRightOfTheStackInWideWindowsAndTheEmptyStackLeftOfIt)
{
    struct Case {
        QSizeF window;
        KTWindowLayoutMode mode;
        bool shown;
        double panelWidth;
        double panelHeight;
        double panelX;
        double emptyX;
    };
    // The rows at 899 and 900 points pin the width at which the panel appears. While it is hidden,
    // both horizontal offsets are 0 but its size is still set. A wider window does not always mean
    // a wider panel: it is 342 points at 1300 and 291 at 1400.
    const std::vector<Case> cases = {
        {{430, 540}, KTWindowLayoutModeMedium, false, 220, 444, 0, 0},
        {{899, 600}, KTWindowLayoutModeLarge, false, 287, 498, 0, 0},
        {{900, 600}, KTWindowLayoutModeLarge, true, 287, 498, 217, -151},
        {{950, 600}, KTWindowLayoutModeLarge, true, 305, 498, 217, -160},
        {{1300, 800}, KTWindowLayoutModeExtraLarge, true, 342, 678, 254, -178},
        {{1400, 800}, KTWindowLayoutModeExtraLarge, true, 291, 678, 254, -153},
        {{1600, 1000}, KTWindowLayoutModeExtraLarge, true, 335, 858, 307, -177},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width() << " x " << c.window.height());
        resizeWindow(c.window, c.mode);
        KTZeroStateView& empty = *screen->zeroState();
        EXPECT_EQ(empty.centerXConstraint()->constant(), c.emptyX);
        // The constraint's constant and the real distance between the centres are both checked, so
        // a constant that the layout did not apply would be noticed.
        EXPECT_EQ(empty.frame().center().x() - stack().frame().center().x(), c.emptyX);
        EXPECT_EQ(empty.frame().center().y() - stack().frame().center().y(), 45);
        EXPECT_EQ(empty.frame().size(), QSizeF(300, 400));

        KTView& panel = *screen->calendarController()->view();
        // The size and offset constraints are checked in every row, hidden or not. Where the panel
        // really stands is checked only when it is shown.
        ASSERT_EQ(panel.isHidden(), !c.shown);
        EXPECT_EQ(stack().isCalendarPanelShown(), c.shown);
        EXPECT_EQ(panel.widthConstraint()->constant(), c.panelWidth);
        EXPECT_EQ(panel.heightConstraint()->constant(), c.panelHeight);
        EXPECT_EQ(panel.centerXConstraint()->constant(), c.panelX);
        if (!c.shown) {
            continue;
        }
        // The panel's frame is relative to the stack, so it is moved by the stack's corner to
        // compare it with the whole view. In a view 950 points wide, an offset of 217 puts the
        // panel's centre at 692.
        const QRectF placed = panel.frame().translated(stack().frame().topLeft());
        const QRectF view = screen->view()->frame();
        EXPECT_NEAR(placed.width(), c.panelWidth, 0.01);
        EXPECT_NEAR(placed.height(), c.panelHeight, 0.01);
        EXPECT_NEAR(placed.center().x() - view.width() / 2, c.panelX, 0.01);
        EXPECT_NEAR(placed.bottom(), view.height(), 0.01);
        const double listHeight = screen->calendarController()->scrollView()->frame().height();
        // The list gets what the calendar and a 15 point gap leave of the panel, rounded up: with
        // a panel of 498 and a calendar of 250.5 points, 232.5 becomes 233.
        EXPECT_EQ(listHeight,
                  std::ceil(c.panelHeight - screen->calendarController()->calendarView()->frame().height() - 15));
        // The panel stands beside the cards, never over them, and above them in z order.
        EXPECT_LE(card(0).frame().right(), panel.frame().left());
        EXPECT_GT(panel.zPosition(), card(0).zPosition());
    }
}

TEST_F(KTCardViewControllerTest, ThePanelListsTheRemindersStillAheadTodayBesideTheCards)
{
    storeThree();
    // Three hours ahead, this reminder is not due, so it belongs in the panel's list for today and
    // not among the cards.
    const KTDate later = at(3 * kHour);
    manager->saveReminder(
        tests::ReminderBuilder().titled(QStringLiteral("Dentist")).startingAt(later).dueAt(later).firingAt(later).build(),
        false);
    settle();
    for (const auto& [size, mode, shot] :
         {std::tuple{QSizeF(950, 600), KTWindowLayoutModeLarge, "panel-mode2.png"},
          std::tuple{QSizeF(1300, 800), KTWindowLayoutModeExtraLarge, "panel-mode3.png"}}) {
        SCOPED_TRACE(shot);
        // Only the first round finds no screen and opens one. The second resizes the same screen,
        // so the list has to survive the change of layout.
        if (!screen) {
            open(size, mode);
        }
        resizeWindow(size, mode);
        KTCalendarViewController& panel = *screen->calendarController();
        ASSERT_FALSE(panel.view()->isHidden());
        ASSERT_EQ(panel.remindersForCurrentDay().size(), 1u);
        EXPECT_EQ(panel.remindersForCurrentDay().front()->title(), QStringLiteral("Dentist"));
        EXPECT_EQ(listTitles().size(), 3) << "the reminder still ahead is not a card yet";
        saveScreenshot(QString::fromLatin1(shot));
    }
}

TEST_F(KTCardViewControllerTest, ARequestedReminderComesOnTopWithTheNextFetchOnly)
{
    store(QStringLiteral("First"));
    store(QStringLiteral("Second"));
    const auto third = store(QStringLiteral("Third"));
    store(QStringLiteral("Fourth"));
    open();
    ASSERT_EQ(listTitles(), QStringList({"First", "Second", "Third", "Fourth"}));

    // The request is only remembered here. The next fetch uses it up, so the fetch after that
    // gives the stored order again. Moving "Third" to the top leaves the others in their order.
    screen->showReminderWithID(*third->reminderID());
    EXPECT_EQ(topTitle(), "First") << "nothing happens until the next reload";
    screen->fetchData();
    finishAnimations();
    EXPECT_EQ(listTitles(), QStringList({"Third", "First", "Second", "Fourth"}));
    EXPECT_EQ(card(0).reminder()->title(), "Third");

    screen->fetchData();
    EXPECT_EQ(listTitles(), QStringList({"First", "Second", "Third", "Fourth"})) << "the request was used up";

    // An ID that matches no reminder must leave the order alone.
    screen->showReminderWithID(QStringLiteral("not-stored"));
    screen->fetchData();
    EXPECT_EQ(listTitles(), QStringList({"First", "Second", "Third", "Fourth"}));
}

TEST_F(KTCardViewControllerTest, TheEndOfASyncPassMovesARequestedReminderToTheTopWithoutRendering)
{
    store(QStringLiteral("First"));
    const auto second = store(QStringLiteral("Second"));
    open();
    screen->showReminderWithID(*second->reminderID());
    // The list changes as soon as the notification is posted, while the card views keep what they
    // showed. Until the next render the list and the cards disagree on which reminder is on top.
    platform::NotificationCenter::defaultCenter().post(KTiCloudSyncFinishedNotification);
    EXPECT_EQ(listTitles(), QStringList({"Second", "First"}));
    EXPECT_EQ(card(0).reminder()->title(), "First") << "the cards wait for the next render";
}

TEST_F(KTCardViewControllerTest, TheStackReloadsFiveMinutesAfterTheLastFetchAndEveryFetchRestartsTheTimer)
{
    // Reminders that fall due while the clock moves appear only when the stack reloads.
    int rank = 50;
    // Stores a reminder that falls due the given number of seconds after the clock's present time.
    // Each one gets a lower rank than the one before, starting at 49.
    const auto storeDueIn = [this, &rank](const QString& title, std::int64_t seconds) {
        const KTDate due(platform::Clock::now() + seconds * 1000);
        const auto reminder = tests::ReminderBuilder().titled(title).startingAt(due).dueAt(due).firingAt(due).build();
        reminder->setRank(--rank);
        // No user notification falls due meanwhile to update it, which would reload the stack as well.
        reminder->setShouldSuppressNotifications(true);
        manager->saveReminder(reminder, false);
        settle();
    };
    store(QStringLiteral("First"));
    storeDueIn(QStringLiteral("Soon"), 200);
    open();
    EXPECT_TRUE(screen->isUpdateTimerValid());
    // Opening the screen may ask for syncs of its own, so later counts are compared with this one
    // and not with zero.
    const int syncsAtStart = sync->syncRequests();
    ASSERT_EQ(listTitles(), QStringList({"First"}));

    // Counted from open(), this is second 240. "Soon" fell due at 200 and appears with the fetch,
    // which also restarts the timer: it now fires at 540. "Later", stored next, falls due at 440.
    clock.clock().advance(240 * 1000);
    screen->fetchData();
    EXPECT_EQ(sync->syncRequests(), syncsAtStart + 1);
    ASSERT_EQ(listTitles(), QStringList({"First", "Soon"}));
    storeDueIn(QStringLiteral("Later"), 200);

    clock.clock().advance(100 * 1000);
    // A reload of its own (a notification, an undo) leaves the timer as it was.
    platform::NotificationCenter::defaultCenter().post(KTListViewUpdatedNotification);
    // Now it is second 539. "Later" has been due for 99 seconds, so only the timer still keeps it
    // off the stack. The short wait in real time lets the event loop run a timer that fires too
    // early.
    clock.clock().advance(199 * 1000);
    tests::runFor(std::chrono::milliseconds(1100));
    EXPECT_EQ(listTitles(), QStringList({"First", "Soon"})) << "299 seconds after the last fetch, nothing yet";

    // One more second reaches 540, five minutes after the fetch at 240. The reload in between at
    // second 340 did not move that moment.
    clock.clock().advance(1000);
    EXPECT_TRUE(tests::runUntil([this] { return listTitles().size() == 3; }, std::chrono::seconds(3)));
    EXPECT_EQ(sync->syncRequests(), syncsAtStart + 2) << "the timer's reload is a full fetch";
    EXPECT_TRUE(screen->isUpdateTimerValid()) << "and it repeats";

    screen->invalidateUpdateTimer();
    EXPECT_FALSE(screen->isUpdateTimerValid());
    const int syncsBeforeStop = sync->syncRequests();
    // "Last" falls due 120 seconds from here and the clock then moves 301, past both its due time
    // and the next firing. A timer still running would add a fourth card and another sync.
    storeDueIn(QStringLiteral("Last"), 120);
    clock.clock().advance(301 * 1000);
    tests::runFor(std::chrono::milliseconds(1100));
    EXPECT_EQ(listTitles().size(), 3) << "a stopped timer reloads nothing";
    EXPECT_EQ(sync->syncRequests(), syncsBeforeStop);
}

// A reload takes the first cards at once and the rest from the store in the
// background; what needs every card (a reminder asked for on top, the order a
// skip stores) still gets all of them.
TEST_F(KTCardViewControllerTest, ALongStackShowsItsFirstCardsAtOnceAndGetsTheRestInTheBackground)
{
    // More reminders than a reload takes at once; with fewer, the background part would have
    // nothing to do.
    constexpr int kStored = 25;
    QStringList stored;
    std::shared_ptr<KTReminderObject> last;
    for (int i = 1; i <= kStored; ++i) {
        // Two digits with a leading zero, so 1 becomes "Card 01" and the titles sort in the order
        // they are stored.
        stored << QStringLiteral("Card %1").arg(i, 2, 10, QLatin1Char('0'));
        last = store(stored.back());
    }
    open();
    EXPECT_LT(screen->reminders().size(), std::size_t{kStored});
    // Compares only as many titles as have arrived, so the size of the first batch can change
    // without breaking the test. reminderCount() already covers all 25, while reminders() holds
    // only those loaded.
    EXPECT_EQ(listTitles(), stored.mid(0, listTitles().size())) << "the first cards, in the stack's order";
    EXPECT_EQ(screen->reminderCount(), std::size_t{kStored});
    EXPECT_EQ(card(0).reminder()->title(), "Card 01");
    EXPECT_TRUE(tests::runUntil([this] { return screen->reminders().size() == std::size_t{kStored}; }));
    EXPECT_EQ(listTitles(), stored);

    // The last reminder is outside the first batch, so the fetch can't put it on top straight
    // away. The request has to be kept until the background part brings the card.
    screen->showReminderWithID(*last->reminderID());
    screen->fetchData();
    EXPECT_TRUE(tests::runUntil([this] { return topTitle() == "Card 25"; }))
        << "a requested reminder among the cards still to come goes on top once they arrive";

    screen->fetchData();
    // The skip has to happen while cards are still missing. If all of them were loaded already,
    // the rest of the test would not cover that case, so it stops here.
    ASSERT_LT(screen->reminders().size(), std::size_t{kStored});
    screen->shouldSkipTopCard();
    settleStack();
    // The expected order is "Card 02" to "Card 25" and then "Card 01". Comparing it with the store
    // as well shows that cards not yet loaded at the skip kept their places.
    QStringList skipped = stored.mid(1);
    skipped << stored.front();
    EXPECT_EQ(listTitles(), skipped);
    EXPECT_EQ(storedActiveTitles(), skipped) << "the skip stored the order of every card";
}

TEST_F(KTCardViewControllerTest, StoreNotificationsReloadTheStackAndAnAddedReminderIsFetchedOffTheMainThread)
{
    store(QStringLiteral("First"));
    open();
    store(QStringLiteral("Second"));
    // The added reminder arrives through a background fetch, so the list is polled instead of read
    // at once. The second card is waited for separately, because the list can change before the
    // cards are rendered.
    EXPECT_TRUE(tests::runUntil([this] {
        return listTitles() == QStringList({"First", "Second"});
    })) << "an added due reminder reloads the stack";
    EXPECT_TRUE(tests::runUntil([this] { return card(1).isVisible(); }));

    // A future or completed reminder does not belong on the stack.
    const auto later = tests::ReminderBuilder()
                           .titled(QStringLiteral("Later"))
                           .startingAt(at(kDay))
                           .firingAt(at(kDay))
                           .dueAt(at(kDay))
                           .build();
    manager->saveReminder(later, false);
    settle();
    // A change that must not happen can't be waited for, so the test gives an unwanted reload some
    // time to show up before it reads the list.
    tests::runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(listTitles(), QStringList({"First", "Second"}));

    // The reminder is fetched from the manager by its ID and saved back through it, so the new
    // title reaches the stack by way of the store's notification and without a call to
    // fetchData().
    const auto first = manager->fetchReminderWithReminderID(screen->reminders().front()->reminderID());
    first->setTitle(QStringLiteral("First, renamed"));
    manager->updateReminder(first, true, false);
    settle();
    EXPECT_EQ(topTitle(), "First, renamed");

    manager->deleteReminder(first, false);
    settle();
    EXPECT_EQ(listTitles(), QStringList({"Second"}));
}

} // namespace
