#pragma once

#include "app/KTTabViewControllerDelegate.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <memory>

class KTMenuBarWindowControllerDelegate;
class KTPanel;
class KTPopoverRootView;
class KTTabViewController;

// The drop-down panel of menu-bar mode and its own tab container. The panel
// is built on the first window() call; it opens 5 points below the status
// item with its arrow pointing at it, and closes on a click elsewhere, on
// Escape and on the status item's second click. Main thread only.
class KTMenuBarWindowController : public QObject, public KTTabViewControllerDelegate {
    Q_OBJECT

public:
    KTMenuBarWindowController();
    ~KTMenuBarWindowController() override;

    // The panel, built on first use with the tab container inside, which
    // then fetches once.
    KTPanel* window();
    bool isWindowLoaded() const { return _panel != nullptr; }
    // The panel's background; null before the panel is built.
    KTPopoverRootView* backgroundView() const;

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTMenuBarWindowControllerDelegate* delegate() const;
    void setDelegate(KTMenuBarWindowControllerDelegate* delegate);

    // The panel's tab container; null before the panel is built and once cleared.
    KTTabViewController* tabController() const { return _tabController.get(); }
    // Drops the tab container and its view (the application delegate, on a
    // switch to dock mode, after stopping its card screen's timer).
    void clearTabController();

    bool isShown() const { return _shown; }
    // Shows (fading in over 0.15 s) or hides (fading out over 0.1 s, gone
    // 0.2 s later) the panel and highlights the status item to match; nothing
    // when the value is already set. A show within the 0.2 s keeps the panel.
    void onSetShown(bool shown);
    // Closes the panel: hides it at once.
    void close();

    // Escape on the tab container with nothing of its own to close.
    void shouldCloseWindowWithCardController(KTTabViewController& controller) override;

    // The panel's frame under the status rectangle on the screen: centred
    // below it with a 5-point gap, kept 10 points inside the screen's right
    // edge and inside its left edge. Where it would run past the screen's bottom (a tray at the
    // bottom of the screen) it opens above the rectangle instead, as far
    // inside the screen as it fits.
    static QRect panelFrameForStatusRect(const QRect& statusRect, const QRect& screen);
    // The arrow tip's x in the panel for the status rectangle and the panel's x.
    static int arrowXForStatusRect(const QRect& statusRect, int panelX);

private:
    void _customizePanel();
    void _createCardController();
    void _fetchData();
    void _showPanel();
    void _hidePanel();
    // The status item's rectangle on screen; where the tray gives none, a
    // status-bar-high rectangle 42 wide centred over the mouse pointer.
    QRect _statusRectForWindow();
    void _updateArrow(const QRect& statusRect);
    void _windowDidResignKey();

    std::unique_ptr<KTPanel> _panel;
    std::unique_ptr<KTTabViewController> _tabController;
    KTMenuBarWindowControllerDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;
    bool _shown = false;
    // Counts the shows, so that a hide's delayed order-out knows whether the
    // panel was shown again meanwhile.
    std::uint64_t _showCount = 0;
};
