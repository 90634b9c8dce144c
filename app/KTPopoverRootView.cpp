/*
 * Builds the background outline from the current size and arrow state and fills it with a vertical
 * gradient on each paint. The setters store a value and schedule a repaint, so nothing derived is
 * cached.
 */
#include "app/KTPopoverRootView.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr double kArrowHalfWidth = 10;
constexpr double kCornerRadius = 8;

} // namespace

KTPopoverRootView::KTPopoverRootView(QWidget* parent)
    : KTGradientView(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void KTPopoverRootView::setArrowX(int arrowX)
{
    _arrowX = arrowX;
    update();
}

void KTPopoverRootView::setArrowVisible(bool visible)
{
    _arrowVisible = visible;
    update();
}

QPainterPath KTPopoverRootView::backgroundPath() const
{
    const double w = width();
    const double h = height();
    const double top = kArrowHeight;
    const double r = kCornerRadius;
    const double tip = _arrowX;

    QPainterPath path;
    if (_arrowVisible) {
        // With width 400 and the tip at 200, the outline runs (200,0), (210,10), (392,10), round
        // the body to (8,10), then (190,10) and back to the tip.
        path.moveTo(tip, 0);
        path.lineTo(tip + kArrowHalfWidth, top);
    } else {
        path.moveTo(r, top);
    }
    path.lineTo(w - r, top);
    // Both control points sit on the corner itself, which pulls the curve closer to it than a
    // circular arc.
    path.cubicTo(w, top, w, top, w, top + r);
    path.lineTo(w, h - r);
    path.cubicTo(w, h, w, h, w - r, h);
    path.lineTo(r, h);
    path.cubicTo(0, h, 0, h, 0, h - r);
    path.lineTo(0, top + r);
    path.cubicTo(0, top, 0, top, r, top);
    if (_arrowVisible) {
        path.lineTo(tip - kArrowHalfWidth, top);
    }
    path.closeSubpath();
    return path;
}

void KTPopoverRootView::paintEvent(QPaintEvent*)
{
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, onGetTopColor());
    gradient.setColorAt(1, onGetBottomColor());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(backgroundPath(), gradient);
}
