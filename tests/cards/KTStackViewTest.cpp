/*
 * Checks how a stack of reminder cards lays itself out, flies its front card away, answers swipes
 * and turns down requests while busy. A fixture places the stack in a window, feeds it from a list
 * delegate and supplies cards that record what the stack asks of them. Animations run on a manual
 * clock that the tests step, whereas the re-render behind a flown card waits on real time. Tests
 * of an action therefore start it, wait for the re-render, finish the animations and then read the
 * cards. Cards are looked up by their current place, which changes when the stack rotates.
 */
#include "cards/KTStackView.h"

#include "cards/KTStackViewCard.h"
#include "cards/KTStackViewDelegate.h"
#include "model/KTReminderObject.h"
#include "platform/core/NotificationCenter.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTGradientView.h"
#include "toolkit/KTWindow.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ManualAnimationScope.h"
#include "tests/support/ReminderBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <QWheelEvent>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::ui::ScrollEvent;
using platform::ui::ScrollPhase;
using platform::ui::View;

constexpr double kWindowChrome = 80;
// Added to the window height and used as the stack's top offset, so a stack 478 high gets a window
// 500 high.
constexpr double kToolbarHeight = 22;

// A card that shows its reminder's title and records what the stack asks of it.
class RecordingCard : public KTView, public KTStackViewCard {
public:
    RecordingCard()
    {
        setBackgroundColor(Qt::white);
        setCornerRadius(8);
    }

    // The card is its own node, which lets the fixture's card() cast a node straight back to
    // RecordingCard.
    View& stackNode() override { return *this; }
    void onSetReminder(const std::shared_ptr<KTReminderObject>& reminder) override
    {
        // Null leaves the last reminder in place, so a card that was shown once keeps its title
        // after it leaves the front.
        if (reminder) {
            shown = reminder;
            update();
        }
    }
    // The glow values are stored raw, so a test can see a percentage above 1.
    void setCompleteStatusWithPercentage(double percentage) override { completeGlow = percentage; }
    void setSnoozeStatusWithPercentage(double percentage) override { snoozeGlow = percentage; }
    void setSkipStatusWithPercentage(double percentage) override { skipGlow = percentage; }
    // The three requests are only written down. No reminder is removed and no card flies off, so
    // after a release the card stays wherever the swipe left it.
    void sendCompleteToDelegate() override { requests.push_back("complete"); }
    void sendSnoozeToDelegate() override { requests.push_back("snooze"); }
    void sendSkipToDelegate() override { requests.push_back("skip"); }

    // Empty both before the first reminder arrives and for a reminder that has no title.
    QString title() const { return shown ? shown->title().value_or(QString()) : QString(); }

    std::shared_ptr<KTReminderObject> shown;
    // The glows start at -1 so that a later 0 proves the stack set it.
    double completeGlow = -1;
    double snoozeGlow = -1;
    double skipGlow = -1;
    std::vector<std::string> requests;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class paints first, so the title ends up on top of whatever it draws.
        KTView::paintEvent(event);
        QPainter painter(this);
        painter.setPen(QColor(0x33, 0x33, 0x33));
        painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignTop | Qt::AlignLeft, title());
    }
};

// The card screen's part: a list of reminders, the front one removed when it is completed.
class ListDelegate : public QObject, public KTStackViewDelegate {
public:
    unsigned numberOfItemsInStack() override { return unsigned(reminders.size()); }
    // The index is ignored because all cards are alike. The delegate keeps no pointer to the new
    // card.
    KTStackViewCard* viewForIndex(unsigned) override { return new RecordingCard; }
    std::shared_ptr<KTReminderObject> reminderForObjectAtIndex(unsigned index) override
    {
        // An index past the end gives null instead of reading outside the vector.
        return index < reminders.size() ? reminders[index] : nullptr;
    }
    bool shouldRespondToScrollAndGestures() override { return respondsToScrolling; }
    bool shouldSkipLeft() override { return skipLeft; }

    // Replaces the whole list with newly built reminders. The stack is not told, so a test must
    // render again to see the change.
    void setTitles(const std::vector<QString>& titles)
    {
        reminders.clear();
        for (const QString& title : titles) {
            reminders.push_back(tests::ReminderBuilder().titled(title).build());
        }
    }

    std::vector<std::shared_ptr<KTReminderObject>> reminders;
    bool skipLeft = false;
    bool respondsToScrolling = true;
};

