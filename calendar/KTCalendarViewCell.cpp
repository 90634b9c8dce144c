/*
 * Keeps a day button's title, enabled state and accessibility in step with the date it holds, and
 * paints it. The title, enabled state and accessibility follow from the date inside
 * setRepresentedDate, while selection and the events mark are independent flags that stay as they
 * are when the date changes. The setters only store and ask for a repaint; paintEvent then reads
 * the whole state at once and layers disc, ring and number in that order.
 */
#include "calendar/KTCalendarViewCell.h"

#include "calendar/KTCalendarViewCellDelegate.h"
#include "platform/calendar/Calendar.h"
#include "platform/strings/Localized.h"
#include "service/KTDateStrings.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTColor.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr double kDiscInset = 5;
constexpr double kExtraLargeDiscInset = 8;
constexpr double kDiscDrop = 1;
constexpr double kRingWidth = 1;
constexpr double kTitleRaise = 1;

const QString kSelectedColor = QStringLiteral("#322B52");
const QString kTodayTextColor = QStringLiteral("#7f73a1");
const QString kToolTipKey = QStringLiteral("Calendar_Day_Label");
const QString kDayNumberFormat = QStringLiteral("%1");

} // namespace

KTCalendarViewCell::KTCalendarViewCell(QWidget* parent)
    : KTButton(parent)
{
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(platform::Localized(kToolTipKey));
    // Going through the setter gives a new cell the same disabled, untitled state as one whose day
    // was taken away.
    setRepresentedDate(std::nullopt);
}

void KTCalendarViewCell::setRepresentedDate(const std::optional<KTDate>& date)
{
    _representedDate = date;
    // The number is computed here and kept as the title, so a change of calendar shows only once
    // the date is set again. If the calendar yields no day, the title is empty but the cell still
    // counts as having a date.
    const std::optional<int> day =
        date ? platform::Calendar::current().component(platform::CalendarUnit::Day, date->milliseconds())
             : std::nullopt;
    setText(day ? kDayNumberFormat.arg(*day) : QString());
    const bool hasDate = date.has_value();
    setEnabled(hasDate);
    setAccessibilityEnabled(hasDate);
    setAccessibilityElement(hasDate);
    update();
}

void KTCalendarViewCell::setSelected(bool selected)
{
    _selected = selected;
    update();
}

void KTCalendarViewCell::setHasEvents(bool hasEvents)
{
    _hasEvents = hasEvents;
    update();
}

QString KTCalendarViewCell::accessibilityLabel() const
{
    return _representedDate ? KTDateStrings::dateAsMonthAndDay(*_representedDate) : QString();
}

QRectF KTCalendarViewCell::discRect(const QRectF& bounds, std::uint64_t windowLayoutMode)
{
    const double inset = windowLayoutMode == KTWindowLayoutModeExtraLarge ? kExtraLargeDiscInset : kDiscInset;
    // A 40 x 40 cell at the origin gives a 30 x 30 disc at (5, 6), or a 24 x 24 one at (8, 9) in
    // the extra-large mode.
    return bounds.adjusted(inset, inset, -inset, -inset).translated(0, kDiscDrop);
}

void KTCalendarViewCell::paintEvent(QPaintEvent*)
{
    if (!_representedDate) {
        return;
    }
    const QRectF cellBounds = bounds();
    const QRectF disc = discRect(cellBounds, KTSettingsObject::sharedSettings().windowLayoutMode());
    const bool today = platform::Calendar::current().isDateInToday(_representedDate->milliseconds());

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Selection wins over today: when today is selected it gets the dark disc, and the pen below
    // turns its digits white to match.
    if (_selected) {
        painter.setBrush(KTColor::colorFromHexString(kSelectedColor));
        painter.drawEllipse(disc);
    } else if (today) {
        painter.setBrush(Qt::white);
        painter.drawEllipse(disc);
    }
    if (_hasEvents) {
        // The brush has to be cleared, or the ring would be filled with the disc's colour, or with
        // nothing matching on a plain day.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, kRingWidth));
        painter.drawEllipse(disc);
    }

    const QFontMetricsF metrics(font());
    const double textHeight = metrics.height();
    // The line is centred and then raised by 1: in a cell 40 high with a line height of 16, the
    // text starts at 12 - 1 = 11.
    const QRectF textRect(cellBounds.x(), (cellBounds.height() - textHeight) * 0.5 + cellBounds.y() - kTitleRaise,
                          cellBounds.width(), textHeight);
    painter.setFont(font());
    painter.setPen(today && !_selected ? KTColor::colorFromHexString(kTodayTextColor) : QColor(Qt::white));
    painter.drawText(textRect, Qt::AlignHCenter | Qt::TextWordWrap, text());
}
