/*
 * Draws the pin from its members and turns mouse presses into selection changes. Setters that
 * alter the look only store the value and call update(), so painting follows later with whatever
 * the members then hold.
 */
#include "platform/location/PinAnnotationView.h"

#include <QMouseEvent>
#include <QPainter>

namespace platform::location {

namespace {

const QColor kDefaultTint(0xd9, 0x3b, 0x30);
const QColor kNeedleColor(0x70, 0x70, 0x70);
const QColor kHeadShine(255, 255, 255, 110);
constexpr double kHeadRadius = 7;
constexpr double kHeadTop = 1;
constexpr double kNeedleWidth = 2;
constexpr double kShineRadius = 2.5;

} // namespace

PinAnnotationView::PinAnnotationView(const Annotation& annotation, const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent)
    , View(this)
    , _annotation(annotation)
    , _reuseIdentifier(reuseIdentifier)
    , _pinTintColor(kDefaultTint)
{
    resize(static_cast<int>(width), static_cast<int>(height));
}

void PinAnnotationView::setAnnotation(const Annotation& annotation)
{
    _annotation = annotation;
    setToolTip(_canShowCallout ? annotation.title : QString());
    update();
}

void PinAnnotationView::setPinTintColor(const QColor& color)
{
    _pinTintColor = color;
    update();
}

// Selection is granted only with a callout and a title to show, so isSelected() can stay false
// after setSelected(true).
void PinAnnotationView::setSelected(bool selected)
{
    _selected = selected && _canShowCallout && !_annotation.title.isEmpty();
    setToolTip(_selected ? _annotation.title : QString());
}

void PinAnnotationView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The centre is (10, 8): the head spans 1 to 15 downwards, leaving room above for its outline.
    const QPointF headCentre(width / 2, kHeadTop + kHeadRadius);
    painter.setPen(QPen(kNeedleColor, kNeedleWidth, Qt::SolidLine, Qt::RoundCap));
    // The line stops at 33 because the round cap adds 1, bringing the tip to 34, where tipOffset()
    // puts it. The head is painted afterwards and covers the upper end.
    painter.drawLine(headCentre, QPointF(width / 2, height - kNeedleWidth / 2));
    painter.setPen(QPen(_pinTintColor.darker(), 1));
    painter.setBrush(_pinTintColor);
    painter.drawEllipse(headCentre, kHeadRadius, kHeadRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kHeadShine);
    painter.drawEllipse(headCentre - QPointF(kShineRadius, kShineRadius), kShineRadius, kShineRadius);
}

void PinAnnotationView::mousePressEvent(QMouseEvent* event)
{
    setSelected(!_selected);
    // Accepting keeps the press from travelling on to the parent widget.
    event->accept();
}

} // namespace platform::location
