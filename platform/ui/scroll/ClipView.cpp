/*
 * Scrolls by moving the bounds origin inside a range made from the document's frame and the scroll
 * view's insets. scrollToPoint constrains the origin first and calls the scroll view back only
 * when it changes, so a scroll against either end stops here.
 */
#include "platform/ui/scroll/ClipView.h"

#include "platform/ui/scroll/ScrollView.h"

#include <algorithm>

namespace platform::ui {

ClipView::ClipView(ScrollView& scrollView)
    : QWidget(&scrollView)
    , View(this)
    , _scrollView(scrollView)
{
}

ClipView::~ClipView() = default;

QRectF ClipView::documentRect() const
{
    const View* document = _documentView ? View::existing(_documentView) : nullptr;
    return document ? document->frame() : QRectF();
}

QRectF ClipView::documentVisibleRect() const
{
    const QRectF visible = bounds();
    return visible.translated(-documentRect().topLeft());
}

QPointF ClipView::constrainScrollPoint(const QPointF& origin) const
{
    const QMarginsF insets = _scrollView.contentInsets();
    const QRectF document = documentRect();
    const double top = document.top() - insets.top();
    // A document from 0 to 1000 with insets 10 and 20 in a height of 300 gives -10 to 720. A
    // document of 100 gives a bottom of -180, so the max below pins it to the top and keeps
    // clamp's bounds in order.
    const double bottom = document.bottom() + insets.bottom() - frame().height();
    return {document.left() - insets.left(), std::clamp(origin.y(), top, std::max(top, bottom))};
}

void ClipView::scrollToPoint(const QPointF& origin)
{
    const QPointF constrained = constrainScrollPoint(origin);
    if (constrained == boundsOrigin()) {
        return;
    }
    setBoundsOrigin(constrained);
    _scrollView.reflectScrolledClipView();
}

void ClipView::setDocumentView(QWidget* documentView)
{
    if (documentView == _documentView) {
        return;
    }
    delete _documentView.data();
    _documentView = documentView;
    if (documentView) {
        View& document = View::of(*documentView);
        addSubview(document);
    }
}

} // namespace platform::ui
