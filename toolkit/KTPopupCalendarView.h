#pragma once

#include "toolkit/KTView.h"

#include <QCalendarWidget>
#include <QPointer>
#include <QSizeF>

// After the Qt headers, which moc needs before the standard library's comparison header.
#include "model/KTDate.h"

// The pop-out month calendar of a date field: a light bubble whose tab
// stands around the field and whose body holds a month calendar just below
// it. The owner places it 20 points above and 16 points left of its field,
// gives it the field's size, shows it while the field has the keyboard focus
// and hears of a picked day through `action`. The calendar never takes the
// focus, so picking a day leaves it with the field until the owner moves
// it. Main thread only.
class KTPopupCalendarView : public KTView {
    Q_OBJECT

public:
    explicit KTPopupCalendarView(QWidget* parent = nullptr);
    ~KTPopupCalendarView() override;

    // A child of the view; disabled until the owner enables it.
    QCalendarWidget* calendarPicker() const { return _calendarPicker; }

    // The size of the field the tab stands around: the calendar starts 20
    // points below it, and the view grows to the calendar's size plus the
    // field's height and 40 points, and the calendar's width plus 32.
    QSizeF pickerSize() const { return _pickerSize; }
    void onSetPickerSize(const QSizeF& size);

    // The calendar shows and selects the date's day.
    void setDateValue(KTDate date);
    // The selected day at midnight.
    QDate selectedDay() const;

signals:
    // The user picked a day in the calendar.
    void action();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _addCalendar();

    QPointer<QCalendarWidget> _calendarPicker;
    QSizeF _pickerSize;
};
