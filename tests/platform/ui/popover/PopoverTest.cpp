/*
 * Shows popovers in real windows and checks where they stand, which delegate hooks run, what
 * closes them and who owns them. Positions are compared in screen coordinates, because a popover
 * is a window of its own while its anchor is a child of the main window. The fixture gives every
 * test the same anchor, content and a delegate that logs each hook and decides whether closing is
 * allowed. Input is sent as synthetic events, either to the popover's window or to the native
 * window beneath.
 */
#include "platform/ui/popover/Popover.h"
#include "platform/ui/popover/PopoverDelegate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::ui::Popover;
using platform::ui::PopoverBehavior;
using platform::ui::RectEdge;

constexpr QSize kContentSize(100, 50);
// In coordinates of the main window, not of the screen.
constexpr QRect kAnchorFrame(200, 150, 40, 20);
constexpr int kGap = Popover::anchorGap;

class RecordingDelegate : public platform::ui::PopoverDelegate {
public:
    bool popoverShouldClose(Popover&) override
    {
        events.push_back("shouldClose");
        // Only performClose and closing by the user ask this; close() does not.
        return allowClose;
    }
    void popoverWillShow(Popover&) override { events.push_back("willShow"); }
    void popoverDidShow(Popover&) override { events.push_back("didShow"); }
    void popoverWillClose(Popover&) override { events.push_back("willClose"); }
    void popoverDidClose(Popover& popover) override
    {
        events.push_back("didClose");
        // Hiding has to come before the last hook, so the state is taken at the moment the hook
        // runs.
        windowVisibleAtDidClose = popover.window()->isVisible();
    }

    bool allowClose = true;
    // Starts as true, so a hook that never runs fails the check for false.
    bool windowVisibleAtDidClose = true;
    std::vector<std::string> events;
};

// A window filling the screen with one anchor view in it, and a popover on that anchor.
class PopoverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Filling the available area makes the room around the anchor follow from its frame alone.
        _window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        _anchor = new QPushButton(QStringLiteral("Snooze"), &_window);
        _anchor->setGeometry(kAnchorFrame);
        _window.show();
        // Created without a parent and handed to the popover, which deletes it at its own end;
        // this pointer only serves to read its geometry.
        _content = new QLabel(QStringLiteral("Pick a date"));
        _popover.setContentWidget(_content);
        _popover.setContentSize(kContentSize);
        _popover.setDelegate(&_delegate);
    }

    QRect anchorOnScreen() const { return QRect(_anchor->mapToGlobal(QPoint()), _anchor->size()); }

    void pressEscape()
    {
        // Sent straight to the popover's window, so the test does not depend on keyboard focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(_popover.window(), &press);
    }

    // A press at a point of the main window outside the popover, through the
    // window system path, where the toolkit closes popups.
    void clickOutside()
    {
        // Well away from the anchor, which starts at (200, 150), and from a popover beside it.
        const QPoint local(10, 10);
        const QPoint global = _window.mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(_window.windowHandle(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(_window.windowHandle(), &release);
    }

    QWidget _window;
    QPushButton* _anchor = nullptr;
    QLabel* _content = nullptr;
    RecordingDelegate _delegate;
    // Declared last and so destroyed first: the window with the anchor and the delegate it points
    // to are still alive while it goes.
    Popover _popover;
};

TEST_F(PopoverTest, StandsBesideTheAnchorOnEachEdgeCentredAlongIt)
{
    struct Case {
        RectEdge edge;
        QPoint expectedTopLeft;
    };
    const QRect anchor = anchorOnScreen();
    // The content is wider than the anchor, so it begins before it: (40 - 100) / 2 = -30 across
    // and (20 - 50) / 2 = -15 down.
    const int centredX = anchor.x() + (anchor.width() - kContentSize.width()) / 2;
    const int centredY = anchor.y() + (anchor.height() - kContentSize.height()) / 2;
    const std::vector<Case> cases = {
        {RectEdge::MaxX, {anchor.right() + 1 + kGap, centredY}},
        {RectEdge::MinX, {anchor.left() - kGap - kContentSize.width(), centredY}},
        {RectEdge::MaxY, {centredX, anchor.bottom() + 1 + kGap}},
        {RectEdge::MinY, {centredX, anchor.top() - kGap - kContentSize.height()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.edge));
        _popover.show(QRectF(QPointF(), _anchor->size()), _anchor, c.edge);
        EXPECT_TRUE(_popover.isShown());
        EXPECT_TRUE(_popover.window()->isVisible());
        EXPECT_EQ(_popover.window()->geometry(), QRect(c.expectedTopLeft, kContentSize));
        EXPECT_EQ(_content->geometry(), QRect(QPoint(), kContentSize));
        // Each edge starts from a hidden popover.
        _popover.close();
    }
}

TEST_F(PopoverTest, FlipsToTheOppositeEdgeWithoutRoomAndStaysOnTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        QRect anchorFrame;
        RectEdge preferred;
        RectEdge shownOn;
    };
    const std::vector<Case> cases = {
        {{screen.width() - 60, 300, 40, 20}, RectEdge::MaxX, RectEdge::MinX},
        {{20, 300, 40, 20}, RectEdge::MinX, RectEdge::MaxX},
        {{300, 10, 40, 20}, RectEdge::MinY, RectEdge::MaxY},
        {{300, screen.height() - 40, 40, 20}, RectEdge::MaxY, RectEdge::MinY},
        // At a corner: flipped across, and pushed back onto the screen along the edge.
        {{screen.width() - 30, 5, 20, 10}, RectEdge::MinY, RectEdge::MaxY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.preferred));
        _anchor->setGeometry(c.anchorFrame);
        _popover.show(QRectF(QPointF(), _anchor->size()), _anchor, c.preferred);
        const QRect frame = _popover.window()->geometry();
        const QRect anchor = anchorOnScreen();
        EXPECT_TRUE(screen.contains(frame)) << frame.x() << "," << frame.y();
        EXPECT_FALSE(frame.intersects(anchor));
        // Only the side that faces the anchor is fixed here; along the edge the popover may have
        // been pushed, which the check against the screen covers.
        switch (c.shownOn) {
        case RectEdge::MinX:
            // The last pixel inside the popover, one before the gap begins.
            EXPECT_EQ(frame.right(), anchor.left() - kGap - 1);
            break;
        case RectEdge::MaxX:
            EXPECT_EQ(frame.left(), anchor.right() + 1 + kGap);
            break;
        case RectEdge::MinY:
            EXPECT_EQ(frame.bottom(), anchor.top() - kGap - 1);
            break;
        case RectEdge::MaxY:
            EXPECT_EQ(frame.top(), anchor.bottom() + 1 + kGap);
            break;
        }
        _popover.close();
    }
}

