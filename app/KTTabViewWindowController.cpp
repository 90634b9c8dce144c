/*
 * Keeps the main window's frame across launches and turns its width into the layout mode shared by
 * the screens. The constructor sets the frame, then the mode, then starts observing, and builds
 * the tab container's view last. From then on a size change takes two paths: the resize
 * notification updates the mode at once, while the window's own move and resize events restart a
 * timer whose end writes the frame. Both saving and its suppression during the tour hang on one
 * flag, _autosavesFrame.
 */
#include "app/KTTabViewWindowController.h"

#include "platform/core/NotificationCenter.h"
#include "platform/defaults/UserDefaults.h"
#include "service/KTSettingsObject.h"
#include "service/KTUserDefaults.h"
#include "toolkit/KTView.h"
#include "toolkit/KTWindow.h"
#include "toolkit/KTWindowResizeNotifier.h"
#include "app/KTTabViewController.h"
#include "preferences/KTTourViewController.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <chrono>
#include <cmath>

namespace {

// The frame is saved once the window has stood still this long.
constexpr std::chrono::milliseconds kFrameSaveDelay(300);

constexpr QSize kTourFrameSize(430, 540);
// The first two limits are the lowest widths of their modes; the last is the highest width still
// counted as large.
constexpr double kMediumWidth = 390;
constexpr double kLargeWidth = 480;
constexpr double kLargestLargeWidth = 980;

// Measures the whole screen, panels included, and falls back to the primary screen when there is
// no window.
QSize screenSize(const QWidget* window)
{
    const QScreen* screen = window && window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(0, 0);
}

// Rounds a half up: 1081 and 540 leave 541, so 270.5 becomes 271. A length greater than the
// screen's gives a negative offset.
int centredOffset(int screenLength, int length)
{
    return static_cast<int>(std::ceil(static_cast<float>(screenLength - length) / 2.0f));
}

} // namespace

// _window is declared before _tabViewController, so the tab container is destroyed first, while
// the window still exists.
KTTabViewWindowController::KTTabViewWindowController(KTWindow* window)
    : _window(window ? window : new KTWindow)
    , _tabViewController(std::make_unique<KTTabViewController>())
{
    _setCardControllerAndWindowFrame();
    // Must follow the view's construction: until then there is no card screen and the fetch would
    // do nothing.
    _tabViewController->fetchData();
}

KTTabViewWindowController::~KTTabViewWindowController()
{
    // The handlers capture this, so they go before anything else is torn down.
    _observers.clear();
    _window->removeEventFilter(this);
    // A running timer means a move or resize not yet written; it is saved now instead of being
    // lost.
    if (_saveTimer.isActive()) {
        _saveFrame();
    }
}

// The window and its observers stay; the handlers use the window alone and so keep working without
// a tab container.
void KTTabViewWindowController::clearTabViewController()
{
    _tabViewController.reset();
}

void KTTabViewWindowController::_setCardControllerAndWindowFrame()
{
    if (KTUserDefaults::sharedInstance().onGetDidFinishTour()) {
        _autosavesFrame = true;
        // With no saved frame the window keeps the one it came with.
        if (const std::optional<QByteArray> saved =
                platform::UserDefaults::standard().dataForKey(KTWindowAutoSaveName)) {
            _window->restoreGeometry(*saved);
        }
    } else {
        _window->setGeometry(_centeredFrameWithSize(kTourFrameSize));
    }

    // Nothing observes resizes yet, so the mode for the starting frame is set by hand.
    _updateSettingsForWindowSize(_window->size());

    // Observing before the screens are built puts this controller first
    // among the resize observers, so the screens measure with the new mode.
    _addWindowObservers();

    auto* content = static_cast<KTView*>(_window->contentView());
    KTView* tabView = _tabViewController->view();
    content->addSubview(*tabView);
    tabView->pinEdges(*content);
}

void KTTabViewWindowController::_addWindowObservers()
{
    KTWindowResizeNotifier::install();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Any window's notifications: the handlers measure this window alone.
    _observers.push_back(center.addObserver(KTWindowDidResizeNotification,
                                            [this](const platform::Notification&) { _windowDidResize(); }));
    _observers.push_back(center.addObserver(KTWindowWillEnterFullScreenNotification,
                                            [this](const platform::Notification&) { _windowWillEnterFullScreen(); }));
    _observers.push_back(center.addObserver(KTWindowDidExitFullScreenNotification,
                                            [this](const platform::Notification&) { _windowDidExitFullScreen(); }));
    // From the tour's end on, the frame the user gives the window is kept.
    _observers.push_back(center.addObserver(KTTourCompleteNotification,
                                            [this](const platform::Notification&) { _autosavesFrame = true; }));
    _saveTimer.setSingleShot(true);
    _saveTimer.setInterval(kFrameSaveDelay);
    connect(&_saveTimer, &QTimer::timeout, this, &KTTabViewWindowController::_saveFrame);
    _window->installEventFilter(this);
}

bool KTTabViewWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // A drag or resize moves the window many times a second: the frame is
    // written once it has come to rest.
    if (watched == _window.get() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        // Starting a running timer begins its wait again: events at 0, 100 and 200 ms lead to one
        // save at about 500 ms.
        _saveTimer.start();
    }
    return QObject::eventFilter(watched, event);
}

void KTTabViewWindowController::_windowDidResize()
{
    _updateSettingsForWindowSize(_window->size());
}

void KTTabViewWindowController::_windowWillEnterFullScreen()
{
    // The window still has its old size at this point, so the mode is taken from the screen it is
    // about to fill.
    const QSize screen = screenSize(_window.get());
    _window->setMaximumSize(screen);
    _updateSettingsForWindowSize(screen);
}

void KTTabViewWindowController::_windowDidExitFullScreen()
{
    _window->setMaximumSize(KTWindow::kMaximumSize);
}

void KTTabViewWindowController::_saveFrame()
{
    // A full-screen frame is never stored, so the last saved normal frame survives.
    if (!_autosavesFrame || _window->isFullScreen()) {
        return;
    }
    platform::UserDefaults::standard().setData(_window->saveGeometry(), KTWindowAutoSaveName);
}

// For example, 389 is small, 390 medium, 480 and 980 large, 981 extra large.
unsigned KTTabViewWindowController::layoutModeForWidth(double width)
{
    if (width < kMediumWidth) {
        return KTWindowLayoutModeSmall;
    }
    if (width < kLargeWidth) {
        return KTWindowLayoutModeMedium;
    }
    if (width <= kLargestLargeWidth) {
        return KTWindowLayoutModeLarge;
    }
    // Wider, or not a number.
    return KTWindowLayoutModeExtraLarge;
}

void KTTabViewWindowController::_updateSettingsForWindowSize(QSizeF size)
{
    KTSettingsObject::sharedSettings().setWindowLayoutMode(
        static_cast<KTWindowLayoutMode>(layoutModeForWidth(size.width())));
}

// On a 1920 x 1080 screen the 430 x 540 tour frame lands at 745, 270.
QRect KTTabViewWindowController::_centeredFrameWithSize(QSize size)
{
    const QSize screen = screenSize(nullptr);
    return {centredOffset(screen.width(), size.width()), centredOffset(screen.height(), size.height()), size.width(),
            size.height()};
}
