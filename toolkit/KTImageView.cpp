/*
 * Paints one picture centred in the view. Setting a picture stores it, reports that the natural
 * size has changed and asks for a repaint. Painting works out the target afresh from the picture
 * and the current bounds, so a resize leaves no stored geometry to update.
 */
#include "toolkit/KTImageView.h"

#include <QPainter>
#include <QPainterPath>

KTImageView::KTImageView(QWidget* parent)
    : QWidget(parent)
    , View(this)
{
}

void KTImageView::setImage(const platform::ui::Image& image)
{
    _image = image;
    invalidateIntrinsicContentSize();
    update();
}

QSizeF KTImageView::intrinsicContentSize() const
{
    if (_image.isNull()) {
        return {noIntrinsicMetric, noIntrinsicMetric};
    }
    return _image.size();
}

void KTImageView::paintEvent(QPaintEvent*)
{
    const QSizeF imageSize = _image.size();
    if (_image.isNull() || imageSize.isEmpty() || bounds().isEmpty()) {
        return;
    }
    // A 200 by 100 picture in bounds of 100 by 100 becomes 100 by 50 and starts at y = 25.
    const QSizeF fitted = imageSize.scaled(bounds().size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((bounds().width() - fitted.width()) / 2, (bounds().height() - fitted.height()) / 2),
                        fitted);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (cornerRadius() > 0) {
        QPainterPath clip;
        clip.addRoundedRect(bounds(), cornerRadius(), cornerRadius());
        painter.setClipPath(clip);
    }
    _image.draw(painter, target);
}
