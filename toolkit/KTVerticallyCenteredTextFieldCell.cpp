/*
 * Measures a value's wrapped height, centres it in the frame and draws it there, clipped to the
 * frame and in white when highlighted on a dark background.
 */
#include "toolkit/KTVerticallyCenteredTextFieldCell.h"

#include "toolkit/KTHelpers.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double kHalf = 0.5;

} // namespace

QRectF KTVerticallyCenteredTextFieldCell::titleRectForBounds(const QRectF& bounds, const QRectF& titleRect,
                                                             const QString& value, const QFont& font)
{
    const double textHeight = KTHelpers::_rectForText(value, font, titleRect.width(), std::nullopt).height();
    // Text that fills or exceeds the rectangle starts at its top, so its first lines stay visible
    // and the clip in drawInterior cuts the rest.
    if (titleRect.height() <= textHeight) {
        return titleRect;
    }
    QRectF result = titleRect;
    // Rounds up to a whole point: in a frame 41 high at y 0, text of 16 gives 12.5 and starts at
    // 13.
    result.moveTop(std::ceil(static_cast<float>((bounds.height() - textHeight) * kHalf + bounds.y())));
    result.setHeight(textHeight);
    return result;
}

void KTVerticallyCenteredTextFieldCell::drawInterior(QPainter& painter, const QRectF& frame, const QString& value,
                                                     const QFont& font, const QColor& color,
                                                     Qt::Alignment horizontalAlignment) const
{
    if (value.isEmpty()) {
        return;
    }
    const bool inverted = _highlighted && _backgroundStyle == BackgroundStyle::Dark;
    const QRectF target = titleRectForBounds(frame, frame, value, font);
    painter.save();
    painter.setClipRect(frame);
    painter.setFont(font);
    painter.setPen(inverted ? QColor(Qt::white) : color);
    painter.drawText(target, static_cast<int>(horizontalAlignment | Qt::AlignTop | Qt::TextWordWrap), value);
    painter.restore();
}
