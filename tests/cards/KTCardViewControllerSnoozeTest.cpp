/*
 * Drives the top card's snooze button from the right click to the stored result, along both ways
 * out of its menu: a fixed delay, or a popover with a date and a time picker. Input goes in as Qt
 * events, triggered menu actions and button clicks. Results are read from the screen's list of
 * cards and from the reminder manager. Each test calls open() first, because the helpers reach
 * into the screen, and settles the stack after a step that could move a card.
 */
#include "cards/KTCardViewController.h"

#include "cards/KTSnoozeMenu.h"
#include "cards/KTSnoozePopoverViewController.h"
#include "platform/ui/popover/Popover.h"
#include "toolkit/KTButton.h"
#include "tests/cards/support/CardScreenFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimeEdit>
#include <QWindow>

namespace {

// The constructor only fills the store, so every test starts with three reminders and opens the
// screen itself. "Check mail" is stored first and comes out as the top card, the one a snooze
// takes away.
class KTCardViewControllerSnoozeTest : public tests::CardScreenFixture {
protected:
    KTCardViewControllerSnoozeTest()
    {
        store(QStringLiteral("Check mail"));
        store(QStringLiteral("Call the plumber"));
        store(QStringLiteral("Water the plants"));
    }

    // A right click on the top card's snooze button.
    KTSnoozeMenu& rightClickSnooze()
    {
        // Both events carry the button's centre. The press names the right button as held and the
        // release names none, because Qt reports the buttons as they are after the event.
        KTButton& button = *card(0).snoozeButton();
        const QPointF local = button.rect().center();
        const QPointF global = button.mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(&button, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&button, &release);
        // ASSERT_TRUE compiles only in functions that return void, so a helper that returns a
        // reference uses EXPECT_TRUE.
        EXPECT_TRUE(screen->snoozeMenu());
        return *screen->snoozeMenu();
    }

    // Finds an action by the tag in its data, so the menu's wording doesn't matter here.
    // Separators are passed over because an action without data reads as 0 and could match a tag
    // of that value. Returns null when no action has the tag.
    QAction* entry(KTSnoozeMenu& menu, KTSnoozeMenu::Tag tag)
    {
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator() && action->data().toInt() == tag) {
                return action;
            }
        }
        return nullptr;
    }

    // trigger() runs the action but does not close the menu, so hide() follows. Draining the main
    // queue then runs work that the choice or the closing put off. When the entry is missing, the
    // assertion leaves only this helper and the calling test goes on.
    void choose(KTSnoozeMenu& menu, KTSnoozeMenu::Tag tag)
    {
        QAction* action = entry(menu, tag);
        ASSERT_TRUE(action);
        action->trigger();
        menu.hide();
        tests::drainMainQueue();
    }

    KTSnoozePopoverViewController& openPopover()
    {
        choose(rightClickSnooze(), KTSnoozeMenu::TagSelectDate);
        EXPECT_TRUE(screen->snoozePopover());
        return *screen->snoozeController();
    }

    // Reads from the manager instead of the screen, so it still finds a reminder whose card has
    // left the stack. The first match is enough because the three titles differ.
    std::shared_ptr<KTReminderObject> stored(const QString& title)
    {
        for (const auto& reminder : manager->fetchAllReminders()) {
            if (reminder->title() == title) {
                return reminder;
            }
        }
        return nullptr;
    }
};

TEST_F(KTCardViewControllerSnoozeTest, ARightClickOnTheSnoozeButtonOffersTheMenuAndItsChoiceSnoozesTheTopCard)
{
    open();
    KTSnoozeMenu& menu = rightClickSnooze();
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.ktDelegate(), screen.get());
    EXPECT_TRUE(listTitles().contains("Check mail")) << "a right click alone snoozes nothing";
    saveScreenshot(QStringLiteral("snooze-menu.png"), &menu);

    const std::int64_t choiceTime = platform::Clock::now();
    choose(menu, KTSnoozeMenu::TagOneHour);
    settleStack();
    EXPECT_EQ(listTitles(), QStringList({"Call the plumber", "Water the plants"}));
    const auto snoozed = stored(QStringLiteral("Check mail"));
    // The division drops the seconds: a choice at 90,500 ms plus an hour is 3,690,500 ms, which
    // holds 61 whole minutes and gives 3,660,000 ms.
    ASSERT_TRUE(snoozed->fire_date());
    // Alert times are kept in whole minutes.
    EXPECT_EQ(snoozed->fire_date()->milliseconds(), (choiceTime + kHour) / kMinute * kMinute);
    EXPECT_TRUE(tests::runUntil([this] { return !screen->snoozeMenu(); })) << "the menu goes after its use";

    undoManager().undo();
    settleStack();
    EXPECT_EQ(topTitle(), "Check mail") << "a snooze from the menu is undone like any other";
}