TEST_F(PopoverTest, ARectangleInsideTheViewAnchorsInTheViewsCoordinates)
{
    // The far edge of this part lies 4 + 6 = 10 below the view's top and its centre 10 + 4 = 14
    // from the left, and both differ from those of the whole view.
    const QRectF part(10, 4, 8, 6);
    _popover.show(part, _anchor, RectEdge::MaxY);
    const QPoint partOnScreen = _anchor->mapToGlobal(QPoint(10, 4));
    EXPECT_EQ(_popover.window()->y(), partOnScreen.y() + 6 + kGap);
    const QRect frame = _popover.window()->geometry();
    EXPECT_EQ(frame.x() + frame.width() / 2, partOnScreen.x() + 4);
}

TEST_F(PopoverTest, ANewContentSizeResizesAndPlacesAShownPopover)
{
    _popover.show(QRectF(QPointF(), _anchor->size()), _anchor, RectEdge::MaxY);
    // The popover is already open, so the new size must also place it again: the gap to the anchor
    // stays and the centre remains on the anchor's.
    _popover.setContentSize(QSizeF(256, 280));
    const QRect frame = _popover.window()->geometry();
    EXPECT_EQ(frame.size(), QSize(256, 280));
    EXPECT_EQ(frame.top(), anchorOnScreen().bottom() + 1 + kGap);
    EXPECT_EQ(frame.x() + frame.width() / 2, anchorOnScreen().x() + kAnchorFrame.width() / 2);
}

TEST_F(PopoverTest, HooksRunInOrderAndClosingHidesTheWindow)
{
    _popover.show(QRectF(QPointF(), _anchor->size()), _anchor, RectEdge::MaxX);
    // The delegate is asked first; willClose and didClose follow only because it agrees.
    _popover.performClose();
    EXPECT_EQ(_delegate.events,
              (std::vector<std::string>{"willShow", "didShow", "shouldClose", "willClose", "didClose"}));
    EXPECT_FALSE(_delegate.windowVisibleAtDidClose);
    EXPECT_FALSE(_popover.isShown());
    EXPECT_FALSE(_popover.window()->isVisible());
}

TEST_F(PopoverTest, CloseAsksNobodyAndClosingTwiceReportsOnce)
{
    _popover.show(QRectF(QPointF(), _anchor->size()), _anchor, RectEdge::MaxX);
    _delegate.allowClose = false;
    // Drops the hooks of showing, so that only those of closing are compared.
    _delegate.events.clear();
    _popover.close();
    // The popover is closed by now, so neither this call nor performClose reaches the delegate,
    // not even with the question whether to close.
    _popover.close();
    _popover.performClose();
    EXPECT_EQ(_delegate.events, (std::vector<std::string>{"willClose", "didClose"}));
    EXPECT_FALSE(_popover.window()->isVisible());
}

