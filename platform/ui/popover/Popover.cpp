/*
 * Shows a content widget in a frameless window beside an anchor rectangle, fitted to the screen
 * where there is room. show() stores the anchor, chooses the window flags and calls the delegate
 * before and after the window appears. _place() works out the geometry from the stored anchor,
 * size and preferred edge, and runs again when these are set while the popover is up.
 * performClose() lets the delegate refuse; close() does not ask.
 */
#include "platform/ui/popover/Popover.h"

#include "platform/ui/popover/PopoverDelegate.h"
#include "platform/ui/popover/PopoverWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace platform::ui {

namespace {

RectEdge opposite(RectEdge edge)
{
    switch (edge) {
    case RectEdge::MinX:
        return RectEdge::MaxX;
    case RectEdge::MaxX:
        return RectEdge::MinX;
    case RectEdge::MinY:
        return RectEdge::MaxY;
    case RectEdge::MaxY:
        return RectEdge::MinY;
    }
    return edge;
}

// The window's top-left corner beside the anchor on that edge, before it is kept on the screen.
QPoint originOnEdge(const QRect& anchor, QSize size, RectEdge edge)
{
    // Centres the window along the edge: an anchor at 10, 100 wide, puts a window 40 wide at 40,
    // and one 140 wide at -10.
    const int centredX = anchor.x() + (anchor.width() - size.width()) / 2;
    const int centredY = anchor.y() + (anchor.height() - size.height()) / 2;
    switch (edge) {
    case RectEdge::MinX:
        return {anchor.left() - Popover::anchorGap - size.width(), centredY};
    case RectEdge::MaxX:
        // QRect::right() is the last column inside the rectangle, so one is added to step past it;
        // bottom() below works the same way.
        return {anchor.right() + 1 + Popover::anchorGap, centredY};
    case RectEdge::MinY:
        return {centredX, anchor.top() - Popover::anchorGap - size.height()};
    case RectEdge::MaxY:
        return {centredX, anchor.bottom() + 1 + Popover::anchorGap};
    }
    return {centredX, centredY};
}

// Tests only the axis that leads away from the anchor; the other one is settled later by
// keptWithin.
bool fitsAcross(const QRect& screen, const QPoint& origin, QSize size, RectEdge edge)
{
    const QRect frame(origin, size);
    if (edge == RectEdge::MinX || edge == RectEdge::MaxX) {
        return frame.left() >= screen.left() && frame.right() <= screen.right();
    }
    return frame.top() >= screen.top() && frame.bottom() <= screen.bottom();
}

// Both bounds are inclusive: a length of 100 starting at 950 within 0 to 999 moves back to 900. A
// length greater than the range starts at lowest and runs over the far end.
int keptWithin(int start, int length, int lowest, int highest)
{
    return std::max(lowest, std::min(start, highest - length + 1));
}

} // namespace

Popover::Popover()
    : _window(new PopoverWindow(*this, Qt::Popup))
{
    auto* layout = new QVBoxLayout(_window);
    layout->setContentsMargins(0, 0, 0, 0);
}

Popover::~Popover()
{
    // Goes to the window directly instead of through close(), so the calls to the delegate made
    // there are skipped.
    _window->orphan();
    _window->dismiss();
    // The owner may drop the popover from a hook the window's own event handling runs.
    if (_window->isHandlingEvent()) {
        _window->deleteLater();
    } else {
        delete _window;
    }
}

void Popover::setContentWidget(QWidget* widget)
{
    // Setting the same widget again must stop here, since the line below would delete it.
    if (_contentWidget == widget) {
        return;
    }
    delete _contentWidget;
    _contentWidget = widget;
    if (widget != nullptr) {
        _window->layout()->addWidget(widget);
    }
}

void Popover::setContentSize(QSizeF size)
{
    _contentSize = size;
    if (_shown) {
        _place();
    }
}

QWidget* Popover::window() const
{
    return _window;
}

void Popover::show(QRectF rect, QWidget* view, RectEdge preferredEdge)
{
    if (view == nullptr) {
        return;
    }
    _anchorRect = rect;
    _anchorView = view;
    _preferredEdge = preferredEdge;
    // A popover already up only moves to the new anchor; its flags stay and the delegate is not
    // called.
    if (_shown) {
        _place();
        return;
    }
    // _userRequestedClose reads this copy, which matches the flags chosen here, rather than
    // _behavior.
    _windowBehavior = _behavior;
    const Qt::WindowFlags flags = _behavior == PopoverBehavior::Transient ? Qt::Popup : Qt::Tool;
    // Qt hides a widget whose window flags are set, so this has to come before show().
    _window->setWindowFlags(flags | Qt::FramelessWindowHint);
    if (_delegate != nullptr) {
        _delegate->popoverWillShow(*this);
    }
    // Until here a size set from popoverWillShow is only stored; the placement below then uses it.
    _shown = true;
    _place();
    _window->show();
    if (_contentWidget != nullptr) {
        _contentWidget->setFocus(Qt::PopupFocusReason);
    }
    if (_delegate != nullptr) {
        _delegate->popoverDidShow(*this);
    }
}

void Popover::close()
{
    if (!_shown) {
        return;
    }
    if (_delegate != nullptr) {
        _delegate->popoverWillClose(*this);
    }
    // Cleared before the window goes, so that a close() arriving during dismiss() or from
    // popoverDidClose returns at once.
    _shown = false;
    _window->dismiss();
    if (_delegate != nullptr) {
        _delegate->popoverDidClose(*this);
    }
}

void Popover::performClose()
{
    if (!_shown) {
        return;
    }
    if (_delegate != nullptr && !_delegate->popoverShouldClose(*this)) {
        return;
    }
    close();
}

void Popover::_userRequestedClose()
{
    if (_windowBehavior == PopoverBehavior::Transient) {
        performClose();
    }
}

void Popover::_place()
{
    if (_anchorView == nullptr) {
        return;
    }
    // A content size with either side at zero or less counts as unset and gives way to the
    // window's own hint.
    const QSize size = _contentSize.isEmpty() ? _window->sizeHint() : _contentSize.toSize();
    // Rounds outwards to whole pixels: a rectangle from 10.4, 20 wide, becomes one from 10, 21
    // wide.
    const QRect local = _anchorRect.toAlignedRect();
    const QRect anchor(_anchorView->mapToGlobal(local.topLeft()), local.size());
    QScreen* screen = _anchorView->screen() != nullptr ? _anchorView->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect(QPoint(), QSize(INT_MAX, INT_MAX));

    RectEdge edge = _preferredEdge;
    QPoint origin = originOnEdge(anchor, size, edge);
    // The opposite edge is taken only if the window fits there; when neither side has room, the
    // preferred edge stays.
    if (!fitsAcross(room, origin, size, edge)) {
        const QPoint flipped = originOnEdge(anchor, size, opposite(edge));
        if (fitsAcross(room, flipped, size, opposite(edge))) {
            edge = opposite(edge);
            origin = flipped;
        }
    }
    // Shifts the window only along the chosen edge, as a shift on the other axis could push it
    // over the anchor.
    if (edge == RectEdge::MinX || edge == RectEdge::MaxX) {
        origin.setY(keptWithin(origin.y(), size.height(), room.top(), room.bottom()));
    } else {
        origin.setX(keptWithin(origin.x(), size.width(), room.left(), room.right()));
    }
    _window->setGeometry(QRect(origin, size));
}

} // namespace platform::ui
