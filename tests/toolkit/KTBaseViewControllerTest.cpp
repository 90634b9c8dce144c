/*
 * Drives a toolbar-and-card screen and a popover screen through building, layout, resizing and
 * sliding, and checks the geometry against worked numbers. Two small subclasses append a name to a
 * steps list from their overridden hooks, so the order of the build can be compared as a plain
 * list. The fixture owns the main window and a manually advanced animation clock; show() puts a
 * screen's view in that window, and resizeWindow() changes a window's size and lets queued work
 * run. Window layout mode and the menu-bar flag live in a shared settings object, so they are put
 * back after each fixture test.
 */
#include "toolkit/KTBaseViewController.h"

#include "service/KTSettingsObject.h"
#include "toolkit/KTBasePopoverViewController.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTGradientView.h"
#include "toolkit/KTView.h"
#include "toolkit/KTWindow.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ManualAnimationScope.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::ui::View;

// A screen with a card in its container, recording the build steps it is sent.
class CardScreen : public KTBaseViewController {
public:
    // Pass false to get a screen whose card() stays null, which the base class must cope with.
    explicit CardScreen(bool withCard = true)
        : _withCard(withCard)
    {
    }

    void viewDidLoad() override
    {
        // The base call comes first and the entry is added after it, so "subclass viewDidLoad"
        // lands behind the hooks that have run by the time the base returns.
        KTBaseViewController::viewDidLoad();
        steps.push_back("subclass viewDidLoad");
    }
    void prepareViews() override
    {
        KTBaseViewController::prepareViews();
        steps.push_back("prepareViews");
        if (_withCard) {
            // The card must be a subview of the container before setConstraints() runs, because
            // the starting constraints tie it to the views around it.
            _card = new KTView;
            _card->setBackgroundColor(Qt::white);
            container()->addSubview(*_card);
        }
    }
    void setConstraints() override
    {
        KTBaseViewController::setConstraints();
        steps.push_back("setConstraints");
        // Called without a check for a card, so a screen built with withCard false sends a null
        // card() through this step too.
        setStartingConstraintsForCard();
    }
    void customizeViews() override { steps.push_back("customizeViews"); }
    void configureAccessibilityValues() override { steps.push_back("configureAccessibilityValues"); }
    void onLeftButtonPress() override { steps.push_back("left"); }
    void onRightButtonPress() override { steps.push_back("right"); }
    // Null until prepareViews() has run, and for good when the screen was made without a card.
    View* card() override { return _card; }

    std::vector<std::string> steps;

private:
    bool _withCard;
    KTView* _card = nullptr;
};

// Calls the base before recording, as CardScreen does, but the popover's hooks are addViews and
// addConstraints.
class PopoverScreen : public KTBasePopoverViewController {
public:
    void addViews() override
    {
        KTBasePopoverViewController::addViews();
        steps.push_back("addViews");
    }
    void addConstraints() override
    {
        KTBasePopoverViewController::addConstraints();
        steps.push_back("addConstraints");
    }
    void configureAccessibilityValues() override { steps.push_back("configureAccessibilityValues"); }

    std::vector<std::string> steps;
};

// The main window with a screen's view over all of it, as the tab container shows one.
class KTBaseViewControllerTest : public ::testing::Test {
protected:
    ~KTBaseViewControllerTest() override
    {
        // The settings object is shared by the whole process, so a mode left behind would change
        // the card sizes in the next test. The queue is drained here in the destructor body
        // because the window and animation members still exist at this point; work left queued
        // would run after they are gone.
        settings().setWindowLayoutMode(KTWindowLayoutModeSmall);
        settings().setShowInMenubar(false);
        tests::drainMainQueue();
    }

    static KTSettingsObject& settings() { return KTSettingsObject::sharedSettings(); }

    // Sets the mode before the size, since the card's size depends on both and the resize is what
    // applies it. The first screen.view() call also builds the screen. Draining lets queued resize
    // work reach the card, and the final layout pass turns the resulting constraints into frames
    // the tests can read.
    void show(KTBaseViewController& screen, const QSize& size, KTWindowLayoutMode mode)
    {
        settings().setWindowLayoutMode(mode);
        window.resize(size);
        View& root = View::of(window);
        root.addSubview(*screen.view());
        screen.view()->pinEdges(root);
        window.show();
        tests::drainMainQueue();
        root.layoutSubtreeIfNeeded();
    }

