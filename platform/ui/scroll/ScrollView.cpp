/*
 * Turns wheel steps, scroller moves and requests in document coordinates into a bounds origin of
 * the clip view. These scrolls go through ClipView::scrollToPoint, which calls
 * reflectScrolledClipView back once the origin has moved. Changes of size, insets or document end
 * in tile, which sets the origin directly and so does not flash the scroller. The document's own
 * resizes and moves arrive through an event filter, installed and removed along with the document.
 */
#include "platform/ui/scroll/ScrollView.h"

#include "platform/ui/scroll/ClipView.h"
#include "platform/ui/scroll/ScrollDocument.h"
#include "platform/ui/scroll/Scroller.h"

#include <QEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {

// A wheel notch as Qt reports it, in eighths of a degree.
constexpr double kAngleDeltaPerNotch = 120;
// The scroller stands above every other subview.
constexpr double kScrollerZPosition = 1;

} // namespace

ScrollView::ScrollView(QWidget* parent)
    : QWidget(parent)
    , View(this)
    , _clipView(new ClipView(*this))
{
    View::addSubview(*_clipView);
    // Comes after the clip view is in place, because setting a scroller ends in tile, which lays
    // out both.
    setVerticalScroller(new Scroller);
}

ScrollView::~ScrollView()
{
    // Child widgets are deleted by the QWidget base destructor, so the document is still alive
    // here and must stop sending its events to a scroll view that is half destroyed.
    if (QWidget* document = documentView()) {
        document->removeEventFilter(this);
    }
}

QWidget* ScrollView::documentView() const
{
    return _clipView->documentView();
}

void ScrollView::setDocumentView(QWidget* documentView)
{
    // Has to come before the clip view takes the new document, as that deletes the previous one.
    if (QWidget* previous = _clipView->documentView(); previous && previous != documentView) {
        previous->removeEventFilter(this);
    }
    _clipView->setDocumentView(documentView);
    if (documentView) {
        // The document's size sets the scroll range; its resize is the sign to follow.
        documentView->installEventFilter(this);
    }
    tile();
}

void ScrollView::setContentInsets(const QMarginsF& insets)
{
    const QPointF origin = _clipView->boundsOrigin();
    const QRectF document = _clipView->documentRect();
    // Judged with the old insets, before they are replaced. With a top inset going from 10 to 30,
    // an origin of -10 is at the top and shifts by -20 to -30; an origin further down keeps its
    // value unless the new range excludes it.
    const bool atTop = origin.y() <= document.top() - _contentInsets.top();
    const double shift = atTop ? _contentInsets.top() - insets.top() : 0;
    _contentInsets = insets;
    // constrainScrollPoint reads the insets back from this object, so they must be stored first.
    _clipView->setBoundsOrigin(_clipView->constrainScrollPoint(origin + QPointF(0, shift)));
    tile();
}

void ScrollView::setScrollerInsets(const QMarginsF& insets)
{
    _scrollerInsets = insets;
    tile();
}

void ScrollView::setVerticalScroller(Scroller* scroller)
{
    if (scroller == _verticalScroller) {
        return;
    }
    delete _verticalScroller.data();
    _verticalScroller = scroller;
    if (!scroller) {
        return;
    }
    View::addSubview(*scroller);
    scroller->setZPosition(kScrollerZPosition);
    scroller->setAutohides(_autohidesScrollers);
    QObject::connect(scroller, &QScrollBar::valueChanged, this, [this](int value) { scrollerMoved(value); });
    tile();
}

void ScrollView::setHasVerticalScroller(bool has)
{
    _hasVerticalScroller = has;
    updateScroller();
}

void ScrollView::setAutohidesScrollers(bool autohides)
{
    _autohidesScrollers = autohides;
    if (_verticalScroller) {
        _verticalScroller->setAutohides(autohides);
    }
}

QRectF ScrollView::documentVisibleRect() const
{
    return _clipView->documentVisibleRect();
}

void ScrollView::scrollPoint(const QPointF& documentPoint)
{
    const QPointF inClip = documentPoint + _clipView->documentRect().topLeft();
    // With the document at 0 and a top inset of 10, point 200 gives origin 190, which puts the
    // point 10 below the clip view's edge. The 0 for x is replaced when the point is constrained.
    _clipView->scrollToPoint(QPointF(0, inClip.y() - _contentInsets.top()));
}

bool ScrollView::scrollRectToVisible(const QRectF& documentRect)
{
    const QRectF target = documentRect.translated(_clipView->documentRect().topLeft());
    const QRectF bounds = _clipView->bounds();
    const double areaTop = bounds.top() + _contentInsets.top();
    const double areaBottom = bounds.bottom() - _contentInsets.bottom();
    double originY = bounds.top();
    // With height 300, insets 10 and 20 and origin 0, the content area runs from 10 to 280. A
    // rectangle from 290 to 320 gives origin 320 + 20 - 300 = 40; one already inside leaves the
    // origin alone.
    if (target.top() < areaTop || target.height() > areaBottom - areaTop) {
        originY = target.top() - _contentInsets.top();
    } else if (target.bottom() > areaBottom) {
        originY = target.bottom() + _contentInsets.bottom() - bounds.height();
    }
    const QPointF before = _clipView->boundsOrigin();
    _clipView->scrollToPoint(QPointF(bounds.left(), originY));
    // Compares the real origins, since the constraint may have cut the wanted one short.
    return _clipView->boundsOrigin() != before;
}

