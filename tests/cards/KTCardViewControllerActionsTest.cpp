/*
 * Drives the card screen by swipes, wheel events, buttons, direct calls and undo, and checks that
 * the list, the top card and the store agree. An accepted action changes the list at once, while
 * the cards follow in an animation during which further actions are refused. Tests therefore call
 * settleStack() before they look at cards or act again, and leave it out where they want that
 * refusal. Stored reminders are looked up again by title after an action, so the checks see what
 * was saved.
 */
#include "cards/KTCardViewController.h"

#include "toolkit/KTButton.h"
#include "toolkit/KTImageView.h"
#include "tests/cards/support/CardScreenFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using platform::ui::View;

class KTCardViewControllerActionsTest : public tests::CardScreenFixture {
protected:
    // The titles are listed in the order given, so the first one is the top card.
    void storeTitles(const QStringList& titles)
    {
        for (const QString& title : titles) {
            store(title);
        }
    }

    // Also finds completed and snoozed reminders, which the list no longer shows. The first match
    // is returned, so titles have to be unique at the time of the call; null means nothing is
    // stored under the title.
    std::shared_ptr<KTReminderObject> storedWithTitle(const QString& title)
    {
        for (const auto& reminder : manager->fetchAllReminders()) {
            if (reminder->title() == title) {
                return reminder;
            }
        }
        return nullptr;
    }

    // Distance of the top card's centre from the stack's centre, with positive y pointing down. At
    // rest in the small layout it is (0, 13), not zero.
    QPointF topCardOffset() { return card(0).frame().center() - stack().bounds().center(); }
};

TEST_F(KTCardViewControllerActionsTest, SwipesCompleteSnoozeAndSkipByTheirThresholdsThroughTheService)
{
    enum Effect { Completed, Snoozed, Skipped, SprangBack };
    struct Case {
        const char* name;
        QPointF travel;
        bool phased;
        Effect effect;
    };
    // The limits are 120 points up or down and 140 sideways, and they must be exceeded: exactly
    // 120 or 140 springs back. Up is negative and completes, down snoozes, and both sideways
    // directions skip.
    const std::vector<Case> cases = {
        {"121 up without phases", {0, -121}, false, Completed},
        {"121 up with phases", {0, -121}, true, Completed},
        {"120 up", {0, -120}, false, SprangBack},
        {"121 down", {0, 121}, false, Snoozed},
        {"120 down with phases", {0, 120}, true, SprangBack},
        {"141 right", {141, 0}, false, Skipped},
        {"141 left with phases", {-141, 0}, true, Skipped},
        {"140 left", {-140, 0}, false, SprangBack},
    };
    // The cases share one list and depend on their order. One and Two are completed, Three springs
    // back and is then snoozed, and Four springs back and is then skipped. That leaves Five and
    // Four, just enough for the last skip, which needs two reminders.
    storeTitles({"One", "Two", "Three", "Four", "Five"});
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the swipe, because the expected lists are built from the old order.
        const QStringList before = listTitles();
        const QString top = before.front();
        swipe(c.travel, c.phased);
        settleStack();
        const auto stored = storedWithTitle(top);
        ASSERT_TRUE(stored);
        switch (c.effect) {
        case Completed:
            EXPECT_TRUE(stored->completed_date().has_value());
            EXPECT_EQ(listTitles(), before.mid(1));
            EXPECT_FALSE(storedActiveTitles().contains(top));
            break;
        case Snoozed:
            EXPECT_TRUE(stored->onGetIsSnoozed());
            EXPECT_FALSE(stored->completed_date().has_value());
            EXPECT_EQ(listTitles(), before.mid(1));
            break;
        case Skipped:
            // A skip moves the top title to the end, so no reminder is lost. The store must have
            // the same order, or it would be gone after the next load.
            EXPECT_EQ(listTitles(), before.mid(1) + QStringList{top});
            EXPECT_EQ(storedActiveTitles(), listTitles()) << "the new order is stored";
            break;
        case SprangBack:
            EXPECT_EQ(listTitles(), before);
            EXPECT_FALSE(stored->completed_date().has_value());
            EXPECT_FALSE(stored->onGetIsSnoozed());
            EXPECT_EQ(topCardOffset(), QPointF(0, 13));
            break;
        }
        EXPECT_EQ(card(0).reminder()->title(), listTitles().front()) << "the top card shows the list's top";
        EXPECT_TRUE(card(0).isVisible());
        EXPECT_DOUBLE_EQ(card(0).presentationAlpha(), 1);
    }
}