    void resizeWindow(QWidget& widget, const QSize& size)
    {
        // Draining after the resize makes its queued effects visible to the next line of the test.
        widget.resize(size);
        tests::drainMainQueue();
    }

    // The card's centre below the screen view's centre, as shown now.
    static double shownOffset(CardScreen& screen)
    {
        // Uses the presentation frame, which follows a running animation, where frame() would
        // already give the end position. A positive result means the card sits below the centre.
        // Subtracting the two centres works because the container fills the screen's view from its
        // origin.
        return screen.card()->presentationFrame().center().y() - screen.view()->bounds().center().y();
    }

    // Declared before the window so that it is constructed first and destroyed last; the window
    // never outlives the controlled clock.
    tests::ManualAnimationScope animation;
    KTWindow window;
};

TEST_F(KTBaseViewControllerTest, BuildsInTheFixedOrderOfTheSubclassHooksWhenTheViewIsFirstUsed)
{
    CardScreen screen;
    EXPECT_TRUE(screen.steps.empty()) << "nothing is built before the view is used";

    // This first call to view() triggers the build; constructing the screen records nothing.
    KTView* view = screen.view();

    const std::vector<std::string> expected{"prepareViews", "setConstraints", "customizeViews",
                                            "configureAccessibilityValues", "subclass viewDidLoad"};
    EXPECT_EQ(screen.steps, expected);
    EXPECT_EQ(screen.view(), view) << "loaded once";
    ASSERT_NE(screen.container(), nullptr);
    EXPECT_EQ(screen.toolbar()->superview(), screen.container());
    // The title goes through View::of so that it can be compared as a View along with the border
    // and the two buttons.
    for (View* item : std::vector<View*>{screen.toolbarBorder(), screen.leftButton(), screen.rightButton(),
                                         &View::of(*screen.controllerTitle())}) {
        EXPECT_EQ(item->superview(), screen.toolbar());
    }
}

TEST_F(KTBaseViewControllerTest, LaysOutTheToolbarChromeAndItsButtonsSendTheirActions)
{
    CardScreen screen;
    show(screen, QSize(430, 540), KTWindowLayoutModeMedium);
    screen.controllerTitle()->setText(QStringLiteral("Title"));
    screen.leftButton()->setText(QStringLiteral("Close"));
    screen.rightButton()->setText(QStringLiteral("Save"));
    // The texts were set after show() had laid everything out, and they change the widths of the
    // title and buttons, so a second pass is needed before frames are read.
    View::of(window).layoutSubtreeIfNeeded();

    EXPECT_EQ(screen.container()->frame(), QRectF(0, 0, 430, 540));
    const QRectF toolbar = screen.toolbar()->frame();
    EXPECT_EQ(toolbar.top(), 20);
    EXPECT_EQ(toolbar.height(), 50);
    // 0.9 * 430 is 387, which leaves 21.5 on either side and puts the centre at 215.
    EXPECT_DOUBLE_EQ(toolbar.width(), 0.9 * 430);
    EXPECT_DOUBLE_EQ(toolbar.center().x(), 215);
    // Frames of the toolbar's items are in the toolbar's coordinates.
    const QRectF rule = screen.toolbarBorder()->frame();
    // The rule is 1 high and its bottom is at 50, the toolbar's height, so it lies just inside the
    // lower edge. Adding toolbar.left() converts its centre to the container's coordinates.
    EXPECT_EQ(rule.size(), QSizeF(200, 1));
    EXPECT_EQ(rule.bottom(), toolbar.height());
    EXPECT_DOUBLE_EQ(toolbar.left() + rule.center().x(), 215);
    // Half the toolbar's height of 50 is 25, and the items sit 4 above that, at 21.
    EXPECT_DOUBLE_EQ(View::of(*screen.controllerTitle()).frame().center().y(), 25 - 4);
    EXPECT_DOUBLE_EQ(toolbar.left() + View::of(*screen.controllerTitle()).frame().center().x(), 215);
    EXPECT_EQ(screen.leftButton()->frame().left(), 0);
    EXPECT_DOUBLE_EQ(screen.leftButton()->frame().center().y(), 25 - 4);
    EXPECT_DOUBLE_EQ(screen.rightButton()->frame().right(), toolbar.width());
    EXPECT_DOUBLE_EQ(screen.rightButton()->frame().center().y(), 25 - 4);

    // Drops the build entries so that the list holds nothing but the two button actions.
    screen.steps.clear();
    screen.leftButton()->click();
    screen.rightButton()->click();
    EXPECT_EQ(screen.steps, (std::vector<std::string>{"left", "right"}));
}