TEST_F(KTCardViewControllerSnoozeTest, TheCustomPopoverIgnoresSwipesAndOutsideClicksAndClosesOnEscapeOrCancel)
{
    open();
    KTSnoozePopoverViewController& controller = openPopover();
    platform::ui::Popover& popover = *screen->snoozePopover();
    EXPECT_TRUE(popover.isShown());
    EXPECT_EQ(popover.contentSize(), controller.preferredContentSize()) << "as large as the fonts need";
    EXPECT_GE(popover.contentSize().width(), 256);
    EXPECT_GE(popover.contentSize().height(), 280);
    EXPECT_FALSE(screen->shouldRespondToScrollAndGestures());
    saveScreenshot(QStringLiteral("snooze-popover-mode0.png"), popover.window());

    // A second request while it is open changes nothing.
    screen->didRequestCustomSnoozePickerWithStackItem(&card(0));
    EXPECT_EQ(screen->snoozeController(), &controller);

    swipe({0, -200}, true);
    settleStack();
    EXPECT_EQ(listTitles().size(), 3) << "swipes do nothing while the popover is open";

    // Nothing is checked right after this request to close. The checks below the click cover both
    // attempts, and comparing addresses shows that the popover was not closed and replaced by a
    // new one.
    popover.performClose();
    const QPoint local(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, local, local, window.mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The click goes to the QWindow and not to a widget, so it takes the route of a real click in
    // the main window.
    QApplication::sendEvent(window.windowHandle(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, local, window.mapToGlobal(local), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &release);
    tests::drainMainQueue();
    EXPECT_EQ(screen->snoozePopover(), &popover) << "a click outside leaves it open";
    EXPECT_TRUE(popover.isShown());

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape is sent to the time picker, a child of the popover's content, so it has to work while
    // the user is editing the time.
    QApplication::sendEvent(controller.timePicker(), &escape);
    EXPECT_EQ(screen->snoozePopover(), nullptr);
    EXPECT_TRUE(screen->shouldRespondToScrollAndGestures());
    // Work left over from the first close has to run before the next popover opens. From here on
    // the old references are not used; openPopover() returns a new one.
    tests::drainMainQueue();

    openPopover().cancelButton()->click();
    EXPECT_EQ(screen->snoozePopover(), nullptr);
    settleStack();
    EXPECT_EQ(listTitles().size(), 3) << "neither Escape nor Cancel snoozes";
    EXPECT_FALSE(stored(QStringLiteral("Check mail"))->onGetIsSnoozed());
}

TEST_F(KTCardViewControllerSnoozeTest, TheCustomPopoverSnoozesTheTopCardToThePickedDayAndTime)
{
    open();
    KTSnoozePopoverViewController& controller = openPopover();
    // The third of next month exists in every month and lies ahead whatever today is. On 31
    // January, addMonths(1) gives the last day of February, and the date becomes 3 February.
    const QDate day = QDate::currentDate().addMonths(1);
    const QDate third(day.year(), day.month(), 3);
    controller.datePicker()->setSelectedDate(third);
    controller.timePicker()->setTime(QTime(7, 5));
    controller.actionButton()->click();
    EXPECT_EQ(screen->snoozePopover(), nullptr);
    settleStack();

    EXPECT_EQ(listTitles(), QStringList({"Call the plumber", "Water the plants"}));
    const auto snoozed = stored(QStringLiteral("Check mail"));
    ASSERT_TRUE(snoozed->fire_date());
    // Both sides are local times, as the pickers show them. The picked time has no seconds, so
    // rounding to whole minutes changes nothing.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(snoozed->fire_date()->milliseconds()), QDateTime(third, QTime(7, 5)));
    EXPECT_TRUE(screen->shouldRespondToScrollAndGestures());
}

} // namespace
