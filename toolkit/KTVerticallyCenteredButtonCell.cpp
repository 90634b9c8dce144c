/*
 * Places a button title by measuring its wrapped height, then draws it top-aligned in the
 * resulting rectangle, so the vertical position comes from titleRectForBounds alone.
 */
#include "toolkit/KTVerticallyCenteredButtonCell.h"

#include "toolkit/KTHelpers.h"

#include <QPainter>

namespace {

constexpr double kHalf = 0.5;

} // namespace

QRectF KTVerticallyCenteredButtonCell::titleRectForBounds(const QRectF& bounds, const QRectF& titleRect,
                                                          const QString& title, const QFont& font)
{
    QRectF result = titleRect;
    const double textHeight = KTHelpers::_rectForText(title, font, titleRect.width(), std::nullopt).height();
    if (titleRect.height() > textHeight) {
        // With bounds from 0 to 40 and a title rectangle 30 high, a title of 16 starts at (40 -
        // 16) / 2 = 12.
        result.moveTop((bounds.height() - textHeight) * kHalf + bounds.y());
    } else {
        // In the same bounds a title of 36 starts at 4 and ends at 40.
        result.moveTop(bounds.height() - textHeight);
    }
    result.setHeight(textHeight);
    return result;
}

void KTVerticallyCenteredButtonCell::drawTitle(QPainter& painter, const QRectF& bounds, const QRectF& titleRect,
                                               const QString& title, const QFont& font, const QColor& color,
                                               Qt::Alignment horizontalAlignment)
{
    if (title.isEmpty()) {
        return;
    }
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(titleRectForBounds(bounds, titleRect, title, font),
                     static_cast<int>(horizontalAlignment | Qt::AlignTop | Qt::TextWordWrap), title);
    painter.restore();
}