TEST_F(KTBaseViewControllerTest, CardSizeFollowsTheWindowSizeAndLayoutMode)
{
    // One window set-up and the card size expected from it; name labels a failing row.
    struct Case {
        const char* name;
        QSize window;
        KTWindowLayoutMode mode;
        bool menuBar;
        QSizeF card;
    };
    // The two large rows show that width stops following the window: 500 and 900 wide both give
    // 400, while the height still goes from 480 to 520. In the menu-bar row the requested 800 x
    // 700 does not count; the card is the one for 400 x 500.
    const Case cases[] = {
        {"medium", {430, 540}, KTWindowLayoutModeMedium, false, {390, 410}},
        {"large", {500, 600}, KTWindowLayoutModeLarge, false, {400, 480}},
        {"full screen", {1200, 900}, KTWindowLayoutModeExtraLarge, false, {576, 770}},
        {"wide but not extra large", {900, 700}, KTWindowLayoutModeLarge, false, {400, 520}},
        {"fractional width rounds up", {431, 540}, KTWindowLayoutModeMedium, false, {391, 410}},
        {"menu bar (400 x 500)", {800, 700}, KTWindowLayoutModeSmall, true, {360, 370}},
    };
    // The main window's maximum is lifted in full screen only.
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window.show();
    for (const Case& c : cases) {
        // Both settings are changed before the resize, so code that runs while the queue drains
        // sees the whole new case and not a mix with the previous row.
        settings().setShowInMenubar(c.menuBar);
        settings().setWindowLayoutMode(c.mode);
        resizeWindow(window, c.window);
        EXPECT_EQ(KTBaseViewController::cardSize(), c.card) << c.name;
    }
}

TEST_F(KTBaseViewControllerTest, ACardInAMediumWindowGetsItsSizeAndSlidesIntoPlace)
{
    CardScreen screen;
    show(screen, QSize(430, 540), KTWindowLayoutModeMedium);
    screen.controllerTitle()->setText(QStringLiteral("New Reminder"));
    screen.leftButton()->setText(QStringLiteral("Close"));
    screen.rightButton()->setText(QStringLiteral("Save"));
    EXPECT_EQ(screen.card()->frame().size(), QSizeF(390, 410)) << "sized by the window's first resize";

    // Places the card at its starting offset of 40 with a layout pass inside the call, so the
    // offset can be read before the queue runs.
    screen.animateContentInWithAnimation(true);
    EXPECT_DOUBLE_EQ(shownOffset(screen), 40) << "laid out at the start at once";

    tests::drainMainQueue();
    // The constraint already holds its final 30 while the shown position is still 40: the target
    // changes at once and the presentation catches up as the clock advances.
    EXPECT_EQ(screen.card()->centerYConstraint()->constant(), 30);
    EXPECT_DOUBLE_EQ(shownOffset(screen), 40) << "no time has passed";
    // Halfway through: the slide takes 200 in total, so after 100 the offset lies strictly between
    // 30 and 40. The bounds leave the easing curve open.
    animation.advance(100);
    EXPECT_GT(shownOffset(screen), 30);
    EXPECT_LT(shownOffset(screen), 40);
    animation.advance(100);
    EXPECT_DOUBLE_EQ(shownOffset(screen), 30);
    // The window is 540 high, so its centre is 270 and the resting card's centre is at 300.
    EXPECT_DOUBLE_EQ(screen.card()->frame().center().y(), 270 + 30);

    const QImage shot = window.grab().toImage();
    EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath("KTBaseViewController.png")));

    // Sliding out runs the same distance backwards, from 30 to 40, again over 200.
    screen.animateContentOutWithAnimation(true);
    animation.advance(100);
    EXPECT_GT(shownOffset(screen), 30);
    EXPECT_LT(shownOffset(screen), 40);
    animation.advance(100);
    EXPECT_DOUBLE_EQ(shownOffset(screen), 40);
}

