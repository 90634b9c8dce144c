#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// The title painting of a button whose title sits centred vertically in it.
class KTVerticallyCenteredButtonCell {
public:
    KTVerticallyCenteredButtonCell() = delete;

    // The title rectangle in the bounds, starting from the toolkit's title
    // rectangle there: as high as the title wrapped at that width (0 with no
    // title) and centred vertically in the bounds, not rounded; a title
    // taller than that rectangle ends at the bounds' height instead.
    static QRectF titleRectForBounds(const QRectF& bounds, const QRectF& titleRect, const QString& title,
                                     const QFont& font);
    // Draws the title, wrapped and aligned horizontally as asked, into titleRectForBounds.
    static void drawTitle(QPainter& painter, const QRectF& bounds, const QRectF& titleRect, const QString& title,
                          const QFont& font, const QColor& color, Qt::Alignment horizontalAlignment);
};
