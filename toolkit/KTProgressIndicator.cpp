/*
 * Animates a ring of spokes with one timer. Each tick moves _step on by one place, wrapping at the
 * spoke count, and asks for a repaint, which turns each spoke's distance from _step into its
 * opacity. Whether the timer is active is the only record of running or stopped.
 */
#include "toolkit/KTProgressIndicator.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int kSpokes = 12;
// Twelve steps of 80 milliseconds make one turn in 960.
constexpr int kStepInterval = 80;
constexpr double kSide = 32;
constexpr double kInnerRadius = 0.45;
constexpr double kSpokeWidth = 0.15;
constexpr double kFullTurn = 360;
const QColor kSpokeColor(0x59, 0x55, 0x72);

} // namespace

KTProgressIndicator::KTProgressIndicator(QWidget* parent)
    : QWidget(parent)
    , View(this)
{
    setAttribute(Qt::WA_TranslucentBackground);
    _timer.setInterval(kStepInterval);
    connect(&_timer, &QTimer::timeout, this, [this] {
        _step = (_step + 1) % kSpokes;
        update();
    });
}

void KTProgressIndicator::startAnimation()
{
    // Starting an active QTimer restarts its interval, so repeated calls would hold back the next
    // step.
    if (!_timer.isActive()) {
        _timer.start();
        update();
    }
}

void KTProgressIndicator::stopAnimation()
{
    _timer.stop();
    // The repaint clears the last spokes. _step keeps its value, so a later start goes on from
    // there.
    update();
}

QSizeF KTProgressIndicator::intrinsicContentSize() const
{
    return {kSide, kSide};
}

void KTProgressIndicator::paintEvent(QPaintEvent*)
{
    if (!isAnimating()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = std::min(width(), height()) / 2.0;
    painter.translate(width() / 2.0, height() / 2.0);
    QPen pen(kSpokeColor);
    pen.setWidthF(radius * kSpokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // The spoke of the current step is darkest; those behind it fade.
        const int age = (_step - spoke + kSpokes) % kSpokes;
        QColor color = kSpokeColor;
        // With _step at 2, spoke 2 has age 0 and is opaque, spoke 1 has age 1 and alpha 0.92, and
        // spoke 3 has age 11 and alpha 0.08. Adding kSpokes before the remainder keeps the age
        // from going negative.
        color.setAlphaF(1.0 - double(age) / kSpokes);
        pen.setColor(color);
        painter.setPen(pen);
        painter.save();
        painter.rotate(kFullTurn * spoke / kSpokes);
        // At 32 by 32 the radius is 16 and the spoke runs from 7.2 to 13.6 points off the centre;
        // its round cap adds 1.2 and stays inside the circle.
        painter.drawLine(QPointF(0, -radius * kInnerRadius), QPointF(0, -radius + pen.widthF()));
        painter.restore();
    }
}
