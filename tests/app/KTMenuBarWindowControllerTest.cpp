#include "app/KTMenuBarWindowController.h"

#include "app/KTMenuBarWindowControllerDelegate.h"
#include "app/KTPanel.h"
#include "app/KTPopoverRootView.h"
#include "app/KTStatusItemView.h"
#include "app/KTTabViewController.h"

#include "platform/application/StatusItem.h"

#include "tests/app/AppDelegateTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// The panel's owner: a status item whose tray gives no geometry, as the
// offscreen platform's does, so the panel opens under the pointer.
class Owner : public QObject, public KTMenuBarWindowControllerDelegate {
public:
    KTStatusItemView* statusItemForMenuPopoverController(KTMenuBarWindowController&) override { return &view; }

    platform::StatusItem item{42};
    KTStatusItemView view{&item};
};

class KTMenuBarWindowControllerTest : public tests::AppDelegateTest {
protected:
    KTMenuBarWindowControllerTest() { controller.setDelegate(&owner); }

    // Shows the panel and lets its fade-in finish.
    void showAt(QPoint pointer)
    {
        QCursor::setPos(pointer);
        controller.onSetShown(true);
        finishAnimations();
        ASSERT_DOUBLE_EQ(controller.window()->presentationAlpha(), 1);
    }

    QRect screen() const { return QGuiApplication::primaryScreen()->geometry(); }

    Owner owner;
    KTMenuBarWindowController controller;
};

struct PlacementCase {
    const char* name;
    QRect status;
    int x;
    int y;
    int arrowX;
};

TEST(KTMenuBarWindowControllerPlacement, CentresUnderTheItemAndStaysOnTheScreen)
{
    const QRect screen(0, 0, 1440, 900);
    for (const PlacementCase& example : {
             // Centred: 421 + 21 - 200.
             PlacementCase{"middle", QRect(421, 0, 42, 22), 242, 27, 200},
             // 1300 + 21 - 200 = 1121 would end at 1521: moved left to end at 1430.
             PlacementCase{"right edge", QRect(1300, 0, 42, 22), 1030, 27, 291},
             // Exactly 10 points inside stays.
             PlacementCase{"at the margin", QRect(1209, 0, 42, 22), 1030, 27, 200},
             // An odd width rounds the centre.
             PlacementCase{"odd width", QRect(501, 4, 43, 20), 323, 29, 200},
             // An item near the left edge: the panel starts at the edge.
             PlacementCase{"left edge", QRect(20, 0, 42, 22), 0, 27, 41},
             // A tray at the bottom: the panel opens above the item.
             PlacementCase{"bottom tray", QRect(421, 878, 42, 22), 242, 373, 200},
             // No room above either: as high as the screen allows.
             PlacementCase{"short screen", QRect(421, 450, 42, 22), 242, 0, 200},
         }) {
        const QRect frame = KTMenuBarWindowController::panelFrameForStatusRect(example.status, screen);
        EXPECT_EQ(frame, QRect(example.x, example.y, 400, 500)) << example.name;
        EXPECT_EQ(KTMenuBarWindowController::arrowXForStatusRect(example.status, frame.x()), example.arrowX)
            << example.name;
    }
}

TEST_F(KTMenuBarWindowControllerTest, OpensUnderThePointerWhereTheTrayGivesNoGeometry)
{
    ASSERT_TRUE(owner.view.globalRect().isEmpty());
    showAt(QPoint(300, 11));
    KTPanel* panel = controller.window();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(owner.view.isHighlighted());
    // A 22-point-high rectangle centred on the pointer, the panel 5 below it.
    EXPECT_EQ(panel->geometry(), QRect(100, 27, 400, 500));
    EXPECT_EQ(controller.backgroundView()->arrowX(), 200);
    // The tab container fills the panel below the arrow.
    QWidget* tabs = controller.tabController()->view();
    EXPECT_EQ(tabs->geometry(), QRect(0, 10, 400, 490));
    EXPECT_TRUE(controller.backgroundView()->isArrowVisible());

    // Near the screen's bottom (a tray down there) it opens above, without
    // an arrow pointing away from the item.
    controller.onSetShown(false);
    ASSERT_TRUE(tests::runUntil([&] { return !panel->isVisible(); }));
    const int bottom = screen().bottom() + 1;
    showAt(QPoint(300, bottom - 11));
    EXPECT_EQ(panel->geometry(), QRect(100, bottom - 22 - 5 - 500, 400, 500));
    EXPECT_FALSE(controller.backgroundView()->isArrowVisible());
}

