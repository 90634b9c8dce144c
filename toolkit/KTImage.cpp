/*
 * Draws an image centred on a rectangle with its proportions kept to within whole-point rounding,
 * restoring the painter's state afterwards.
 */
#include "toolkit/KTImage.h"

#include <QPainter>

#include <cmath>

KTImage::KTImage(const platform::ui::Image& image)
    : Image(image)
{
}

QRectF KTImage::targetRect(const QSizeF& imageSize, const QRectF& rect)
{
    const double w = imageSize.width();
    const double h = imageSize.height();
    const double W = rect.width();
    const double H = rect.height();
    if (w == W && h == H) {
        return rect;
    }
    // The image's shape alone picks the side to fill: 200 x 100 in a 50 x 50 rectangle becomes 100
    // x 50, starts 25 to the left and overhangs both sides. Square images fill the width.
    const QSizeF target = w > h ? QSizeF(std::floor(w / h * H), H) : QSizeF(W, std::floor(h / w * W));
    return QRectF(
        QPointF(rect.x() + std::floor(W / 2 - target.width() / 2), rect.y() + std::floor(H / 2 - target.height() / 2)),
        target);
}

void KTImage::drawInRect(QPainter& painter, const QRectF& rect) const
{
    // An empty size must stop here, since targetRect divides by the image's width or height.
    if (isNull() || size().isEmpty()) {
        return;
    }
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    draw(painter, targetRect(size(), rect));
    painter.restore();
}
