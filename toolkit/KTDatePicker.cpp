/*
 * Keeps a whole date in _value while the Qt field shows only its day or its time. Dates set in
 * code go through setDateValue, which applies the minimum and then refreshes the field. Edits
 * arrive by Qt's change signals, are merged with the part not shown, take the same path and end
 * with action. Because writing to the field raises the same signals as typing, _showing must be
 * set around every such write.
 */
#include "toolkit/KTDatePicker.h"

#include "service/KTDayAndTime.h"
#include "toolkit/KTDatePickerDelegate.h"

#include <QLocale>
#include <QWheelEvent>

#include <algorithm>

namespace {

const QString kShortYear = QStringLiteral("yy");
const QString kLongYear = QStringLiteral("yyyy");

// The locale's short date with the whole year, which a field four digits wide shows in full.
QString dayFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // Tested first because "yyyy" also contains "yy", and replacing inside it would double the
    // year field. "M/d/yy" becomes "M/d/yyyy".
    if (!format.contains(kLongYear)) {
        format.replace(kShortYear, kLongYear);
    }
    return format;
}

QString timeFormat()
{
    return QLocale().timeFormat(QLocale::ShortFormat);
}

} // namespace

KTDatePicker::KTDatePicker(KTDatePickerElements elements, KTDatePickerStyle style, QWidget* parent)
    : QDateTimeEdit(parent)
    , View(this)
    , _elements(elements)
    , _value(KTDate::now())
{
    // The field holds a day or a time alone, never a local instant, so no
    // daylight-saving change can move it; the stored date is kept apart.
    setTimeSpec(Qt::UTC);
    setDisplayFormat(elements == KTDatePickerElements::YearMonthDay ? dayFormat() : timeFormat());
    setButtonSymbols(style == KTDatePickerStyle::TextFieldAndStepper ? QAbstractSpinBox::UpDownArrows
                                                                      : QAbstractSpinBox::NoButtons);
    QDateTimeEdit::setFrame(false);
    // Tab and click give the focus but the wheel does not. With the spin box's usual wheel focus,
    // a scroll over the field would focus it and defeat the test in wheelEvent.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QDateTimeEdit::dateChanged, this, &KTDatePicker::_userChangedDay);
    connect(this, &QDateTimeEdit::timeChanged, this, &KTDatePicker::_userChangedTime);
    _show();
}

KTDatePicker::~KTDatePicker() = default;

KTDatePickerDelegate* KTDatePicker::ktDelegate() const
{
    // The QPointer clears itself when the delegate is destroyed and the raw pointer does not, so
    // the raw one is handed out only while the QPointer is set.
    return _ktDelegateObject ? _ktDelegate : nullptr;
}

void KTDatePicker::setKtDelegate(KTDatePickerDelegate* delegate)
{
    _ktDelegate = delegate;
    // The two types are unrelated, so this is a cast across the object's bases. A delegate that is
    // no QObject gives null here, and ktDelegate() then returns null.
    _ktDelegateObject = dynamic_cast<QObject*>(delegate);
}

void KTDatePicker::setDateValue(KTDate date)
{
    _value = _minDate ? std::max(date, *_minDate) : date;
    _show();
}

void KTDatePicker::setMinDate(std::optional<KTDate> date)
{
    _minDate = date;
    // Changing the field's minimum can move its day and raise dateChanged, which must not pass for
    // a user's edit.
    _showing = true;
    if (date && _elements == KTDatePickerElements::YearMonthDay) {
        setMinimumDate(KTDayAndTime::dayOfDate(*date));
    } else {
        clearMinimumDate();
    }
    _showing = false;
    // The field's own minimum knows only days, so the exact limit is applied here: with a minimum
    // of 14:00 today, a stored 09:00 today moves to 14:00.
    setDateValue(_value);
}

void KTDatePicker::_show()
{
    _showing = true;
    if (_elements == KTDatePickerElements::YearMonthDay) {
        setDate(KTDayAndTime::dayOfDate(_value));
    } else {
        setTime(KTDayAndTime::timeOfDate(_value));
    }
    _showing = false;
}

void KTDatePicker::_userChangedDay(QDate day)
{
    if (_showing || _elements != KTDatePickerElements::YearMonthDay) {
        return;
    }
    _takeUserDate(KTDayAndTime::dateWithDay(day, KTDayAndTime::timeOfDate(_value)));
}

void KTDatePicker::_userChangedTime(QTime time)
{
    if (_showing || _elements != KTDatePickerElements::HourMinute) {
        return;
    }
    // The field edits hours and minutes; the seconds of the date stay.
    const QTime previous = KTDayAndTime::timeOfDate(_value);
    // A date at 14:05:37 whose field is edited to 15:10 becomes 15:10:37 on the same day.
    _takeUserDate(KTDayAndTime::dateWithDay(KTDayAndTime::dayOfDate(_value),
                                            QTime(time.hour(), time.minute(), previous.second())));
}

void KTDatePicker::_takeUserDate(KTDate date)
{
    // Stored and shown before the signal, so a listener calling dateValue() gets the date already
    // held to the minimum.
    setDateValue(date);
    emit action();
}

void KTDatePicker::focusInEvent(QFocusEvent* event)
{
    if (KTDatePickerDelegate* delegate = ktDelegate()) {
        delegate->datePickerDidBecomeActive(*this);
    }
    QDateTimeEdit::focusInEvent(event);
}

void KTDatePicker::focusOutEvent(QFocusEvent* event)
{
    if (KTDatePickerDelegate* delegate = ktDelegate()) {
        delegate->datePickerDidResignActive(*this);
    }
    QDateTimeEdit::focusOutEvent(event);
}

void KTDatePicker::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        // An ignored wheel event goes on to the parent widget, which can then scroll.
        event->ignore();
        return;
    }
    QDateTimeEdit::wheelEvent(event);
}