// The stack as the card screen has it: inside the main window, below the toolbar.
class KTStackViewTest : public ::testing::Test {
protected:
    KTStackViewTest()
    {
        // The main window's own size limits would keep the wide layouts out of reach.
        window.setMinimumSize(0, 0);
        // Undoes any upper limit, since the widest layout under test needs a window 1300 wide.
        window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        View& root = View::of(window);
        root.addSubview(background);
        root.addSubview(stack);
        // Four reminders are one more than the three visible cards, so there is one waiting to
        // move up after a completion.
        delegate.setTitles({"Buy milk", "Call the plumber", "Water the plants", "Pay rent"});
        place(400, QSizeF(320, 478));
        window.show();
        // Attached once the frames are set, so the first cards are laid out at their real size.
        // settle() then runs the work this queued.
        stack.onSetDelegate(&delegate);
        settle();
    }

    ~KTStackViewTest() override
    {
        // The settings object is shared and outlives the fixture, so a mode set by one test would
        // leak into the next.
        KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeSmall);
        // Queued work runs here, while the stack, window and delegate still exist; members are
        // destroyed only after this body ends.
        tests::drainMainQueue();
    }

    // A window of that width holding a stack of that size.
    void place(double windowWidth, const QSizeF& stackSize)
    {
        const QSizeF windowSize(windowWidth, stackSize.height() + kToolbarHeight);
        View::of(window).setFrame(QRectF(QPointF(), windowSize));
        background.setFrame(QRectF(QPointF(), windowSize));
        // Centres the stack sideways: in a window 400 wide, a stack 320 wide starts at x = 40.
        stack.setFrame(QRectF(QPointF((windowWidth - stackSize.width()) / 2, kToolbarHeight), stackSize));
        View::of(window).layoutSubtreeIfNeeded();
    }

    void settle()
    {
        // The queue goes first because queued work may change constraints, and the layout pass
        // then turns those into frames.
        tests::drainMainQueue();
        View::of(window).layoutSubtreeIfNeeded();
    }

    // Steps the manual clock to the end of every running animation.
    void finishAnimations()
    {
        // Twenty steps of 50 move the clock by 1000. Draining between steps lets a completion
        // queue further work or start another animation, which the remaining steps then carry to
        // its end.
        for (int i = 0; i < 20; ++i) {
            animations.advance(50);
            tests::drainMainQueue();
        }
        View::of(window).layoutSubtreeIfNeeded();
    }

    // Waits out the real-time delay after which the stack re-renders behind a flown-out card.
    void waitForRerender()
    {
        // Relies on isAnimating() being false while the card flies and turning true with the
        // re-render. A timeout fails the test, but ASSERT_TRUE returns only from this helper, so
        // the test body carries on.
        ASSERT_TRUE(tests::runUntil([this] { return stack.isAnimating(); }));
    }

    // The index is a place in the stack and not a fixed card: after an action, card(0) is a
    // different object. To follow one card through a rotation, keep the reference taken
    // beforehand. The cast holds because viewForIndex makes nothing but RecordingCards.
    RecordingCard& card(unsigned index) { return static_cast<RecordingCard&>(stack.stackViews()[index]->stackNode()); }

    // Uses the laid-out frame, not the one on screen in mid-animation. Positive y is downwards, so
    // the front card's resting offset of 13 lies below the centre.
    QPointF centerOffset(unsigned index) { return card(index).frame().center() - stack.bounds().center(); }

    // A touchpad swipe with natural scrolling: the fingers move the card by the deltas.
    void swipe(const std::vector<QPointF>& deltas, bool inverted = true)
    {
        // Opens the gesture without moving anything. No end event is sent, so a test can inspect
        // the card in mid-swipe and call release() when it is done.
        stack.scrollWheel(ScrollEvent(ScrollPhase::Began, {}, true, inverted));
        for (const QPointF& delta : deltas) {
            stack.scrollWheel(ScrollEvent(ScrollPhase::Changed, delta, true, inverted));
        }
    }

    void release() { stack.scrollWheel(ScrollEvent(ScrollPhase::Ended, {}, true, true)); }

    void saveScreenshot(const char* name)
    {
        const QImage shot = window.grab().toImage();
        // Only the saving is checked. The picture is for a person to look at and is compared with
        // nothing.
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name))));
    }

    // Declared first, so the manual clock exists before the window and the stack are built and
    // lasts until both are destroyed.
    tests::ManualAnimationScope animations;
    KTWindow window;
    KTGradientView background;
    KTStackView stack;
    ListDelegate delegate;
};

