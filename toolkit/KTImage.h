#pragma once

#include "platform/ui/image/Image.h"

#include <QRectF>

// A picture that draws itself into a rectangle keeping its aspect ratio: it
// fills the rectangle's height when it is wider than tall, the rectangle's
// width otherwise, and is centred on the rectangle (so it may overflow it).
class KTImage : public platform::ui::Image {
public:
    KTImage() = default;
    explicit KTImage(const platform::ui::Image& image);

    // Where a picture of the size lands when drawn into the rectangle; the
    // rectangle itself when the sizes are equal.
    static QRectF targetRect(const QSizeF& imageSize, const QRectF& rect);
    // Draws the whole picture into targetRect(size(), rect), source over, fully opaque.
    void drawInRect(QPainter& painter, const QRectF& rect) const;
};
