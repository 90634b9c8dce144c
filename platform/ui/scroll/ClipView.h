#pragma once

#include "platform/ui/view/View.h"

#include <QPointer>
#include <QWidget>

namespace platform::ui {

class ScrollView;

// The content view of a scroll view: it shows part of its document view and
// scrolls by moving its bounds origin, which shifts the document's widget
// without changing the document's frame. The window's layout therefore
// sees the document unscrolled, at the clip view's top left: constraints
// between views in the document hold as they are, constraints from the
// document to views outside the scroll view relate to the document's
// unscrolled place, and a scroll step solves nothing. The bounds origin
// starts at minus the scroll view's top and left content insets, so the
// document begins inside them. Main thread only.
class ClipView : public QWidget, public View {
    Q_OBJECT

public:
    explicit ClipView(ScrollView& scrollView);
    ~ClipView() override;

    // Owned as a child widget; null when there is none.
    QWidget* documentView() const { return _documentView; }

    // The document's frame, in the clip view's coordinates; empty without a document.
    QRectF documentRect() const;
    // The part of the document in sight, in the document's coordinates.
    QRectF documentVisibleRect() const;

    // The nearest bounds origin that keeps the document in its range: from
    // minus the top inset to where the document's bottom meets the bottom
    // inset; horizontally it stays at minus the left inset.
    QPointF constrainScrollPoint(const QPointF& origin) const;
    // Moves the bounds origin there, constrained, and has the scroll view follow.
    void scrollToPoint(const QPointF& origin);

private:
    friend class ScrollView;

    void setDocumentView(QWidget* documentView);

    ScrollView& _scrollView;
    QPointer<QWidget> _documentView;
};

} // namespace platform::ui
