/*
 * Keeps an integer clamped to a range and a line edit that shows it. Arrow presses and the Up and
 * Down keys go through stepUp and stepDown to setIntegerValue, which clamps and rewrites the
 * field; typing arrives in takeValueFromText instead. These user paths end in valueChanged, while
 * setRange and setIntegerValue emit nothing themselves. The arrows are painted rather than being
 * child widgets, so painting and hit testing both take their place from _arrowsRect.
 */
#include "toolkit/KTStepper.h"

#include "toolkit/KTColor.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <limits>

namespace {

using platform::ui::Attribute;
using platform::ui::View;

constexpr QSizeF kFieldSize(40, 22);
constexpr double kArrowsSpacing = 4;
constexpr QSizeF kArrowsSize(13, 22);
constexpr double kArrowsRadius = 4;
constexpr double kChevronHalfWidth = 3;
constexpr double kChevronHeight = 2.5;
constexpr double kChevronOffset = 4.5;
constexpr int kDecimalBase = 10;
const QString kArrowsBorderColor = QStringLiteral("#c8c8c8");
const QString kChevronColor = QStringLiteral("#686868");
const QString kFieldTextColor = QStringLiteral("#333333");

} // namespace

KTStepper::KTStepper(QWidget* parent)
    : QWidget(parent)
    , View(this)
    , _countField(new QLineEdit)
{
    _countField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    KTColor::setTextColor(*_countField, KTColor::colorFromHexString(kFieldTextColor), QPalette::Text);
    _countField->installEventFilter(this);
    // textEdited fires for the user's edits but not for setText, so _showValue can rewrite the
    // field without coming back into takeValueFromText.
    connect(_countField, &QLineEdit::textEdited, this, &KTStepper::takeValueFromText);
    View& field = View::of(*_countField);
    addSubview(field);
    field.pinSize(kFieldSize);
    field.pin(Attribute::Left, *this);
    field.pin(Attribute::CenterY, *this);
    setFocusProxy(_countField);
    _showValue();
}

KTStepper::~KTStepper() = default;

void KTStepper::setRange(std::int64_t minimum, std::int64_t maximum)
{
    _minValue = minimum;
    // std::clamp needs a lower bound that is not above the upper one, so a reversed range
    // collapses onto its minimum: setRange(5, 2) holds 5 to 5.
    _maxValue = std::max(minimum, maximum);
    setIntegerValue(_value);
}

void KTStepper::setIntegerValue(std::int64_t value)
{
    _value = std::clamp(value, _minValue, _maxValue);
    _showValue();
}

void KTStepper::stepUp()
{
    // Comparing before adding keeps the sum from overflowing when the maximum is the largest
    // 64-bit value.
    setIntegerValue(_value < _maxValue ? _value + 1 : _value);
    emit valueChanged();
}

void KTStepper::stepDown()
{
    setIntegerValue(_value > _minValue ? _value - 1 : _value);
    emit valueChanged();
}

void KTStepper::takeValueFromText(const QString& text)
{
    _value = std::clamp(integerValueOfText(text), _minValue, _maxValue);
    // The text stays as typed while it reads as the value, so the caret stays where it is.
    if (text.trimmed() != QString::number(_value)) {
        // With the range 0 to 99, "150" becomes 99 and "007" becomes 7, and both are rewritten;
        // "12 " reads as 12 and keeps its space.
        _showValue();
    }
    emit valueChanged();
}

std::int64_t KTStepper::integerValueOfText(const QString& text)
{
    qsizetype index = 0;
    while (index < text.size() && text.at(index).isSpace()) {
        ++index;
    }
    bool negative = false;
    if (index < text.size() && (text.at(index) == u'-' || text.at(index) == u'+')) {
        negative = text.at(index) == u'-';
        ++index;
    }
    constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
    std::int64_t magnitude = 0;
    for (; index < text.size() && text.at(index).isDigit(); ++index) {
        // isDigit also accepts the decimal digits of other scripts, and digitValue turns them into
        // 0 to 9.
        const int digit = text.at(index).digitValue();
        // Tests before multiplying, so the magnitude cannot overflow. At 922337203685477580 a next
        // digit of 7 still fits and gives the 64-bit maximum, while an 8 lowers the limit to
        // 922337203685477579 and saturates.
        if (magnitude > (kHighest - digit) / kDecimalBase) {
            return negative ? std::numeric_limits<std::int64_t>::min() : kHighest;
        }
        magnitude = magnitude * kDecimalBase + digit;
    }
    return negative ? -magnitude : magnitude;
}

QSize KTStepper::sizeHint() const
{
    return QSizeF(kFieldSize.width() + kArrowsSpacing + kArrowsSize.width(), kFieldSize.height()).toSize();
}

QRectF KTStepper::_arrowsRect() const
{
    const double top = (height() - kArrowsSize.height()) / 2;
    // The left edge is fixed at 40 + 4 = 44, so extra width stays empty to the right of the
    // arrows; vertically they are centred like the field.
    return {QPointF(kFieldSize.width() + kArrowsSpacing, top), kArrowsSize};
}

void KTStepper::_showValue()
{
    _countField->setText(QString::number(_value));
}

void KTStepper::mousePressEvent(QMouseEvent* event)
{
    const QRectF arrows = _arrowsRect();
    if (event->button() != Qt::LeftButton || !arrows.contains(event->position()) || !isEnabled()) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // At a height of 22 the middle is 11: a press at y 10 steps up, one at 11 or below steps down.
    if (event->position().y() < arrows.center().y()) {
        stepUp();
    } else {
        stepDown();
    }
}

void KTStepper::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point inset centres the one-point border on whole pixels, so it stays inside the
    // rectangle.
    const QRectF arrows = _arrowsRect().adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(KTColor::colorFromHexString(kArrowsBorderColor), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(arrows, kArrowsRadius, kArrowsRadius);
    painter.drawLine(QPointF(arrows.left(), arrows.center().y()), QPointF(arrows.right(), arrows.center().y()));

    const QPointF centre = arrows.center();
    QPainterPath chevrons;
    // Each moveTo starts a separate open stroke. With the centre at y 11 the upper chevron runs
    // from 7.75 to its tip at 5.25, the lower one from 14.25 to 16.75.
    chevrons.moveTo(centre.x() - kChevronHalfWidth, centre.y() - kChevronOffset + kChevronHeight / 2);
    chevrons.lineTo(centre.x(), centre.y() - kChevronOffset - kChevronHeight / 2);
    chevrons.lineTo(centre.x() + kChevronHalfWidth, centre.y() - kChevronOffset + kChevronHeight / 2);
    chevrons.moveTo(centre.x() - kChevronHalfWidth, centre.y() + kChevronOffset - kChevronHeight / 2);
    chevrons.lineTo(centre.x(), centre.y() + kChevronOffset + kChevronHeight / 2);
    chevrons.lineTo(centre.x() + kChevronHalfWidth, centre.y() + kChevronOffset - kChevronHeight / 2);
    painter.setPen(QPen(KTColor::colorFromHexString(kChevronColor), 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(chevrons);
}

bool KTStepper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == _countField && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up) {
            stepUp();
            // Returning true keeps the key from reaching the field.
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            stepDown();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
