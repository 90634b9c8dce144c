#pragma once

#include <QPointer>
#include <QRectF>
#include <QSizeF>

class QWidget;

namespace platform::ui {

class PopoverDelegate;
class PopoverWindow;

// The side of the anchor rectangle a popover stands on, in the view's
// coordinates (y grows downwards): MinY is above the rectangle, MaxY below.
enum class RectEdge { MinX, MaxX, MinY, MaxY };

enum class PopoverBehavior {
    // Closes on a click outside it or Escape, when the delegate agrees.
    Transient,
    // Closes only when its owner asks.
    ApplicationDefined,
};

// A content widget shown in a frameless window beside a rectangle of a view,
// on the preferred edge, or on the opposite edge when the screen has no room
// there; along the edge it is centred on the rectangle and kept on the screen.
// Main thread only.
class Popover {
public:
    // The space between the anchor rectangle and the popover's window.
    static constexpr int anchorGap = 4;

    Popover();
    ~Popover();
    Popover(const Popover&) = delete;
    Popover& operator=(const Popover&) = delete;

    // Not owned; it must outlive the popover or be cleared first.
    PopoverDelegate* delegate() const { return _delegate; }
    void setDelegate(PopoverDelegate* delegate) { _delegate = delegate; }

    // Takes effect at the next show().
    PopoverBehavior behavior() const { return _behavior; }
    void setBehavior(PopoverBehavior behavior) { _behavior = behavior; }

    // Owned, in the popover's window and filling it; a new one deletes the previous one.
    QWidget* contentWidget() const { return _contentWidget; }
    void setContentWidget(QWidget* widget);

    // The window's size (the content's own size while empty); a shown popover is resized and placed again at once.
    QSizeF contentSize() const { return _contentSize; }
    void setContentSize(QSizeF size);

    // Shows the popover at the rectangle, in the view's coordinates; a shown
    // popover moves there. Hooks: popoverWillShow, then popoverDidShow.
    void show(QRectF rect, QWidget* view, RectEdge preferredEdge);
    // Closes at once without asking the delegate. Hooks: popoverWillClose,
    // then popoverDidClose, the last thing the popover does.
    void close();
    // Closes when the delegate's popoverShouldClose agrees.
    void performClose();
    bool isShown() const { return _shown; }

    // The window, for inspection.
    QWidget* window() const;

private:
    friend class PopoverWindow;

    void _place();
    // The window's outside click and Escape, which a transient popover honours.
    void _userRequestedClose();

    PopoverDelegate* _delegate = nullptr;
    PopoverBehavior _behavior = PopoverBehavior::Transient;
    QPointer<QWidget> _contentWidget;
    QSizeF _contentSize;
    QRectF _anchorRect;
    QPointer<QWidget> _anchorView;
    RectEdge _preferredEdge = RectEdge::MaxX;
    PopoverWindow* _window;
    PopoverBehavior _windowBehavior = PopoverBehavior::Transient;
    bool _shown = false;
};

} // namespace platform::ui
