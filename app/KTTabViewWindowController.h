#pragma once

#include "platform/core/CallbackList.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

class KTTabViewController;
class KTWindow;

// The key of the main window's saved frame in the standard user defaults.
inline const QString KTWindowAutoSaveName = QStringLiteral("ktWindowAutoSaveName");

// The main window of dock mode and its tab container. It restores and saves
// the window's frame, and turns the window's width into the layout mode of
// the shared settings, which every screen sizes itself by:
// < 390 gives 0, < 480 gives 1, up to 980 gives 2, wider (or no number) 3.
// Main thread only.
class KTTabViewWindowController : public QObject {
    Q_OBJECT

public:
    // Takes the window; without one, makes a new KTWindow. Restores the
    // saved frame (tour finished) or centres the 430 x 540 tour frame, whose
    // later changes are saved from the tour's end on; sets
    // the layout mode, puts the tab container's view into the window,
    // observes resizes and full screen, and fetches the card screen.
    explicit KTTabViewWindowController(KTWindow* window = nullptr);
    ~KTTabViewWindowController() override;

    KTWindow* window() const { return _window.get(); }
    // Null once cleared.
    KTTabViewController* tabViewController() const { return _tabViewController.get(); }
    // Drops the tab container and its view (the application delegate, on a
    // switch to menu-bar mode).
    void clearTabViewController();

    // Writes the layout mode for the width into the shared settings, on
    // every call.
    void _updateSettingsForWindowSize(QSizeF size);
    // A frame of that size centred on the primary screen (a missing screen counts as 0 x 0).
    static QRect _centeredFrameWithSize(QSize size);

    // The layout mode of a width, as _updateSettingsForWindowSize() writes it.
    static unsigned layoutModeForWidth(double width);

protected:
    // Saves the frame shortly after the window last moved or changed size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _setCardControllerAndWindowFrame();
    void _addWindowObservers();
    void _windowDidResize();
    void _windowWillEnterFullScreen();
    void _windowDidExitFullScreen();
    void _saveFrame();

    std::unique_ptr<KTWindow> _window;
    std::unique_ptr<KTTabViewController> _tabViewController;
    bool _autosavesFrame = false;
    std::vector<platform::Registration> _observers;
    QTimer _saveTimer;
};