TEST_F(KTMenuBarWindowControllerTest, TheArrowFollowsTheItemOnEveryShowNotOnlyOnResize)
{
    const int right = screen().right() + 1;
    showAt(QPoint(right - 100, 11));
    const int firstX = controller.window()->x();
    EXPECT_EQ(firstX + 400, right - 10);
    EXPECT_EQ(controller.backgroundView()->arrowX(), right - 100 - firstX);

    controller.onSetShown(false);
    ASSERT_TRUE(tests::runUntil([&] { return !controller.window()->isVisible(); }));
    // The item moved (its count grew): same panel frame and size, new arrow.
    showAt(QPoint(right - 50, 11));
    EXPECT_EQ(controller.window()->x(), firstX);
    EXPECT_EQ(controller.backgroundView()->arrowX(), right - 50 - firstX);
}

TEST_F(KTMenuBarWindowControllerTest, AHideOrdersThePanelOutUnlessItIsShownAgainWithinTheDelay)
{
    showAt(QPoint(300, 11));
    KTPanel* panel = controller.window();

    // Hidden and shown again before the order-out: the stale order-out must
    // leave the shown panel alone.
    controller.onSetShown(false);
    EXPECT_FALSE(owner.view.isHighlighted());
    controller.onSetShown(true);
    finishAnimations();
    tests::runFor(400ms);
    EXPECT_TRUE(controller.isShown());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_DOUBLE_EQ(panel->presentationAlpha(), 1);
    EXPECT_TRUE(owner.view.isHighlighted());

    // A plain hide fades out and is gone after the delay.
    controller.onSetShown(false);
    EXPECT_TRUE(panel->isVisible());
    finishAnimations();
    tests::runFor(400ms);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_DOUBLE_EQ(panel->presentationAlpha(), 0);
}

TEST_F(KTMenuBarWindowControllerTest, ClickElsewhereEscapeAndClosingHideThePanel)
{
    // Losing the active-window status: a click in another window.
    showAt(QPoint(300, 11));
    ASSERT_TRUE(tests::runUntil([&] { return QApplication::activeWindow() == controller.window(); }));
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    EXPECT_TRUE(tests::runUntil([&] { return !controller.isShown(); }));

    // Escape reaching the tab container with nothing of its own open.
    showAt(QPoint(300, 11));
    controller.tabController()->cancelOperation();
    EXPECT_FALSE(controller.isShown());

    showAt(QPoint(300, 11));
    controller.close();
    EXPECT_FALSE(controller.isShown());
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_FALSE(owner.view.isHighlighted());
}

TEST(KTPopoverRootViewTest, TheBackgroundHasItsArrowTipAtArrowX)
{
    KTPopoverRootView view;
    view.resize(400, 500);
    view.setArrowX(300);
    const QPainterPath path = view.backgroundPath();
    EXPECT_EQ(path.boundingRect(), QRectF(0, 0, 400, 500));
    // Inside the arrow just below the tip, outside beside it, and the body's
    // rounded corners left out.
    EXPECT_TRUE(path.contains(QPointF(300, 2)));
    EXPECT_FALSE(path.contains(QPointF(200, 2)));
    EXPECT_FALSE(path.contains(QPointF(291, 5)));
    EXPECT_TRUE(path.contains(QPointF(200, 250)));
    EXPECT_FALSE(path.contains(QPointF(0.5, 10.5)));
    EXPECT_FALSE(path.contains(QPointF(399.5, 499.5)));
}

} // namespace