TEST_F(KTBaseViewControllerTest, SlidingInWithoutAnimationEndsInPlaceWithoutTime)
{
    CardScreen screen;
    show(screen, QSize(430, 540), KTWindowLayoutModeMedium);

    screen.animateContentInWithAnimation(false);
    // The move into place may be queued even without animation, so the queue is drained, but the
    // clock is never advanced.
    tests::drainMainQueue();

    EXPECT_DOUBLE_EQ(shownOffset(screen), 30);
}

TEST_F(KTBaseViewControllerTest, OnlyResizesOfTheMainWindowResizeTheCard)
{
    CardScreen screen;
    show(screen, QSize(430, 540), KTWindowLayoutModeMedium);
    // A second top-level window, whose resizes reach the same application but must not touch the
    // card.
    QWidget preferences;
    preferences.resize(300, 300);
    preferences.show();
    tests::drainMainQueue();

    // Switching to large first gives the check its force: a card that reacted to the other window
    // would be resized for the new mode, so an unchanged 390 x 410 shows that the resize was
    // ignored.
    settings().setWindowLayoutMode(KTWindowLayoutModeLarge);
    resizeWindow(preferences, QSize(700, 700));
    EXPECT_EQ(screen.card()->frame().size(), QSizeF(390, 410)) << "another window";

    resizeWindow(window, QSize(600, 620));
    // The same mode change takes effect once the main window itself is resized.
    EXPECT_EQ(screen.card()->frame().size(), QSizeF(400, 500)) << "the main window";
}

TEST_F(KTBaseViewControllerTest, AScreenWithoutACardIgnoresResizesAndSlides)
{
    CardScreen screen(false);
    show(screen, QSize(430, 540), KTWindowLayoutModeMedium);

    // Each of these calls has to return quietly with a null card; the container must still follow
    // the window to 500 x 600.
    screen.updateViewsForWindowResize();
    screen.animateContentInWithAnimation(true);
    screen.animateContentOutWithAnimation(true);
    resizeWindow(window, QSize(500, 600));
    animation.advance(300);

    EXPECT_FALSE(screen.hasCard());
    EXPECT_EQ(screen.container()->frame(), QRectF(0, 0, 500, 600));
}

TEST_F(KTBaseViewControllerTest, AFreedScreenHearsNoMoreResizes)
{
    auto screen = std::make_unique<CardScreen>();
    show(*screen, QSize(430, 540), KTWindowLayoutModeMedium);
    // Destroys the screen while the window lives on. The resize that follows would call into freed
    // memory if the screen were still registered for it.
    screen.reset();

    resizeWindow(window, QSize(500, 600));

    // Only the window's own content view is left.
    EXPECT_EQ(View::of(window).subviews(), std::vector<View*>{&View::of(*window.contentView())})
        << "the screen's view went with it";
}

// Needs no main window, so it uses a plain TEST and lays the popover's view out on its own.
TEST(KTBasePopoverViewControllerTest, ContentIsCentredAt82PercentOfTheWidthAndFullHeight)
{
    PopoverScreen popover;
    QWidget* view = popover.view();
    EXPECT_EQ(popover.steps, (std::vector<std::string>{"addViews", "addConstraints", "configureAccessibilityValues"}));

    View& root = View::of(*view);
    // With no parent to size the view, the frame is given directly. 82 percent of 300 is 246, and
    // the remaining 54 splits into 27 on each side.
    root.setFrame(QRectF(0, 0, 300, 180));
    view->show();
    root.layoutSubtreeIfNeeded();

    EXPECT_EQ(View::of(*popover.contentView()).frame(), QRectF(27, 0, 246, 180));
}

} // namespace
