/*
 * Draws a combo box entirely by hand: paintEvent never calls the base painting, so the frame,
 * title and arrow seen are the ones drawn here. The enter and leave handlers flip one flag and ask
 * for a repaint, and paintEvent reads that flag to decide on the border. sizeHint and paintEvent
 * share the padding and chevron constants, so the measured width and the drawn layout must change
 * together.
 */
#include "toolkit/KTBorderlessPopUpButton.h"

#include "toolkit/KTVerticallyCenteredButtonCell.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHorizontalPadding = 8;
constexpr double kChevronWidth = 7;
constexpr double kChevronHeight = 4;
constexpr double kChevronGap = 6;
constexpr double kChevronLineWidth = 1.5;
constexpr double kBorderRadius = 4;
constexpr double kBorderWidth = 1;
constexpr double kVerticalPadding = 4;
const QColor kBorderColor(0xd9, 0xd9, 0xd9);
const QColor kChevronColor(0x86, 0x86, 0x86);

} // namespace

KTBorderlessPopUpButton::KTBorderlessPopUpButton(QWidget* parent)
    : QComboBox(parent)
    , View(this)
{
    setAttribute(Qt::WA_Hover);
    QComboBox::setFrame(false);
}

QSize KTBorderlessPopUpButton::sizeHint() const
{
    // The widest item sets the width, not the current one, so choosing another item does not
    // change the hint. The fixed parts add 8 + 6 + 7 + 8 = 29: a widest title of 50.3 gives 79.3,
    // rounded up to 80, and an empty list gives 29.
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (int index = 0; index < count(); ++index) {
        widest = std::max(widest, metrics.horizontalAdvance(itemText(index)));
    }
    const double width = kHorizontalPadding + widest + kChevronGap + kChevronWidth + kHorizontalPadding;
    return QSize(static_cast<int>(std::ceil(width)),
                 static_cast<int>(std::ceil(metrics.height() + 2 * kVerticalPadding)));
}

QSize KTBorderlessPopUpButton::minimumSizeHint() const
{
    return sizeHint();
}

void KTBorderlessPopUpButton::enterEvent(QEnterEvent* event)
{
    _mouseInside = true;
    update();
    QComboBox::enterEvent(event);
}

void KTBorderlessPopUpButton::leaveEvent(QEvent* event)
{
    _mouseInside = false;
    update();
    QComboBox::leaveEvent(event);
}

void KTBorderlessPopUpButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    if (_mouseInside) {
        // A pen is centred on its path, so moving the path in by half the line width (0.5) keeps
        // the whole stroke inside the widget instead of clipping its outer half.
        const double inset = kBorderWidth / 2;
        painter.setPen(QPen(kBorderColor, kBorderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), kBorderRadius, kBorderRadius);
    }
    const QRectF titleRect =
        bounds.adjusted(kHorizontalPadding, 0, -(kHorizontalPadding + kChevronWidth + kChevronGap), 0);
    KTVerticallyCenteredButtonCell::drawTitle(painter, bounds, titleRect, currentText(), font(),
                                              palette().color(QPalette::ButtonText), Qt::AlignLeft);

    // At width 80 the chevron starts at 80 - 8 - 7 = 65, and the title ends at 80 - 21 = 59,
    // leaving the gap of 6.
    const double chevronLeft = bounds.right() - kHorizontalPadding - kChevronWidth;
    const double chevronTop = bounds.center().y() - kChevronHeight / 2;
    QPainterPath chevron;
    chevron.moveTo(chevronLeft, chevronTop);
    chevron.lineTo(chevronLeft + kChevronWidth / 2, chevronTop + kChevronHeight);
    chevron.lineTo(chevronLeft + kChevronWidth, chevronTop);
    painter.setPen(QPen(kChevronColor, kChevronLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
}