TEST_F(KTStackViewTest, ThreeFrontCardsShowTheFirstRemindersSteppedBackAndTheOthersAreHidden)
{
    // Five cards are kept although the delegate has four reminders and three cards show.
    ASSERT_EQ(stack.stackViews().size(), 5u);
    const std::vector<QString> titles = {"Buy milk", "Call the plumber", "Water the plants"};
    for (unsigned i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(card(i).isVisible());
        EXPECT_EQ(card(i).title(), titles[i]);
        // Gives 1, 0.6 and 0.2. The comparison allows for rounding, since 0.4 has no exact binary
        // form.
        EXPECT_DOUBLE_EQ(card(i).alpha(), 1 - 0.4 * i);
        EXPECT_EQ(card(i).zPosition(), 5.0 - i);
        // Only the front card takes input or is offered to accessibility; the visible ones behind
        // it are scenery.
        EXPECT_EQ(card(i).isEnabled(), i == 0);
        EXPECT_EQ(card(i).isAccessibilityElement(), i == 0);
        EXPECT_EQ(card(i).isAccessibilityEnabled(), i == 0);
        EXPECT_EQ(card(i).completeGlow, 0);
        EXPECT_EQ(card(i).snoozeGlow, 0);
        EXPECT_EQ(card(i).skipGlow, 0);
    }
    // The fourth reminder exists, yet the card at index 3 must not have received it.
    for (unsigned i = 3; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(card(i).isHidden());
        EXPECT_EQ(card(i).alpha(), 0);
        EXPECT_EQ(card(i).title(), QString()) << "only the front three cards are given reminders";
    }
    // childAt() finds the topmost child at that point, so this would fail if a card behind, or a
    // hidden one, lay above the front card.
    EXPECT_EQ(stack.childAt(stack.rect().center()), &card(0)) << "clicks reach the front card";
    saveScreenshot("stack-view-small.png");
}

TEST_F(KTStackViewTest, CardGeometryFollowsTheWindowWidthAndLayoutMode)
{
    struct Case {
        double windowWidth;
        KTWindowLayoutMode mode;
        QSizeF stackSize;
        double height;
        std::vector<double> widths;
        std::vector<double> verticalOffsets;
        double horizontalOffset;
    };
    // Each height is 80 percent of the stack's height rounded up: 478 * 0.8 = 382.4 gives 383. The
    // last two rows differ only in stack width, 820 against 819, and pin the width at which the
    // sideways shift begins in the large mode.
    const std::vector<Case> cases = {
        {400, KTWindowLayoutModeSmall, {320, 478}, 383, {301, 289, 277}, {13, 23, 33}, 0},
        {430, KTWindowLayoutModeMedium, {350, 518}, 415, {329, 317, 305}, {13, 23, 33}, 0},
        {950, KTWindowLayoutModeLarge, {870, 578}, 463, {400, 388, 376}, {13, 23, 33}, -173},
        {1300, KTWindowLayoutModeExtraLarge, {1220, 778}, 623, {461, 443, 425}, {13, 20, 27}, -196},
        {900, KTWindowLayoutModeLarge, {820, 578}, 463, {400, 388, 376}, {13, 23, 33}, -164},
        {900, KTWindowLayoutModeLarge, {819, 578}, 463, {400, 388, 376}, {13, 23, 33}, 0},
    };
    // Until a calendar panel shows, every stack stands centred.
    for (const bool panel : {false, true}) {
        stack.setCalendarPanelShown(panel);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.windowWidth << " wide, mode " << c.mode << ", stack "
                                            << c.stackSize.width() << ", panel " << panel);
            // The mode is set along with the frames, and both must be in place before settle()
            // brings the cards up to date.
            KTSettingsObject::sharedSettings().setWindowLayoutMode(c.mode);
            place(c.windowWidth, c.stackSize);
            settle();
            for (unsigned i = 0; i < 3; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(card(i).frame().size(), QSizeF(c.widths[i], c.height));
                // The horizontal shift applies equally to the three visible cards, so they move as
                // one group; without the panel it is 0 in each row.
                EXPECT_EQ(centerOffset(i), QPointF(panel ? c.horizontalOffset : 0, c.verticalOffsets[i]));
            }
        }
        if (!panel) {
            // Overwritten after each case by this point would be pointless, so it is taken once,
            // showing the last row of the pass without the panel.
            saveScreenshot("stack-view-large.png");
        }
    }
}

