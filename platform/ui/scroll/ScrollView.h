#pragma once

#include "platform/ui/scroll/Scroller.h"
#include "platform/ui/view/View.h"

#include <QMarginsF>
#include <QPointer>
#include <QWidget>

class QWheelEvent;

namespace platform::ui {

class ClipView;
class ScrollDocument;

// A view that shows a document view through its clip view and scrolls it
// vertically, with an overlay scroller over the content's trailing edge.
// Scrolling moves the clip view's bounds origin only (ClipView): a scroll
// step solves no constraints. Content insets keep the document clear of the
// scroll view's edges (the document starts below the top inset and can
// scroll until its bottom meets the bottom inset); scroller insets move the
// scroller from where the content insets put it (negative values outwards).
// The scroll view takes every wheel event that reaches it, also when it is
// at either end or has nothing to scroll, so that no view behind it sees
// one. A document that is also a ScrollDocument is told what is in sight
// and the width between the insets. Main thread only.
class ScrollView : public QWidget, public View {
    Q_OBJECT

public:
    // Points per notch of a mouse wheel, which reports no pixel deltas.
    static constexpr double wheelStep = 40;

    explicit ScrollView(QWidget* parent = nullptr);
    ~ScrollView() override;

    ClipView* contentView() const { return _clipView; }

    // Owned as a child widget of the clip view; a new one deletes the
    // previous one. It is placed by its frame or by constraints of its own
    // (in the clip view, whose top left is the document's unscrolled place).
    QWidget* documentView() const;
    void setDocumentView(QWidget* documentView);

    QMarginsF contentInsets() const { return _contentInsets; }
    // A document scrolled to its top stays at the top of the new insets.
    void setContentInsets(const QMarginsF& insets);
    QMarginsF scrollerInsets() const { return _scrollerInsets; }
    void setScrollerInsets(const QMarginsF& insets);

    // Owned; a new one deletes the previous one. A plain Scroller at first.
    Scroller* verticalScroller() const { return _verticalScroller; }
    void setVerticalScroller(Scroller* scroller);
    // Whether the scroller shows at all (it never shows while the document fits); on at first.
    bool hasVerticalScroller() const { return _hasVerticalScroller; }
    void setHasVerticalScroller(bool has);
    // Whether the scroller fades out when idle; off at first.
    bool autohidesScrollers() const { return _autohidesScrollers; }
    void setAutohidesScrollers(bool autohides);

    // The part of the document in sight, in the document's coordinates.
    QRectF documentVisibleRect() const;
    // Scrolls so that the document's point stands at the top of the content
    // area (below the top inset), as far as the document's range allows.
    void scrollPoint(const QPointF& documentPoint);
    // Scrolls as little as needed to bring the rectangle, in the document's
    // coordinates, into the content area (its top when it is taller);
    // returns whether it scrolled.
    bool scrollRectToVisible(const QRectF& documentRect);
    // Scrolls by the vertical delta: a positive one moves towards the document's top.
    void scrollBy(double deltaY);

    // Brings the scroller and the document up to date with the clip view's
    // bounds after it moved; ClipView::scrollToPoint calls it.
    void reflectScrolledClipView();
    // Places the clip view and the scroller for the current size and insets
    // and keeps the scroll position inside the document's range.
    void tile();

    // The scroll view that shows the widget's document, or null.
    static ScrollView* enclosingScrollView(const QWidget* widget);

protected:
    void layoutSubviews() override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateScroller();
    void scrollerMoved(int value);
    ScrollDocument* scrollDocument() const;

    ClipView* _clipView;
    QPointer<Scroller> _verticalScroller;
    QMarginsF _contentInsets;
    QMarginsF _scrollerInsets;
    bool _hasVerticalScroller = true;
    bool _autohidesScrollers = false;
    // While the scroller is being set from the clip view, its value changes are not the user's.
    bool _reflecting = false;
};

} // namespace platform::ui
