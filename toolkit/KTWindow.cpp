/*
 * Builds a fixed-start main window around a KTView content view and keeps full-screen
 * announcements paired, however the change came about. The constructor sets the content view
 * first, since the band along its left edge is pinned to it. Entering through toggleFullScreen()
 * posts before the state changes, while leaving is posted from changeEvent() afterwards. Both
 * paths share _fullScreenAnnounced, which stops the same transition from being posted twice.
 */
#include "toolkit/KTWindow.h"

#include "platform/core/NotificationCenter.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTView.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

#include <cmath>

namespace {

constexpr int kFirstWidth = 400;
constexpr int kFirstHeight = 450;
constexpr QSize kMinimumSize(400, 450);
constexpr double kEffectsWidth = 80;
constexpr int kFullScreenKey = Qt::Key_F11;
// The dark material of the band, which darkens the translucent toolbar above it.
const QColor kEffectsColor(20, 14, 28);

QSize primaryScreenSize()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize(0, 0);
}

} // namespace

KTWindow::KTWindow(QWidget* parent)
    : QMainWindow(parent)
    , _userSettings(&KTSettingsObject::sharedSettings())
{
    auto* content = new KTView;
    setCentralWidget(content);
    setGeometry(_windowSize());
    _setVisualStyles();
    _prepareWindowEffects();
}

QRect KTWindow::_windowSize()
{
    const QSize screen = primaryScreenSize();
    // Rounds down, while _xOffset() rounds up: a height of 1085 gives 317 from 317.5, a width of
    // 1367 gives 484 from 483.5. With no screen the origin is (-200, -225).
    const int y = static_cast<int>(std::floor((screen.height() - kFirstHeight) / 2.0));
    return {_xOffset(), y, kFirstWidth, kFirstHeight};
}

int KTWindow::_xOffset()
{
    const QSize screen = primaryScreenSize();
    return static_cast<int>(std::ceil(static_cast<float>(screen.width() - kFirstWidth) / 2.0f));
}

QWidget* KTWindow::contentView() const
{
    return centralWidget();
}

void KTWindow::_setVisualStyles()
{
    setMinimumSize(kMinimumSize);
    setMaximumSize(kMaximumSize);
}

void KTWindow::_prepareWindowEffects()
{
    // The cast is unchecked, so the central widget must still be the KTView set by the
    // constructor.
    auto* content = static_cast<KTView*>(centralWidget());
    auto* effects = new KTView;
    effects->setObjectName(QStringLiteral("windowEffects"));
    effects->setBackgroundColor(kEffectsColor);
    content->addSubview(*effects);
    effects->pin(platform::ui::Attribute::Top, *content);
    effects->pin(platform::ui::Attribute::Left, *content);
    effects->pinWidth(kEffectsWidth);
    effects->pin(platform::ui::Attribute::Height, *content);
    _effectsView = effects;
}

void KTWindow::toggleFullScreen()
{
    if (isFullScreen()) {
        // The exit is announced by changeEvent(), once the state has changed.
        showNormal();
        return;
    }
    // Sets _fullScreenAnnounced too, so the state change that showFullScreen() brings about is not
    // announced again in changeEvent().
    _postFullScreenChange(true);
    showFullScreen();
}

void KTWindow::keyPressEvent(QKeyEvent* event)
{
    // F11, as Linux desktops have it, from wherever the focus is: the key
    // reaches the window when no control inside takes it.
    if (event->key() == kFullScreenKey && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
        toggleFullScreen();
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void KTWindow::closeEvent(QCloseEvent* event)
{
    // An accepted close event would let Qt go on with the close; ignoring it leaves hide() as the
    // only effect.
    event->ignore();
    hide();
}

void KTWindow::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    // Minimising or maximising also arrives here; with the flag already matching the full-screen
    // state, nothing is posted.
    const bool fullScreen = isFullScreen();
    if (fullScreen && !_fullScreenAnnounced) {
        // Entered by the window system: announced late, but before the
        // resize to the screen arrives.
        _postFullScreenChange(true);
    } else if (!fullScreen && _fullScreenAnnounced) {
        _postFullScreenChange(false);
    }
}

void KTWindow::_postFullScreenChange(bool fullScreen)
{
    // Recorded before posting, so an observer that triggers another state change meets the updated
    // flag.
    _fullScreenAnnounced = fullScreen;
    platform::NotificationCenter::defaultCenter().post(fullScreen ? KTWindowWillEnterFullScreenNotification
                                                                  : KTWindowDidExitFullScreenNotification,
                                                       static_cast<QWidget*>(this));
}