TEST_F(KTCardViewControllerActionsTest, AMovingCardGlowsAndBrightensTheCardsBehind)
{
    struct Case {
        // The resting x depends on the layout mode: 0 in the small one, 196 points left of the
        // stack's centre in the extra large one.
        QSizeF window;
        KTWindowLayoutMode mode;
        double restingX;
        const char* shot;
    };
    const std::vector<Case> cases = {
        {{400, 478}, KTWindowLayoutModeSmall, 0, "mid-swipe-mode0.png"},
        {{1300, 778}, KTWindowLayoutModeExtraLarge, -196, "mid-swipe-mode3.png"},
    };
    storeTitles({"Check mail", "Call the plumber", "Water the plants"});
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        resizeWindow(c.window, c.mode);
        wheel({}, Qt::ScrollBegin);
        // The first 19 points don't move the card. After 19 + 9 × 10 = 109 points of travel it
        // stands 90 above its rest, at 13 - 90 = -77.
        wheel({0, -19}, Qt::ScrollUpdate);
        for (int i = 0; i < 9; ++i) {
            wheel({0, -10}, Qt::ScrollUpdate);
        }
        // The wheel events have changed the card's position, but its frame is current only after a
        // layout.
        View::of(*screen->view()).layoutSubtreeIfNeeded();
        EXPECT_EQ(topCardOffset(), QPointF(c.restingX, 13 - 90));
        // The glow grows with the distance towards the limit of 120, so 90 points give 0.75. The
        // glow of the opposite direction stays hidden.
        EXPECT_DOUBLE_EQ(card(0).completeGlow()->alpha(), 90.0 / 120);
        EXPECT_FALSE(card(0).completeGlow()->isHidden());
        EXPECT_TRUE(card(0).snoozeGlow()->isHidden());
        EXPECT_DOUBLE_EQ(card(1).alpha(), 1) << "brightened to the place in front of it";
        EXPECT_DOUBLE_EQ(card(2).alpha(), 0.6);
        saveScreenshot(QString::fromLatin1(c.shot));
        // Letting go short of 120 points sends the card back, so the next layout mode starts with
        // all three reminders.
        wheel({}, Qt::ScrollEnd);
        settleStack();
        EXPECT_EQ(listTitles().size(), 3);
        EXPECT_EQ(topCardOffset(), QPointF(c.restingX, 13));
    }
}

TEST_F(KTCardViewControllerActionsTest, ARefusedFlyOutKeepsTheReminderOnTheList)
{
    storeTitles({"One", "Two", "Three"});
    open();

    // Given a skip whose animation is running,
    screen->shouldSkipTopCard();
    // The skip has to be still running here. If it had already ended, the calls below would be
    // accepted and the test would show nothing about refusals.
    ASSERT_FALSE(stack().shouldRespondToActions());
    // when a complete and a snooze are asked for,
    screen->shouldCompleteTopCard();
    screen->shouldSnoozeTopCard();
    // then both are dropped and nothing is lost.
    EXPECT_EQ(listTitles(), QStringList({"Two", "Three", "One"}));
    // Checked again after the animation, to show that the refused calls were dropped and not kept
    // for later.
    settleStack();
    EXPECT_EQ(listTitles(), QStringList({"Two", "Three", "One"}));
    EXPECT_EQ(storedActiveTitles(), QStringList({"Two", "Three", "One"})) << "nothing completed or snoozed";
    EXPECT_EQ(card(0).reminder()->title(), "Two");

    // The same while another screen covers the cards.
    platform::NotificationCenter::defaultCenter().post(
        QStringLiteral("com.velmora.KTDisableCardControllerMenuActionsNotification"));
    // No animation runs now, so the notification is the only reason left for a refusal.
    screen->shouldCompleteTopCard();
    settleStack();
    EXPECT_EQ(listTitles(), QStringList({"Two", "Three", "One"}));
    EXPECT_EQ(storedActiveTitles(), QStringList({"Two", "Three", "One"}));
    // Actions have to be allowed again before the last complete, which is meant to succeed.
    platform::NotificationCenter::defaultCenter().post(
        QStringLiteral("com.velmora.KTEnableCardControllerMenuActionsNotification"));

    screen->shouldCompleteTopCard();
    EXPECT_EQ(listTitles(), QStringList({"Three", "One"})) << "an accepted fly-out takes the reminder off at once";
    settleStack();
    EXPECT_TRUE(storedWithTitle("Two")->completed_date().has_value());
}