void ScrollView::scrollBy(double deltaY)
{
    const QPointF origin = _clipView->boundsOrigin();
    _clipView->scrollToPoint(QPointF(origin.x(), origin.y() - deltaY));
}

void ScrollView::reflectScrolledClipView()
{
    updateScroller();
    if (_verticalScroller && !_verticalScroller->isHidden()) {
        _verticalScroller->flash();
    }
    if (ScrollDocument* document = scrollDocument()) {
        document->visibleRectDidChange(documentVisibleRect());
    }
}

void ScrollView::tile()
{
    const QSizeF size = frame().size();
    _clipView->setFrame(QRectF(QPointF(), size));
    if (_verticalScroller) {
        const double right = _contentInsets.right() + _scrollerInsets.right();
        const double top = _contentInsets.top() + _scrollerInsets.top();
        const double bottom = _contentInsets.bottom() + _scrollerInsets.bottom();
        _verticalScroller->setFrame(QRectF(size.width() - right - Scroller::overlayWidth, top,
                                           Scroller::overlayWidth, std::max(0.0, size.height() - top - bottom)));
    }
    // The document hears its width before the origin is constrained, because it may change its
    // height in answer and so the scroll range.
    if (ScrollDocument* document = scrollDocument()) {
        document->contentWidthDidChange(std::max(0.0, size.width() - _contentInsets.left() - _contentInsets.right()));
    }
    _clipView->setBoundsOrigin(_clipView->constrainScrollPoint(_clipView->boundsOrigin()));
    updateScroller();
    if (ScrollDocument* document = scrollDocument()) {
        document->visibleRectDidChange(documentVisibleRect());
    }
}

ScrollView* ScrollView::enclosingScrollView(const QWidget* widget)
{
    for (const QWidget* ancestor = widget; ancestor && !ancestor->isWindow(); ancestor = ancestor->parentWidget()) {
        // Tests the parent at each step, so the document itself finds its scroll view, while a
        // clip view passed in finds only one further out. The walk stops at the window.
        if (auto* clip = qobject_cast<const ClipView*>(ancestor->parentWidget())) {
            return &clip->_scrollView;
        }
    }
    return nullptr;
}

void ScrollView::layoutSubviews()
{
    tile();
}

void ScrollView::wheelEvent(QWheelEvent* event)
{
    // Pixel deltas are used as they are. Without them the angle is scaled, so half a notch, 60,
    // scrolls 20 points.
    const double delta = !event->pixelDelta().isNull()
                             ? event->pixelDelta().y()
                             : event->angleDelta().y() / kAngleDeltaPerNotch * wheelStep;
    if (delta != 0) {
        scrollBy(delta);
    }
    // Taken at either end too: a wheel that runs on past the end must not reach the views behind.
    event->accept();
}

bool ScrollView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == documentView() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        const QPointF origin = _clipView->boundsOrigin();
        const QPointF constrained = _clipView->constrainScrollPoint(origin);
        // A document that shrinks can leave the origin past its end: going from 1000 to 500 in a
        // height of 300 without insets pulls an origin of 700 back to 200. An origin still in
        // range only needs the scroller set again.
        if (constrained != origin) {
            _clipView->setBoundsOrigin(constrained);
            if (ScrollDocument* document = scrollDocument()) {
                document->visibleRectDidChange(documentVisibleRect());
            }
        }
        updateScroller();
    }
    return QWidget::eventFilter(watched, event);
}

void ScrollView::updateScroller()
{
    if (!_verticalScroller) {
        return;
    }
    const QRectF document = _clipView->documentRect();
    const double top = document.top() - _contentInsets.top();
    const double visible = _clipView->frame().height();
    // A document of 1000 with insets 10 and 20 in a height of 300 has a range of 730, so origins
    // -10 to 720 become scroller values 0 to 730. Rounding up keeps a fractional end within reach.
    const double range = document.height() + _contentInsets.top() + _contentInsets.bottom() - visible;
    // Both setRange, by clamping, and setValue can emit valueChanged; without the flag the rounded
    // value would come back through scrollerMoved and shift a fractional origin.
    _reflecting = true;
    _verticalScroller->setRange(0, std::max(0, static_cast<int>(std::ceil(range))));
    _verticalScroller->setPageStep(std::max(1, static_cast<int>(std::lround(visible))));
    _verticalScroller->setSingleStep(static_cast<int>(wheelStep));
    _verticalScroller->setValue(static_cast<int>(std::lround(_clipView->boundsOrigin().y() - top)));
    _reflecting = false;
    _verticalScroller->setHidden(!_hasVerticalScroller || range <= 0);
}

void ScrollView::scrollerMoved(int value)
{
    if (_reflecting) {
        return;
    }
    const double top = _clipView->documentRect().top() - _contentInsets.top();
    _clipView->scrollToPoint(QPointF(0, top + value));
}

ScrollDocument* ScrollView::scrollDocument() const
{
    // A cast across to the document's second base; it gives null for a plain widget as for no
    // document.
    return dynamic_cast<ScrollDocument*>(documentView());
}

} // namespace platform::ui
