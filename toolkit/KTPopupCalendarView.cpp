/*
 * Puts a month calendar into a hand-drawn bubble and keeps the two aligned through one stored
 * value, the field's size. onSetPickerSize() passes it on to three constraints, and paintEvent()
 * derives the tab from it. A date goes in through setDateValue(); after `action` the owner reads
 * the picked one from selectedDay().
 */
#include "toolkit/KTPopupCalendarView.h"

#include "service/KTDayAndTime.h"
#include "platform/ui/view/Anchor.h"
#include "toolkit/KTCalendarStyle.h"

#include <QCalendarWidget>
#include <QPainter>
#include <QPainterPath>

namespace {

using platform::ui::Attribute;
using platform::ui::View;

constexpr QSizeF kCalendarSize(196, 160);
constexpr double kCalendarTop = 1;
constexpr double kCalendarLeft = 16;
constexpr double kStartingHeight = 190;
constexpr double kStartingWidth = 150;
constexpr double kChangingPriority = 999;
// Equal to kTabTop, so that the calendar's top falls exactly on the tab's bottom edge. The two
// have to change together.
constexpr double kCalendarBelowField = 20;
// 20 points above the field and 20 below the calendar; the bubble's bottom edge takes 10 of the
// latter.
constexpr double kExtraHeight = 40;
// Twice kCalendarLeft, which leaves the same 16 points on either side of the calendar.
constexpr double kExtraWidth = 32;

// The bubble: the tab's top 20 points below the view's top, its left edge
// and the body's sides 8 points in, the body's bottom 10 points up, corners of 10.
constexpr double kTabTop = 20;
constexpr double kSideInset = 8;
constexpr double kBottomInset = 10;
constexpr double kCorner = 10;
// The field starts 16 points into the view, so adding its width to this puts the tab's right edge
// on the field's right edge.
constexpr double kTabRight = 16;
constexpr double kShadowAlpha = 0.2;
constexpr double kShadowBlur = 4;
constexpr QPointF kShadowOffset(0, 3);
constexpr double kStrokeWhite = 0.2;
constexpr double kStrokeAlpha = 0.1;
constexpr double kFillWhite = 0.97;

// The calendar in the house colours: no stock navigation bar, no red weekends.
const QString kCalendarStyle = QStringLiteral(
    "QWidget#qt_calendar_navigationbar { background: transparent; }"
    "QToolButton { color: #333333; background: transparent; border: none; font-weight: 600; }"
    "QToolButton::menu-indicator { image: none; width: 0; }"
    "QToolButton#qt_calendar_prevmonth, QToolButton#qt_calendar_nextmonth { color: #8269A8; font-size: 16px; }"
    "QAbstractItemView { background: #f7f7f7; selection-background-color: #8269A8; selection-color: white; }");

// A grey of the given brightness and opacity, both from 0 to 1.
QColor white(double level, double alpha)
{
    QColor color = QColor::fromRgbF(static_cast<float>(level), static_cast<float>(level), static_cast<float>(level));
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace

KTPopupCalendarView::KTPopupCalendarView(QWidget* parent)
    : KTView(parent)
{
    _addCalendar();
}

KTPopupCalendarView::~KTPopupCalendarView() = default;

void KTPopupCalendarView::_addCalendar()
{
    // Created without a parent; addSubview() below makes it a child of this view.
    _calendarPicker = new QCalendarWidget;
    _calendarPicker->setFirstDayOfWeek(KTDayAndTime::firstDayOfWeek());
    _calendarPicker->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Short names would be cut off in a grid this narrow.
    _calendarPicker->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    KTCalendarStyle::apply(*_calendarPicker, kCalendarStyle);
    // While disabled, the calendar takes no clicks, so `action` is not emitted.
    _calendarPicker->setEnabled(false);
    // A click in the calendar must not take the focus from the field it belongs to.
    _calendarPicker->setFocusPolicy(Qt::NoFocus);
    // Child widgets have focus policies of their own, so the day grid and the navigation buttons
    // need theirs cleared too. Only the children that exist at this moment are reached.
    for (QWidget* child : _calendarPicker->findChildren<QWidget*>()) {
        child->setFocusPolicy(Qt::NoFocus);
    }
    connect(_calendarPicker, &QCalendarWidget::clicked, this, &KTPopupCalendarView::action);

    View& calendar = View::of(*_calendarPicker);
    addSubview(calendar);
    // These follow every resize of the field: as the strongest optional constraints they change without the
    // solver taking them out and in again.
    const auto changing = [](const platform::ui::ConstraintPtr& constraint) {
        constraint->setPriority(kChangingPriority);
        constraint->setActive(true);
        return constraint;
    };
    // The top, height and width constraints are stored on their views because onSetPickerSize()
    // fetches them again to change their constants. The calendar's left edge and size stay fixed.
    calendar.setTopConstraint(changing(calendar.topAnchor() == topAnchor() + kCalendarTop));
    calendar.pin(Attribute::Left, *this, kCalendarLeft);
    calendar.pinSize(kCalendarSize);
    setHeightConstraint(changing(heightAnchor() == kStartingHeight));
    setWidthConstraint(changing(widthAnchor() == kStartingWidth));
}

void KTPopupCalendarView::onSetPickerSize(const QSizeF& size)
{
    _pickerSize = size;
    // For a field of 120 by 22 the calendar starts at y = 42 and the view becomes 160 + 22 + 40 =
    // 222 high and 196 + 32 = 228 wide. The field's width affects only the painted tab, hence the
    // repaint below.
    View::of(*_calendarPicker).topConstraint()->setConstant(size.height() + kCalendarBelowField);
    heightConstraint()->setConstant(kCalendarSize.height() + size.height() + kExtraHeight);
    widthConstraint()->setConstant(kCalendarSize.width() + kExtraWidth);
    update();
}

void KTPopupCalendarView::setDateValue(KTDate date)
{
    const QDate day = KTDayAndTime::dayOfDate(date);
    // Selecting a day in code does not emit QCalendarWidget::clicked, so the owner gets no
    // `action` for a date it set itself.
    _calendarPicker->setSelectedDate(day);
    // Selecting the day that is already selected does not turn the page, so this brings back the
    // right month after the user has browsed away.
    _calendarPicker->setCurrentPage(day.year(), day.month());
}

QDate KTPopupCalendarView::selectedDay() const
{
    return _calendarPicker->selectedDate();
}

void KTPopupCalendarView::paintEvent(QPaintEvent* event)
{
    KTView::paintEvent(event);
    const double w = width();
    const double h = height();
    // For a field of 120 by 22 the tab spans y = 20 to 42 and x = 8 to 136.
    const double tabBottom = kTabTop + _pickerSize.height();
    const double tabRight = _pickerSize.width() + kTabRight;

    // The outline runs clockwise from the tab's left edge. Each quadTo() takes the square corner
    // as its control point and so rounds it off.
    QPainterPath bubble;
    bubble.moveTo(kSideInset, kTabTop + kCorner);
    bubble.quadTo(kSideInset, kTabTop, kSideInset + kCorner, kTabTop);
    bubble.lineTo(tabRight - kCorner, kTabTop);
    bubble.quadTo(tabRight, kTabTop, tabRight, kTabTop + kCorner);
    bubble.lineTo(tabRight, tabBottom - kCorner);
    // The one hollow corner, where the tab widens into the body. The next line has to run to the
    // right, which in a view 228 wide holds for fields up to 184 wide.
    bubble.quadTo(tabRight, tabBottom, tabRight + kCorner, tabBottom);
    bubble.lineTo(w - kSideInset - kCorner, tabBottom);
    bubble.quadTo(w - kSideInset, tabBottom, w - kSideInset, tabBottom + kCorner);
    bubble.lineTo(w - kSideInset, h - kBottomInset - kCorner);
    bubble.quadTo(w - kSideInset, h - kBottomInset, w - kSideInset - kCorner, h - kBottomInset);
    bubble.lineTo(kSideInset + kCorner, h - kBottomInset);
    bubble.quadTo(kSideInset, h - kBottomInset, kSideInset, h - kBottomInset - kCorner);
    bubble.closeSubpath();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A soft shadow: the shape a little lower, faint, widened by the blur.
    painter.setPen(QPen(QColor(0, 0, 0, static_cast<int>(255 * kShadowAlpha / 2)), kShadowBlur));
    painter.setBrush(QColor(0, 0, 0, static_cast<int>(255 * kShadowAlpha)));
    // This has to come before the bubble, whose opaque fill covers all but the rim. The shadow
    // reaches 3 points of offset plus half the 4 point pen below the bubble, 5 in all, which fits
    // into kBottomInset.
    painter.drawPath(bubble.translated(kShadowOffset));
    painter.setPen(QPen(white(kStrokeWhite, kStrokeAlpha), 1));
    painter.setBrush(white(kFillWhite, 1));
    painter.drawPath(bubble);
}