TEST_F(KTCardViewControllerActionsTest, TheTopCardAlwaysShowsTheReminderTheNextActionReaches)
{
    storeTitles({"One", "Two", "Three"});
    open();

    // A double press of skip: the second is refused, as a complete would be.
    screen->shouldSkipTopCard();
    // If this second press were accepted the list would have turned twice and begin with Three.
    screen->shouldSkipTopCard();
    EXPECT_EQ(listTitles(), QStringList({"Two", "Three", "One"}));
    settleStack();
    EXPECT_EQ(storedActiveTitles(), QStringList({"Two", "Three", "One"})) << "the refused skip stored no ranks";
    EXPECT_EQ(card(0).reminder(), screen->topCardReminder());

    // Ctrl+Z while the skipped cards move into place: the reload waits for the
    // animation instead of being lost.
    screen->shouldSkipTopCard();
    // The undo has to fall into the time when the cards move, so the test waits for that phase and
    // fails after two seconds without it.
    ASSERT_TRUE(tests::runUntil([&] { return stack().isAnimating(); }, std::chrono::seconds(2)));
    // The skip has just made the list Three, One, Two. Undoing it puts Two back on top at once,
    // but the cards may show it only after settling.
    undoManager().undo();
    EXPECT_EQ(topTitle(), QStringLiteral("Two"));
    settleStack();
    EXPECT_EQ(card(0).reminder(), screen->topCardReminder());
    // The second card is compared as well, since a lost reload could leave the cards behind the
    // top one in the old order.
    EXPECT_EQ(card(1).reminder(), screen->reminders()[1]);

    // So the card that flies away is the reminder that gets completed.
    screen->shouldCompleteTopCard();
    settleStack();
    EXPECT_TRUE(storedWithTitle("Two")->completed_date().has_value());
    EXPECT_FALSE(storedWithTitle("Three")->completed_date().has_value());
}

TEST_F(KTCardViewControllerActionsTest, AHighResolutionMouseWheelNeverSwipesACardButATouchpadDoes)
{
    storeTitles({"One", "Two"});
    open();
    const QPointF resting = topCardOffset();
    // Twelve notches one way, then the other, in eighths of a notch without pixel deltas.
    for (const int eighth : {15, -15}) {
        // 96 events of 15 make 1440, or twelve notches of 120. Taken as points of travel that
        // would pass the swipe limit many times over, so the card may not move at all.
        for (int i = 0; i < 96; ++i) {
            const QPointF position = stack().rect().center();
            QWheelEvent event(position, stack().mapToGlobal(position), QPoint(), QPoint(0, eighth), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&stack(), &event);
        }
        // Without scroll phases no event marks the end of the gesture, so time is moved on before
        // the result is read.
        clock.clock().advance(250);
        settleStack();
        EXPECT_EQ(topCardOffset(), resting);
        EXPECT_EQ(listTitles(), QStringList({"One", "Two"}));
    }

    // 130 points down pass the limit of 120, so the same stack that ignored the mouse wheel has to
    // snooze here.
    swipe({0, 130}, false);
    settleStack();
    EXPECT_EQ(listTitles(), QStringList({"Two"})) << "a touchpad's phase-less burst still snoozes";
}