TEST_F(KTStackViewTest, TwoRemindersShowTwoCardsAndNoneHidesEveryCard)
{
    delegate.setTitles({"Buy milk", "Call the plumber"});
    // Needed because the delegate's list changed without the stack being notified.
    stack.renderStackWithAnimation(false);
    settle();
    EXPECT_TRUE(card(0).isVisible());
    EXPECT_TRUE(card(1).isVisible());
    EXPECT_TRUE(card(2).isHidden());
    EXPECT_EQ(card(2).alpha(), 0);

    delegate.setTitles({});
    stack.renderStackWithAnimation(false);
    settle();
    for (unsigned i = 0; i < 5; ++i) {
        EXPECT_TRUE(card(i).isHidden()) << i;
    }
}

TEST_F(KTStackViewTest, CompletingFliesTheTopCardUpAndRunsTheCompletionOnceAfterTheRerender)
{
    KTStackViewCard* top = stack.stackViews()[0];
    // Taken before the action, since card(0) names the next card as soon as the stack rotates.
    RecordingCard& flown = card(0);
    int completions = 0;
    // The stack does not remove reminders itself. Without this the re-render would put "Buy milk"
    // in front again.
    delegate.reminders.erase(delegate.reminders.begin());
    stack.completeTopCardWithCompletion([&completions] { ++completions; });

    EXPECT_EQ(stack.stackViews().back(), top) << "the flown card goes to the back of the stack";
    EXPECT_FALSE(stack.shouldRespondToActions());
    // The constraints and alpha hold the end values as soon as the flight starts; only the
    // presentation values travel there with the clock.
    EXPECT_EQ(flown.centerYConstraint()->constant(), -1000);
    EXPECT_EQ(flown.centerXConstraint()->constant(), 0);
    EXPECT_EQ(flown.alpha(), 0);
    EXPECT_EQ(flown.presentationAlpha(), 1) << "the fade has only begun";

    waitForRerender();
    EXPECT_TRUE(flown.isHidden());
    // The front card has 5 and each place behind it one less, so the fifth has 1.
    EXPECT_EQ(flown.zPosition(), 1) << "at the back of the stack";
    EXPECT_EQ(completions, 0) << "the completion waits for the remaining cards to move up";

    finishAnimations();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(stack.shouldRespondToActions());
    EXPECT_FALSE(stack.isAnimating());
    // With the first of four reminders gone, the other three fill the visible places and "Pay
    // rent" becomes the third.
    EXPECT_EQ(card(0).title(), "Call the plumber");
    EXPECT_EQ(card(2).title(), "Pay rent");
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(centerOffset(i), QPointF(0, 13 + 10 * i)) << i;
        EXPECT_DOUBLE_EQ(card(i).presentationAlpha(), 1 - 0.4 * i) << i;
    }
    EXPECT_EQ(stack.childAt(stack.rect().center()), &card(0)) << "the new front card takes the clicks";

    finishAnimations();
    // Real time passes as well as manual time, so a late second call from either clock would be
    // counted.
    tests::runFor(std::chrono::milliseconds(100));
    EXPECT_EQ(completions, 1) << "a completion runs exactly once";
}

TEST_F(KTStackViewTest, SnoozingFliesTheTopCardDown)
{
    RecordingCard& flown = card(0);
    int completions = 0;
    stack.snoozeTopCardWithCompletion([&completions] { ++completions; });
    EXPECT_EQ(flown.centerYConstraint()->constant(), 1000);
    // Part of the way through the flight, the presentation frame must already be below the resting
    // place at 13.
    animations.advance(175);
    EXPECT_GT(flown.presentationFrame().center().y(), stack.bounds().center().y() + 13) << "on its way down";
    waitForRerender();
    finishAnimations();
    EXPECT_EQ(completions, 1);
}