TEST_F(PopoverTest, EscapeAndOutsideClicksCloseATransientPopoverOnlyWhenTheDelegateAgrees)
{
    struct Case {
        const char* name;
        bool allowClose;
        bool useEscape;
    };
    const std::vector<Case> cases = {
        {"escape refused", false, true},
        {"escape allowed", true, true},
        {"click refused", false, false},
        {"click allowed", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        _delegate.allowClose = c.allowClose;
        _popover.show(QRectF(QPointF(), _anchor->size()), _anchor, RectEdge::MaxX);
        // A transient popover is a Qt popup, and that is why a press elsewhere reaches it at all.
        ASSERT_EQ(QApplication::activePopupWidget(), _popover.window());
        _delegate.events.clear();
        c.useEscape ? pressEscape() : clickOutside();
        ASSERT_FALSE(_delegate.events.empty());
        EXPECT_EQ(_delegate.events.front(), "shouldClose");
        // After a refusal the popover must remain both shown and visible, so its own state and
        // that of the window cannot drift apart.
        EXPECT_EQ(_popover.isShown(), !c.allowClose);
        EXPECT_EQ(_popover.window()->isVisible(), !c.allowClose);
        // Ends the cases where closing was refused; after an allowed one the popover is already
        // closed.
        _popover.close();
    }
}

TEST_F(PopoverTest, AnApplicationDefinedPopoverIgnoresEscapeAndOutsideClicks)
{
    // Set before showing, since the behavior decides the kind of window.
    _popover.setBehavior(PopoverBehavior::ApplicationDefined);
    _popover.show(QRectF(QPointF(), _anchor->size()), _anchor, RectEdge::MaxX);
    // A tool window is not a popup, so Qt does not close it when the user clicks elsewhere.
    EXPECT_TRUE(_popover.window()->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(_popover.window()->windowFlags().testFlag(Qt::FramelessWindowHint));
    _delegate.events.clear();
    pressEscape();
    clickOutside();
    EXPECT_TRUE(_delegate.events.empty());
    EXPECT_TRUE(_popover.isShown());
    EXPECT_TRUE(_popover.window()->isVisible());
    // The behavior shuts out only the user's input; the program can still close the popover.
    _popover.performClose();
    EXPECT_FALSE(_popover.window()->isVisible());
}

// The owner releases its popover from popoverDidClose, as the screens do.
TEST(PopoverOwnership, TheOwnerMayDestroyThePopoverFromDidClose)
{
    struct ReleasingDelegate : platform::ui::PopoverDelegate {
        // Destroys the popover while its own closing is still on the call stack. After this hook
        // returns, Popover must not touch its members again.
        void popoverDidClose(Popover&) override { popover.reset(); }
        std::unique_ptr<Popover> popover;
    } owner;
    QWidget window;
    window.resize(400, 300);
    window.show();
    owner.popover = std::make_unique<Popover>();
    owner.popover->setDelegate(&owner);
    QPointer<QWidget> content = new QLabel(QStringLiteral("Later"));
    owner.popover->setContentWidget(content);
    owner.popover->show(QRectF(10, 10, 20, 20), &window, RectEdge::MaxY);
    // Fetched now because the popover is gone after the key press. The guarded pointers of window
    // and content show when those are deleted.
    QPointer<QWidget> popoverWindow = owner.popover->window();

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(popoverWindow, &press);
    EXPECT_EQ(owner.popover, nullptr);
    // The window outlives the popover until its deferred deletion, as it is still handling the key
    // event when the popover goes. No event loop runs here, so the deletion is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popoverWindow.isNull());
    // The content had no parent of its own; it must go along with the popover.
    EXPECT_TRUE(content.isNull());
}

TEST_F(PopoverTest, RendersBesideItsAnchor)
{
    auto* content = new QFrame;
    content->setObjectName(QStringLiteral("card"));
    content->setStyleSheet(
        QStringLiteral("#card { background: white; border: 1px solid #c8c8c8; border-radius: 6px; }"));
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(new QLabel(QStringLiteral("Snooze until")));
    layout->addWidget(new QPushButton(QStringLiteral("Snooze")));
    _popover.setContentWidget(content);
    _popover.setContentSize(QSizeF(160, 90));
    _popover.show(QRectF(QPointF(), _anchor->size()), _anchor, RectEdge::MaxX);

    QPixmap screen(_window.size());
    screen.fill(Qt::lightGray);
    QPainter painter(&screen);
    painter.drawPixmap(0, 0, _window.grab());
    // Two top-level windows cannot be grabbed as one, so the popover is painted over the main
    // window's picture at its position translated into that window.
    painter.drawPixmap(_window.mapFromGlobal(_popover.window()->pos()), _popover.window()->grab());
    // Painting has to end before the pixmap is copied.
    painter.end();
    const QString path = QStringLiteral(TARN_SCREENSHOT_DIR "/popover-anchored.png");
    // The cut starts at (160, 90) and is 320 by 180, which takes in the anchor at (200, 150) and
    // the room to its right where the popover stands. Saving fails, and the test with it, if the
    // directory is missing.
    EXPECT_TRUE(screen.copy(QRect(kAnchorFrame.topLeft() - QPoint(40, 60), QSize(320, 180))).save(path));
}

} // namespace
