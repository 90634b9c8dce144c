/*
 * Paints a white rounded panel sized from the current bounds on each repaint.
 */
#include "toolkit/KTRoundedCornerView.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double kCornerRadius = 8;

} // namespace

KTRoundedCornerView::KTRoundedCornerView(QWidget* parent)
    : QWidget(parent)
    , View(this)
{
}

void KTRoundedCornerView::paintEvent(QPaintEvent*)
{
    const QSizeF size = bounds().size();
    // Bounds of 200.6 by 80.4 give a panel of 200 by 80, whose right and bottom edges fall on
    // whole points.
    const QRectF panel(0, 0, std::floor(size.width()), std::floor(size.height()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(Qt::white));
    painter.drawRoundedRect(panel, kCornerRadius, kCornerRadius);
}