TEST_F(KTStackViewTest, RequestsDuringARunningAnimationOrWithActionsDisabledAreDroppedWithTheirCompletions)
{
    int dropped = 0;
    // Starts the flight that makes the stack busy; the stack has rotated by the time the call
    // returns.
    stack.skipTopCard();
    KTStackViewCard* afterSkip = stack.stackViews()[0];
    stack.completeTopCardWithCompletion([&dropped] { ++dropped; });
    stack.snoozeTopCardWithCompletion([&dropped] { ++dropped; });
    EXPECT_EQ(stack.stackViews()[0], afterSkip) << "nothing rotated";
    waitForRerender();
    finishAnimations();
    tests::runFor(std::chrono::milliseconds(100));
    // Still zero after everything has run, so the refused requests were not kept for later and
    // their completions were not called.
    EXPECT_EQ(dropped, 0);
    EXPECT_TRUE(stack.shouldRespondToActions());

    // The second reason for refusal: nothing is animating now, but actions are switched off by
    // notification.
    platform::NotificationCenter::defaultCenter().post(
        QStringLiteral("com.velmora.KTDisableCardControllerMenuActionsNotification"));
    EXPECT_FALSE(stack.shouldRespondToActions());
    stack.completeTopCardWithCompletion([&dropped] { ++dropped; });
    stack.skipTopCard();
    EXPECT_EQ(stack.stackViews()[0], afterSkip);
    tests::runFor(std::chrono::milliseconds(100));
    finishAnimations();
    EXPECT_EQ(dropped, 0);

    platform::NotificationCenter::defaultCenter().post(
        QStringLiteral("com.velmora.KTEnableCardControllerMenuActionsNotification"));
    EXPECT_TRUE(stack.shouldRespondToActions());
}

TEST_F(KTStackViewTest, SkippingSlidesTheCardAsideAndBringsItBackUnderTheStack)
{
    struct Case {
        const char* name;
        bool skipLeft;
        double startingX;
        double target;
    };
    // The last row shows that the card's own position counts too: at -30 it leaves to the left
    // although the delegate did not ask for that.
    const std::vector<Case> cases = {
        {"to the right by default", false, 0, 200},
        {"to the left when the delegate asks", true, 0, -200},
        {"to the left when the card stands left of its place", false, -30, -200},
    };
    // The cases share one stack without a reset, so each skips whichever card the one before
    // brought to the front.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.skipLeft = c.skipLeft;
        RecordingCard& skipped = card(0);
        skipped.centerXConstraint()->setConstant(c.startingX);
        stack.skipTopCard();
        EXPECT_EQ(skipped.centerXConstraint()->constant(), c.target);
        // It holds the last place already, while it is still on its way out.
        EXPECT_EQ(&card(4), &skipped);

        waitForRerender();
        EXPECT_TRUE(skipped.isVisible()) << "it stays visible while it slides back";
        EXPECT_EQ(skipped.zPosition(), 1) << "beneath the other cards";
        // These are the end values of the slide back: centred at height 13 and faded to 0.8. It is
        // hidden only when that animation ends.
        EXPECT_EQ(skipped.centerYConstraint()->constant(), 13) << "at the top card's height";
        EXPECT_EQ(skipped.centerXConstraint()->constant(), 0);
        EXPECT_EQ(skipped.alpha(), 0.8);
        EXPECT_FALSE(stack.shouldRespondToActions());

        finishAnimations();
        EXPECT_TRUE(skipped.isHidden());
        EXPECT_EQ(skipped.alpha(), 0);
        EXPECT_TRUE(stack.shouldRespondToActions());
        EXPECT_EQ(stack.childAt(stack.rect().center()), &card(0));
    }
}

TEST_F(KTStackViewTest, ARenderDuringAnAnimatedRenderRunsOnceItEnds)
{
    // Keeps the stack busy, so the two plain renders below cannot take effect at once.
    stack.renderStackWithAnimation(true);
    EXPECT_TRUE(stack.isAnimating());
    delegate.setTitles({"Only one"});
    stack.renderStackWithAnimation(false);
    stack.renderStackWithAnimation(false);
    // The new list has one reminder, so a visible second card shows that the render is still
    // waiting.
    EXPECT_TRUE(card(1).isVisible()) << "the animation runs on undisturbed";
    finishAnimations();
    EXPECT_FALSE(stack.isAnimating());
    settle();
    EXPECT_TRUE(card(1).isHidden()) << "the waiting render caught up without being asked again";
    EXPECT_EQ(card(0).title(), "Only one");
}

