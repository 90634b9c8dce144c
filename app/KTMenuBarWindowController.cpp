/*
 * Opens, places and closes a panel that drops from a status item, building it on first use.
 * Opening and closing meet in onSetShown(), which records the new state in _shown, updates the
 * status item's highlight and runs _showPanel() or _hidePanel(). Showing turns the item's
 * rectangle into a frame and then an arrow position; hiding starts a fade and leaves the actual
 * hide to a delayed block. That block consults _shown and _showCount, which every show advances,
 * to tell whether it is still wanted.
 */
#include "app/KTMenuBarWindowController.h"

#include "app/KTMenuBarWindowControllerDelegate.h"
#include "app/KTPanel.h"
#include "app/KTPopoverRootView.h"
#include "app/KTStatusItemView.h"
#include "app/KTTabViewController.h"

#include "platform/application/StatusItem.h"
#include "platform/core/Dispatch.h"
#include "platform/ui/animation/AnimationContext.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

constexpr int kGapBelowStatusItem = 5;
constexpr int kRightScreenMargin = 10;
constexpr int kFallbackStatusWidth = 42;
constexpr double kContentCornerRadius = 5;
constexpr double kFadeInDuration = 0.15;
constexpr double kFadeOutDuration = 0.1;
// Twice the fade-out's 0.1 s, so the fade has time to end before the panel is taken off screen.
constexpr std::chrono::milliseconds kOrderOutDelay(200);

// Uses the primary screen when the rectangle's centre lies on no screen, and gives an empty
// rectangle when there is no screen at all.
QRect screenRectFor(const QRect& statusRect)
{
    QScreen* screen = QGuiApplication::screenAt(statusRect.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->geometry() : QRect();
}

void fadePanel(KTPanel& panel, double alpha, double duration)
{
    platform::ui::AnimationContext::runAnimationGroup(
        [&panel, alpha, duration](platform::ui::AnimationContext& context) {
            context.setDuration(duration);
            panel.setAlpha(alpha);
        });
}

} // namespace

KTMenuBarWindowController::KTMenuBarWindowController() = default;

KTMenuBarWindowController::~KTMenuBarWindowController()
{
    // The tab container's view lives in the panel; the container goes first
    // so that it finds its view still there.
    _tabController.reset();
    _panel.reset();
}

// _panel is assigned before the helpers run because they dereference it, and the fetch comes last
// because it needs the tab container. Only a missing panel triggers building, so a container
// dropped by clearTabController() is not made again here.
KTPanel* KTMenuBarWindowController::window()
{
    if (!_panel) {
        _panel = std::make_unique<KTPanel>();
        _customizePanel();
        _createCardController();
        _fetchData();
    }
    return _panel.get();
}

KTPopoverRootView* KTMenuBarWindowController::backgroundView() const
{
    return _panel ? _panel->contentView() : nullptr;
}

KTMenuBarWindowControllerDelegate* KTMenuBarWindowController::delegate() const
{
    // The QPointer turns null when the delegate object is destroyed, which keeps the raw pointer
    // beside it from being handed out afterwards.
    return _delegateObject ? _delegate : nullptr;
}

void KTMenuBarWindowController::setDelegate(KTMenuBarWindowControllerDelegate* delegate)
{
    _delegate = delegate;
    // A delegate that is not a QObject makes this cast null, and delegate() then returns null as
    // if none were set.
    _delegateObject = dynamic_cast<QObject*>(delegate);
}

void KTMenuBarWindowController::clearTabController()
{
    _tabController.reset();
}

void KTMenuBarWindowController::onSetShown(bool shown)
{
    if (_shown == shown) {
        return;
    }
    // Set before the work below, so a nested call with the same value, for instance from the
    // panel's focus or close signals, returns at once.
    _shown = shown;
    if (KTMenuBarWindowControllerDelegate* owner = delegate()) {
        if (KTStatusItemView* view = owner->statusItemForMenuPopoverController(*this)) {
            view->onSetHighlighted(shown);
        }
    }
    shown ? _showPanel() : _hidePanel();
}

void KTMenuBarWindowController::close()
{
    if (_panel) {
        _panel->close();
    }
}

void KTMenuBarWindowController::shouldCloseWindowWithCardController(KTTabViewController&)
{
    onSetShown(false);
}

QRect KTMenuBarWindowController::_statusRectForWindow()
{
    if (KTMenuBarWindowControllerDelegate* owner = delegate()) {
        if (KTStatusItemView* view = owner->statusItemForMenuPopoverController(*this)) {
            const QRect rect = view->globalRect();
            if (!rect.isEmpty()) {
                return rect;
            }
        }
    }
    // Trays that keep their geometry to themselves were just clicked: the
    // pointer stands on the item.
    const QPoint pointer = QCursor::pos();
    const int thickness = static_cast<int>(platform::StatusItem::thickness());
    return QRect(pointer.x() - kFallbackStatusWidth / 2, pointer.y() - thickness / 2, kFallbackStatusWidth, thickness);
}

