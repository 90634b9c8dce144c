/*
 * Replaces the label's own painting with the cell's; titleRect gives the cell the same rectangle,
 * text and font, so it reports where the text is drawn.
 */
#include "toolkit/KTVerticallyCenteredTextField.h"

#include <QPainter>

KTVerticallyCenteredTextField::KTVerticallyCenteredTextField(QWidget* parent)
    : QLabel(parent)
    , View(this)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAutoFillBackground(false);
}

QRectF KTVerticallyCenteredTextField::titleRect() const
{
    const QRectF bounds(contentsRect());
    return KTVerticallyCenteredTextFieldCell::titleRectForBounds(bounds, bounds, text(), font());
}

void KTVerticallyCenteredTextField::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Only the horizontal alignment is passed on; the label's vertical alignment has no effect on
    // the drawing.
    _cell.drawInterior(painter, QRectF(contentsRect()), text(), font(), palette().color(foregroundRole()),
                       alignment() & Qt::AlignHorizontal_Mask);
}