TEST_F(KTStackViewTest, ReleasingASwipedCardCompletesSnoozesSkipsOrSpringsBackByItsThresholds)
{
    struct Case {
        const char* name;
        QPointF travel;
        std::vector<QString> titles;
        std::vector<std::string> requests;
    };
    // Skipping needs a second reminder, as the one-reminder row below shows.
    const std::vector<QString> two = {"Buy milk", "Call the plumber"};
    // The limits must be exceeded, not just reached: 120 up or down and 140 sideways. The larger
    // distance picks the direction, so 130 by 130 does nothing even though 130 is over the
    // vertical limit.
    const std::vector<Case> cases = {
        {"121 up completes", {0, -121}, two, {"complete"}},
        {"120 up springs back", {0, -120}, two, {}},
        {"121 down snoozes", {0, 121}, two, {"snooze"}},
        {"120 down springs back", {0, 120}, two, {}},
        {"141 right skips", {141, 0}, two, {"skip"}},
        {"141 left skips", {-141, 0}, two, {"skip"}},
        {"140 right springs back", {140, 0}, two, {}},
        {"141 right with one reminder springs back", {141, 0}, {"Buy milk"}, {}},
        {"150 right and 130 down skips: sideways wins", {150, 130}, two, {"skip"}},
        {"equal distances spring back", {130, 130}, two, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.setTitles(c.titles);
        stack.renderStackWithAnimation(false);
        settle();
        RecordingCard& top = card(0);
        // The same card can stay in front from case to case, because a recorded request rotates
        // nothing, so its old entries must go.
        top.requests.clear();

        swipe({c.travel});
        // One event carries the whole travel. It passes the starting distance by itself, so none
        // of the movement is lost.
        EXPECT_EQ(centerOffset(0), QPointF(c.travel.x(), 13 + c.travel.y()));
        release();
        EXPECT_EQ(top.requests, c.requests);
        // The distance is back to zero on release, before any animation has been stepped.
        EXPECT_EQ(stack.gestureDistance(), 0u);
        finishAnimations();
        if (c.requests.empty()) {
            EXPECT_EQ(centerOffset(0), QPointF(0, 13)) << "sprung back to its place";
            EXPECT_EQ(top.completeGlow, 0);
            EXPECT_EQ(top.snoozeGlow, 0);
            EXPECT_EQ(top.skipGlow, 0);
        }
        // After a request the card is left where it was let go, so it is put back by hand for the
        // next case.
        top.stackNode().centerXConstraint()->setConstant(0);
        top.stackNode().centerYConstraint()->setConstant(13);
    }
}

TEST_F(KTStackViewTest, WhileItMovesTheCardShowsTheGlowOfTheWinningDirection)
{
    struct Case {
        const char* name;
        QPointF travel;
        double complete;
        double snooze;
        double skip;
    };
    // The glow is the travel divided by that direction's limit: 60 of 120 gives 0.5 and 90 of 120
    // gives 0.75. Only the winning direction glows, so 130 down adds no snooze glow beside 150
    // sideways.
    const std::vector<Case> cases = {
        {"up", {0, -60}, 60.0 / 120, 0, 0},
        {"down", {10, 90}, 0, 90.0 / 120, 0},
        {"sideways, over the threshold unclamped", {150, 130}, 0, 0, 150.0 / 140},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        swipe({c.travel});
        EXPECT_DOUBLE_EQ(card(0).completeGlow, c.complete);
        EXPECT_DOUBLE_EQ(card(0).snoozeGlow, c.snooze);
        EXPECT_DOUBLE_EQ(card(0).skipGlow, c.skip);
        stack.scrollWheel(ScrollEvent(ScrollPhase::Ended, {}, true, true));
        finishAnimations();
    }
}

TEST_F(KTStackViewTest, ASwipeStartsAfterTwentyPointsAndMovesOnlyByTheDeltasFromThere)
{
    swipe({{0, 19}});
    EXPECT_EQ(centerOffset(0), QPointF(0, 13)) << "19 points move nothing";
    EXPECT_EQ(stack.gestureDistance(), 19u);
    // The total is now 24, past 20, but the card moves only by this event's 5, from 13 to 18. The
    // first 19 points are not made up.
    stack.scrollWheel(ScrollEvent(ScrollPhase::Changed, {0, 5}, true, true));
    EXPECT_EQ(centerOffset(0), QPointF(0, 18)) << "the event that crosses 20 moves the card by its own delta";
    release();
    finishAnimations();

    // The flag is false here, so a delta of 30 down lifts the card by 30, to -17.
    swipe({{0, 30}}, false);
    EXPECT_EQ(centerOffset(0), QPointF(0, 13 - 30)) << "without natural scrolling the deltas apply reversed";
    release();
    finishAnimations();
}

TEST_F(KTStackViewTest, CardsBehindBrightenWithTheSwipeAndFadeBackOnTheSpringBack)
{
    // The first event reaches 20 exactly and already counts, so the total is 30 and the second
    // card stands at 0.6 + 0.4 * 30 / 40 = 0.9.
    swipe({{0, 20}, {0, 10}});
    EXPECT_DOUBLE_EQ(card(1).alpha(), 0.6 + 0.4 * 30 / 40);
    // The total of 50 is past 40, where the brightening stops. Each card has then gained 0.4,
    // taking on the alpha of the place in front of it.
    swipe({{0, 10}, {0, 10}});
    EXPECT_DOUBLE_EQ(card(1).alpha(), 1);
    EXPECT_DOUBLE_EQ(card(2).alpha(), 0.6);

    release();
    EXPECT_DOUBLE_EQ(card(1).alpha(), 0.6);
    EXPECT_DOUBLE_EQ(card(1).presentationAlpha(), 1) << "the fade back has only begun";
    // Stops partway through the fade, so the alpha must lie strictly between its two ends; the
    // further 200 completes it.
    animations.advance(175);
    EXPECT_GT(card(1).presentationAlpha(), 0.6);
    EXPECT_LT(card(1).presentationAlpha(), 1);
    animations.advance(200);
    EXPECT_DOUBLE_EQ(card(1).presentationAlpha(), 0.6);
    EXPECT_DOUBLE_EQ(card(2).presentationAlpha(), 0.2);
    EXPECT_EQ(card(0).presentationFrame().center() - stack.bounds().center(), QPointF(0, 13));
}

TEST_F(KTStackViewTest, ScrollingIsIgnoredWhenDeclinedDisabledOrEmpty)
{
    struct Case {
        const char* name;
        bool responds;
        bool enabled;
        std::vector<QString> titles;
    };
    const std::vector<Case> cases = {
        {"the delegate declines", false, true, {"Buy milk"}},
        {"actions are disabled", true, false, {"Buy milk"}},
        {"no reminders", true, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delegate.respondsToScrolling = c.responds;
        delegate.setTitles(c.titles);
        stack.renderStackWithAnimation(false);
        settle();
        // Posted for every case, so the enabling in the last row also undoes the disabling in the
        // row before it.
        platform::NotificationCenter::defaultCenter().post(
            c.enabled ? QStringLiteral("com.velmora.KTEnableCardControllerMenuActionsNotification")
                      : QStringLiteral("com.velmora.KTDisableCardControllerMenuActionsNotification"));
        // 200 up is well beyond the limit of 120, so an accepted swipe would certainly have
        // requested a completion.
        swipe({{0, -200}});
        EXPECT_EQ(stack.gestureDistance(), 0u);
        EXPECT_EQ(centerOffset(0), QPointF(0, 13));
        release();
        EXPECT_TRUE(card(0).requests.empty());
    }
}

TEST_F(KTStackViewTest, APlainMouseWheelNeverMovesTheCardAndIsNotPassedOn)
{
    // An angle delta with no pixel delta and no scroll phase is what marks this as a mouse wheel
    // and not a touchpad.
    QWheelEvent wheel(QPointF(160, 200), stack.mapToGlobal(QPointF(160, 200)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&stack, &wheel);
    // An accepted wheel event is not propagated to the parent widget by Qt.
    EXPECT_TRUE(wheel.isAccepted());
    finishAnimations();
    EXPECT_EQ(centerOffset(0), QPointF(0, 13));
    EXPECT_TRUE(card(0).requests.empty());
    EXPECT_TRUE(stack.shouldRespondToActions());
}

TEST_F(KTStackViewTest, AMovedCardLooksLiftedOffTheStack)
{
    // Left unreleased on purpose, so the screenshot catches the card in mid-swipe.
    swipe({{60, -90}});
    saveScreenshot("stack-view-swiping.png");
    EXPECT_EQ(centerOffset(0), QPointF(60, 13 - 90));
}

} // namespace