TEST_F(KTCardViewControllerActionsTest, UndoBringsBackWhatACompleteASnoozeOrASkipTookAway)
{
    struct Case {
        const char* name;
        void (KTCardViewController::*action)();
    };
    // Skip also exists with a bool parameter, so the cast is needed to choose the version without
    // arguments.
    const std::vector<Case> cases = {
        {"complete", &KTCardViewController::shouldCompleteTopCard},
        {"snooze", &KTCardViewController::shouldSnoozeTopCard},
        {"skip", static_cast<void (KTCardViewController::*)()>(&KTCardViewController::shouldSkipTopCard)},
    };
    storeTitles({"One", "Two", "Three"});
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = listTitles();
        (screen.get()->*c.action)();
        settleStack();
        // Shows that the action really took the top reminder away; otherwise the undo below would
        // have nothing to bring back.
        ASSERT_NE(listTitles().front(), before.front());
        ASSERT_TRUE(undoManager().canUndo());

        undoManager().undo();
        settleStack();
        EXPECT_FALSE(undoManager().canUndo()) << "one action, one undo, no redo";
        // The list is back to its old order, so the next case starts from the same three
        // reminders.
        EXPECT_EQ(listTitles(), before);
        EXPECT_EQ(card(0).reminder()->title(), before.front());
        const auto stored = storedWithTitle(before.front());
        EXPECT_FALSE(stored->completed_date().has_value());
        EXPECT_FALSE(stored->onGetIsSnoozed());
        // The largest 64-bit value puts the reminder ahead of whatever ranks the others have,
        // without renumbering them.
        EXPECT_EQ(stored->rank(), std::numeric_limits<std::int64_t>::max()) << "stored to sort on top";
    }
}

TEST_F(KTCardViewControllerActionsTest, UndoingTheCompleteOfARepeatingReminderRemovesItsHistoryCopy)
{
    const auto daily = store(QStringLiteral("Take vitamins"), tests::ReminderBuilder().repeating(1));
    store(QStringLiteral("Two"));
    open();
    // Read before completing, because a repeating reminder is not closed but moves on to its next
    // due date.
    const std::optional<KTDate> dueBefore = storedWithTitle("Take vitamins")->onGetDueDate();
    ASSERT_EQ(topTitle(), "Take vitamins");

    screen->shouldCompleteTopCard();
    settleStack();
    EXPECT_EQ(listTitles(), QStringList({"Two"}));
    int copies = 0;
    for (const auto& reminder : manager->fetchAllCompletedReminders()) {
        // A history copy has the original's ID followed by a plus sign and more text. Counting by
        // that prefix leaves other completed reminders out.
        copies += reminder->reminderID()->startsWith(*daily->reminderID() + "+") ? 1 : 0;
    }
    ASSERT_EQ(copies, 1) << "completing a repeating reminder stores a history copy";

    undoManager().undo();
    settleStack();
    // The undo has to reverse two changes, the moved due date and the added copy. With only the
    // first undone, the history would still show a completion.
    EXPECT_EQ(listTitles(), QStringList({"Take vitamins", "Two"}));
    EXPECT_EQ(storedWithTitle("Take vitamins")->onGetDueDate(), dueBefore) << "back to its previous due date";
    EXPECT_TRUE(manager->fetchAllCompletedReminders().empty()) << "the history copy is gone";
}

TEST_F(KTCardViewControllerActionsTest, UndoOfAReminderNoLongerStoredDoesNothing)
{
    store(QStringLiteral("One"));
    store(QStringLiteral("Two"));
    open();
    screen->shouldSkipTopCard();
    settleStack();
    // The skip's undo entry is still registered and now refers to a reminder that the store no
    // longer has.
    manager->deleteReminder(storedWithTitle("One"), false);
    settle();
    ASSERT_EQ(listTitles(), QStringList({"Two"}));
    undoManager().undo();
    settleStack();
    EXPECT_EQ(listTitles(), QStringList({"Two"}));
    // The undo must not save the reminder again, or it would bring back something that was
    // deleted.
    EXPECT_EQ(storedWithTitle("One"), nullptr);
}

