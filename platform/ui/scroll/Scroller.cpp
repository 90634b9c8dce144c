/*
 * Draws the overlay knob with a style sheet and fades it through the view's alpha. One single-shot
 * timer drives the fading: scrolling and the pointer's leaving start it, and the pointer's entry
 * stops it. The timer runs only while autohiding is on.
 */
#include "platform/ui/scroll/Scroller.h"

#include "platform/ui/animation/AnimationContext.h"

#include <QTimer>

namespace platform::ui {

namespace {

constexpr double kFadeDuration = 0.3;

// A dark knob reads on the light backgrounds a plain scroll view has.
const QColor kDefaultKnobColor(0, 0, 0, 110);

// The track and the arrows are left out, as an overlay scroller has none.
QString overlayStyleSheet(const QColor& knob)
{
    // Each arg call fills the lowest marker left, so the calls must keep the order width, red,
    // green, blue, alpha. The margin of 2 on both sides leaves a knob 7 wide in the scroller's 11.
    return QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 0; }"
                          "QScrollBar::handle:vertical { background: rgba(%2, %3, %4, %5);"
                          " border-radius: 3px; min-height: 18px; margin: 2px; }"
                          "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
                          " { height: 0; border: none; background: transparent; }"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                          " { background: transparent; }")
        .arg(static_cast<int>(Scroller::overlayWidth))
        .arg(knob.red())
        .arg(knob.green())
        .arg(knob.blue())
        .arg(knob.alpha());
}

} // namespace

Scroller::Scroller(QWidget* parent)
    : QScrollBar(Qt::Vertical, parent)
    , View(this)
    , _idleTimer(std::make_unique<QTimer>())
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    setKnobColor(kDefaultKnobColor);
    _idleTimer->setSingleShot(true);
    _idleTimer->setInterval(autohideDelayMilliseconds);
    QObject::connect(_idleTimer.get(), &QTimer::timeout, this, [this] { fadeOut(); });
}

Scroller::~Scroller() = default;

void Scroller::setKnobColor(const QColor& color)
{
    _knobColor = color;
    setStyleSheet(overlayStyleSheet(color));
}

// Turning autohiding off also brings back a scroller that has already faded. Turning it on with
// the pointer inside starts no timer; leaveEvent does that later.
void Scroller::setAutohides(bool autohides)
{
    _autohides = autohides;
    if (!autohides) {
        _idleTimer->stop();
        setAlpha(1);
    } else if (!_pointerInside) {
        _idleTimer->start();
    }
}

void Scroller::flash()
{
    setAlpha(1);
    if (_autohides && !_pointerInside) {
        // Starting a running timer begins its delay again, so continued scrolling keeps putting
        // the fade off.
        _idleTimer->start();
    }
}

void Scroller::enterEvent(QEnterEvent* event)
{
    _pointerInside = true;
    // A pending fade must not run under the pointer, even when the content has stopped scrolling.
    _idleTimer->stop();
    setAlpha(1);
    QScrollBar::enterEvent(event);
}

void Scroller::leaveEvent(QEvent* event)
{
    _pointerInside = false;
    if (_autohides) {
        _idleTimer->start();
    }
    QScrollBar::leaveEvent(event);
}

void Scroller::fadeOut()
{
    if (!_autohides || _pointerInside) {
        return;
    }
    AnimationContext::runAnimationGroup([this](AnimationContext& context) {
        context.setDuration(kFadeDuration);
        setAlpha(0);
    });
}

} // namespace platform::ui
