#pragma once

#include "platform/ui/view/View.h"

#include <QDateTimeEdit>
#include <QPointer>

// After the Qt headers, which moc needs before the standard library's comparison header.
#include "model/KTDate.h"

#include <optional>

class KTDatePickerDelegate;

// Which parts of its date a picker shows and edits.
enum class KTDatePickerElements {
    YearMonthDay,
    HourMinute,
};

// How a picker is drawn: a bare text field, or one with up and down arrows.
enum class KTDatePickerStyle {
    TextField,
    TextFieldAndStepper,
};

// A date field: it holds a whole date and shows and edits only its day or
// only its time of day, in the user's current calendar and locale. An edit
// by the user keeps the other part (KTDayAndTime resolves the times that
// daylight-saving changes skip or repeat), holds the result at the minimum
// date or later, and ends with `action`; dates set in code send nothing.
// The keyboard focus coming and going reaches the delegate. The wheel
// changes the date only while the field has the focus, so a scroll over it
// scrolls its surroundings. Main thread only.
class KTDatePicker : public QDateTimeEdit, public platform::ui::View {
    Q_OBJECT

public:
    KTDatePicker(KTDatePickerElements elements, KTDatePickerStyle style, QWidget* parent = nullptr);
    ~KTDatePicker() override;

    KTDatePickerElements elements() const { return _elements; }

    // Not owned. The delegate must also be a QObject: it is dropped when that goes.
    KTDatePickerDelegate* ktDelegate() const;
    void setKtDelegate(KTDatePickerDelegate* delegate);

    // Now at creation.
    KTDate dateValue() const { return _value; }
    // Shows the date, held at the minimum date or later.
    void setDateValue(KTDate date);

    // None at creation. A new minimum moves a date before it up to it.
    std::optional<KTDate> minDate() const { return _minDate; }
    void setMinDate(std::optional<KTDate> date);

signals:
    // The user changed the date.
    void action();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void _show();
    void _userChangedDay(QDate day);
    void _userChangedTime(QTime time);
    void _takeUserDate(KTDate date);

    KTDatePickerElements _elements;
    KTDatePickerDelegate* _ktDelegate = nullptr;
    QPointer<QObject> _ktDelegateObject;
    KTDate _value;
    std::optional<KTDate> _minDate;
    // Set while the date is shown from code, which is no edit of the user's.
    bool _showing = false;
};