// Edges are computed as x plus width because QRect::right() is one less. On a screen from 0 to
// 1920 the right limit is 1910; a panel reaching past it moves left until it ends there. The left
// clamp comes second, so it wins when both cannot hold. An item at y 0, 24 high, puts the panel at
// y 29.
QRect KTMenuBarWindowController::panelFrameForStatusRect(const QRect& statusRect, const QRect& screen)
{
    int x = static_cast<int>(std::round(statusRect.x() + statusRect.width() / 2.0 - KTPanel::kWidth / 2.0));
    int y = statusRect.y() + statusRect.height() + kGapBelowStatusItem;
    const int rightLimit = screen.x() + screen.width() - kRightScreenMargin;
    if (x + KTPanel::kWidth > rightLimit) {
        x -= x + KTPanel::kWidth - rightLimit;
    }
    x = std::max(x, screen.x());
    if (y + KTPanel::kHeight > screen.y() + screen.height()) {
        y = std::max(screen.y(), statusRect.y() - kGapBelowStatusItem - KTPanel::kHeight);
    }
    return QRect(x, y, KTPanel::kWidth, KTPanel::kHeight);
}

int KTMenuBarWindowController::arrowXForStatusRect(const QRect& statusRect, int panelX)
{
    // Subtracting the panel's real x keeps the tip on the item even after the frame was pushed
    // sideways: an item at 1000, 42 wide, with the panel at 900 gives 1021 - 900 = 121.
    return static_cast<int>(std::round(statusRect.x() + statusRect.width() / 2.0)) - panelX;
}

void KTMenuBarWindowController::_customizePanel()
{
    connect(_panel.get(), &KTPanel::didResignKey, this, &KTMenuBarWindowController::_windowDidResignKey);
    // Lets a direct close of the panel update _shown and the highlight too.
    connect(_panel.get(), &KTPanel::willClose, this, [this] { onSetShown(false); });
}

void KTMenuBarWindowController::_createCardController()
{
    _tabController = std::make_unique<KTTabViewController>();
    QWidget* tabView = _tabController->view();
    platform::ui::View& node = platform::ui::View::of(*tabView);
    KTPopoverRootView& content = *_panel->contentView();
    content.addSubview(node);
    node.setMasksToBounds(true);
    node.setCornerRadius(kContentCornerRadius);
    // The top inset leaves the arrow's strip uncovered by the tab view.
    node.pinEdges(content, QMarginsF(0, KTPopoverRootView::kArrowHeight, 0, 0));
    _tabController->setDelegate(this);
}

void KTMenuBarWindowController::_fetchData()
{
    if (_tabController) {
        _tabController->fetchData();
    }
}

void KTMenuBarWindowController::_showPanel()
{
    KTPanel& panel = *window();
    ++_showCount;
    const QRect statusRect = _statusRectForWindow();
    const QRect frame = panelFrameForStatusRect(statusRect, screenRectFor(statusRect));
    // Transparent before it is shown, so it does not flash at full strength ahead of the fade. The
    // geometry must also be set before the arrow, which is computed from the panel's position.
    panel.setAlpha(0);
    panel.setGeometry(frame);
    // The status item's length follows its count, so the arrow is placed on
    // every show, not only when the panel's size changes.
    _updateArrow(statusRect);
    panel.show();
    panel.raise();
    panel.activateWindow();
    fadePanel(panel, 1, kFadeInDuration);
}

void KTMenuBarWindowController::_hidePanel()
{
    if (!_panel) {
        return;
    }
    fadePanel(*_panel, 0, kFadeOutDuration);
    QPointer<KTMenuBarWindowController> self(this);
    // The count tells two hides apart. Hide at count 3, show again (4) and hide again within 200
    // ms: the first block finds _shown false but 4 instead of 3 and does nothing, leaving the
    // second hide its full delay.
    const std::uint64_t showCount = _showCount;
    platform::dispatch::mainAfter(kOrderOutDelay, [self, showCount] {
        // A show since this hide owns the panel now.
        if (self && self->_panel && !self->_shown && self->_showCount == showCount) {
            self->_panel->hide();
        }
    });
}

void KTMenuBarWindowController::_updateArrow(const QRect& statusRect)
{
    if (_panel) {
        KTPopoverRootView* background = _panel->contentView();
        background->setArrowX(arrowXForStatusRect(statusRect, _panel->x()));
        // Above the item the arrow would point away from it.
        background->setArrowVisible(_panel->y() > statusRect.y());
    }
}

void KTMenuBarWindowController::_windowDidResignKey()
{
    if (_panel && _panel->isVisible()) {
        onSetShown(false);
    }
}
