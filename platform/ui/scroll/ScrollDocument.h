#pragma once

#include <QRectF>

namespace platform::ui {

// A document view that follows what its scroll view shows, carried as a
// second base: a table that keeps views only for the rows in sight, and
// takes the width between the content insets. Called on the main thread,
// synchronously from the scroll or the layout that caused it.
class ScrollDocument {
public:
    virtual ~ScrollDocument();

    // After the clip view scrolled, changed size or was given new insets;
    // the rectangle is in the document's coordinates.
    virtual void visibleRectDidChange(const QRectF& visibleRect) = 0;
    // The width the clip view shows between its left and right content insets.
    virtual void contentWidthDidChange(double width);
};

} // namespace platform::ui
