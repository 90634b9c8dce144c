/*
 * Paints either a frame along the widget's edge or a ring with a line running from it at half
 * height, as the flag says.
 */
#include "platform/ui/table/TableDropIndicator.h"

#include <QPainter>
#include <QPalette>

namespace platform::ui {

namespace {

constexpr double kStrokeWidth = 2;
constexpr double kRingDiameter = 6;

} // namespace

TableDropIndicator::TableDropIndicator(QWidget* parent)
    : QWidget(parent)
    , View(this)
{
    // Drops are found by the table under the pointer, not by this line.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TableDropIndicator::~TableDropIndicator() = default;

void TableDropIndicator::setFramesRow(bool frames)
{
    _framesRow = frames;
    update();
}

void TableDropIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), kStrokeWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so an inset of half the stroke, 1 here, keeps the stroke
    // inside the widget.
    const QRectF area = QRectF(rect()).adjusted(kStrokeWidth / 2, kStrokeWidth / 2, -kStrokeWidth / 2,
                                                -kStrokeWidth / 2);
    if (_framesRow) {
        painter.drawRect(area);
        return;
    }
    const double middle = area.center().y();
    // At a height of 8 the area runs from 1 to 7 around a middle of 4, which the ring of 6 fills.
    const QRectF ring(area.left(), middle - kRingDiameter / 2, kRingDiameter, kRingDiameter);
    painter.drawEllipse(ring);
    painter.drawLine(QPointF(ring.right(), middle), QPointF(area.right(), middle));
}

} // namespace platform::ui