TEST_F(KTCardViewControllerActionsTest, SkippingNeedsTwoRemindersAndGoesLeftOnlyWhenAsked)
{
    store(QStringLiteral("Alone"));
    open();
    // With one reminder there is no other card to move up, so both calls are turned down. The
    // first still records the wish to go left, and the second, without an argument, does not clear
    // it.
    screen->shouldSkipTopCard(true);
    screen->shouldSkipTopCard();
    settleStack();
    EXPECT_EQ(listTitles(), QStringList({"Alone"}));
    EXPECT_FALSE(undoManager().canUndo()) << "a skip that did not happen registers no undo";
    EXPECT_TRUE(screen->shouldSkipLeft()) << "the direction waits for a skip that takes place";

    store(QStringLiteral("Second"));
    // The screen learns of the new reminder from the store a little later, so the test waits for
    // the list to reach two.
    ASSERT_TRUE(tests::runUntil([this] { return listTitles().size() == 2; }));
    settleStack();
    // The card is held by reference before the skip, because card(0) can be a different one once
    // the stack has moved.
    KTStackViewItem& skipped = card(0);
    screen->shouldSkipTopCard(true);
    // Read straight after the call, while the target of the slide is still set: -200 for left, 200
    // for right.
    EXPECT_EQ(skipped.centerXConstraint()->constant(), -200) << "slides out to the left";
    // The skip that took place has used up the wish, so the next one does not go left by itself.
    EXPECT_FALSE(screen->shouldSkipLeft());
    settleStack();
    KTStackViewItem& next = card(0);
    screen->shouldSkipTopCard(false);
    EXPECT_EQ(next.centerXConstraint()->constant(), 200);
    settleStack();
    // Two skips of two reminders restore the first order: Alone, Second becomes Second, Alone and
    // then Alone, Second again.
    EXPECT_EQ(listTitles(), QStringList({"Alone", "Second"}));
}

TEST_F(KTCardViewControllerActionsTest, TheTopCardsButtonsAndEditReachTheScreen)
{
    storeTitles({"One", "Two", "Three"});
    open();
    std::vector<std::shared_ptr<KTReminderObject>> edits;
    platform::Registration editObservation = platform::NotificationCenter::defaultCenter().addObserver(
        KTEditControllerRequestedNotification, [&edits](const platform::Notification& notification) {
            const auto* reminder = notification.objectAs<std::shared_ptr<KTReminderObject>>();
            // A request whose object has another type is recorded as null instead of being
            // dropped, so the count still shows it.
            edits.push_back(reminder ? *reminder : nullptr);
        });

    card(0).editButton()->click();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits.front(), screen->topCardReminder());
    EXPECT_EQ(edits.front()->title(), "One");

    // The list goes from One, Two, Three to Two, Three, One by the skip, to Three, One by the
    // complete and to One by the snooze. Each click waits for the previous animation, which would
    // refuse it otherwise.
    card(0).skipButton()->click();
    settleStack();
    EXPECT_EQ(listTitles(), QStringList({"Two", "Three", "One"}));
    card(0).completeButton()->click();
    settleStack();
    EXPECT_EQ(listTitles(), QStringList({"Three", "One"}));
    card(0).snoozeButton()->click();
    settleStack();
    EXPECT_EQ(listTitles(), QStringList({"One"}));
    EXPECT_TRUE(storedWithTitle("Three")->onGetIsSnoozed());

    card(0).completeButton()->click();
    settleStack();
    EXPECT_TRUE(listTitles().isEmpty());
    EXPECT_FALSE(screen->zeroState()->isHidden());
    // With no cards left these calls have no top reminder to work on and must return without an
    // effect. The edit count stays at the one from the first click.
    screen->shouldEditTopCard();
    screen->shouldCompleteTopCard();
    screen->shouldSnoozeTopCard();
    EXPECT_EQ(edits.size(), 1u) << "an empty stack edits nothing";
}

} // namespace
