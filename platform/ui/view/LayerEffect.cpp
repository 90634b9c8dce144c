/*
 * Paints its source with an opacity and rounded corners. At zero opacity nothing is drawn, and an
 * opaque source without a radius is drawn directly; otherwise the source is rendered to a pixmap
 * first, so overlapping parts fade as one picture. The setters ask for a repaint only when the
 * value changes.
 */
#include "platform/ui/view/LayerEffect.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace platform::ui {

LayerEffect::LayerEffect(QObject* parent)
    : QGraphicsEffect(parent)
{
}

void LayerEffect::setOpacity(double opacity)
{
    if (opacity != _opacity) {
        _opacity = opacity;
        update();
    }
}

void LayerEffect::setClipRadius(double radius)
{
    if (radius != _clipRadius) {
        _clipRadius = radius;
        update();
    }
}

void LayerEffect::draw(QPainter* painter)
{
    if (_opacity <= 0) {
        return;
    }
    if (_clipRadius <= 0 && _opacity >= 1) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (source.isNull()) {
        return;
    }
    painter->save();
    // Multiplied with what the painter already has: 0.5 within 0.5 paints at 0.25.
    painter->setOpacity(painter->opacity() * _opacity);
    if (_clipRadius <= 0) {
        painter->drawPixmap(offset, source);
        painter->restore();
        return;
    }
    // A clip path would cut the corners without antialiasing; an
    // antialiased mask keeps them as smooth as the painted background.
    const qreal ratio = source.devicePixelRatio();
    QImage mask(source.size(), QImage::Format_ARGB32_Premultiplied);
    mask.setDevicePixelRatio(ratio);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.setPen(Qt::NoPen);
        maskPainter.setBrush(Qt::black);
        // Moved by -offset because the mask starts at the pixmap's corner, not at the source's
        // origin.
        const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates).translated(-offset);
        maskPainter.drawRoundedRect(bounds, _clipRadius, _clipRadius);
    }
    QImage clipped = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter clipPainter(&clipped);
        // DestinationIn scales each pixel by the mask's alpha: kept inside, gone outside, partly
        // clear along the curve.
        clipPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        clipPainter.drawImage(0, 0, mask);
    }
    painter->drawImage(offset, clipped);
    painter->restore();
}

} // namespace platform::ui
