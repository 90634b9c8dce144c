/*
 * Paints a label in two passes: a white rounded outline first, then the label's own text over it.
 */
#include "toolkit/KTItemCountTextField.h"

#include <QPainter>

namespace {

constexpr double kCornerRadius = 5;
constexpr double kOutlineWidth = 1;
// Half the line width, so that the whole line lies inside the bounds.
constexpr double kOutlineInset = 0.5;

} // namespace

KTItemCountTextField::KTItemCountTextField(QWidget* parent)
    : QLabel(parent)
    , View(this)
{
    // Text that looks like markup is shown literally instead of being taken for rich text.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAutoFillBackground(false);
}

void KTItemCountTextField::paintEvent(QPaintEvent* event)
{
    {
        // The inner block ends this painter before QLabel::paintEvent() opens its own: Qt allows
        // one active painter on a widget at a time.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(Qt::white), kOutlineWidth));
        painter.setBrush(Qt::NoBrush);
        const QRectF outline = QRectF(rect()).adjusted(kOutlineInset, kOutlineInset, -kOutlineInset, -kOutlineInset);
        painter.drawRoundedRect(outline, kCornerRadius, kCornerRadius);
    }
    QLabel::paintEvent(event);
}
