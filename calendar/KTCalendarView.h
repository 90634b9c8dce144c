#pragma once

#include "calendar/KTCalendarViewCellDelegate.h"
#include "model/KTDate.h"
#include "platform/core/CallbackList.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTView.h"

#include <QPointer>

#include <array>
#include <optional>

class KTCalendarViewCell;
class KTCalendarViewDelegate;
class KTSettingsObject;
class QWheelEvent;

// The month calendar of the calendar panel: the month and year between a
// previous and a next button, the short weekday names in the order of the
// user's calendar, and 6 x 7 day cells showing the month with the last days
// of the month before and the first days of the month after it (at alpha
// 0.4). A click on a day selects it and tells the delegate; a click on a day
// of a neighbouring month also moves to that month. Its height follows its
// width. It takes every wheel event, so scrolling over it never reaches the
// views behind. Made inside its superview (a parent at construction): a view
// without one is a window whose size its own height would fight. Main thread
// only; the layout mode may change on any thread.
class KTCalendarView : public KTView, public KTCalendarViewCellDelegate {
public:
    static constexpr int kRows = 6;
    static constexpr int kColumns = 7;

    explicit KTCalendarView(QWidget* parent = nullptr);
    ~KTCalendarView() override;

    // Not owned; a QObject delegate is dropped when it goes.
    KTCalendarViewDelegate* delegate() const;
    void setDelegate(KTCalendarViewDelegate* delegate);

    // The start of a day of the displayed month; only its year and month count.
    KTDate date() const { return _date; }
    // Shows the date's month: stores the start of its day, lays the grid out and sets the title.
    void setDate(KTDate date);
    // The selected day's start, nothing until set.
    const std::optional<KTDate>& selectedDate() const { return _selectedDate; }
    // Selects the date's day in every cell showing it, and asks the delegate
    // again which days have reminders.
    void setSelectedDate(KTDate date);

    // Rewrites the weekday header for the current calendar and lays the grid out again.
    void reloadCalendar();
    // Fills the 42 cells for the displayed month.
    void layoutCalendar();
    // The action of every cell.
    void dayClicked(KTCalendarViewCell& cell);
    // Moves the displayed month by whole months, whatever the day of `date`.
    void stepMonth(int step);
    void _nextMonth() { stepMonth(1); }
    void _prevMonth() { stepMonth(-1); }

    bool isRepresentedDateCurrentMonth(KTDate date) override;

    // The column of weekday 1 (Sunday) to 7 in the user's calendar, 0 leftmost.
    static int colForDay(int weekday);

    // Day n of the displayed month, of the month before and of the month after it.
    std::optional<KTDate> currentMonthWithDay(int day) const;
    std::optional<KTDate> prevMonthWithDay(int day) const;
    std::optional<KTDate> nextMonthWithDay(int day) const;
    int lastDayOfTheMonth() const;
    int lastDayOfPreviousMonth() const;
    static int _lastDayOfMonth(KTDate date);
    // The start of the date's day in local time, built from its year, month and day.
    static KTDate toUTC(KTDate date);

    KTTextField* calendarTitle() const { return _calendarTitle; }
    KTButton* prevButton() const { return _prevButton; }
    KTButton* nextButton() const { return _nextButton; }
    KTTextField* dayLabel(int column) const { return _dayLabels[static_cast<std::size_t>(column)]; }
    KTCalendarViewCell* dayCell(int row, int column) const;
    KTView* calendarContainer() const { return _calendarContainer; }

protected:
    // Keeps the height at six square rows plus the title and the header.
    void layoutSubviews() override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::optional<KTDate> _dayOfMonthOffset(int monthOffset, int day) const;
    void _fillWeekdayHeader();
    void _applyFonts();
    void _updateTitle();

    KTCalendarViewDelegate* _delegate = nullptr;
    QPointer<QObject> _delegateObject;
    KTDate _date;
    std::optional<KTDate> _selectedDate;
    KTSettingsObject* _userSettings;
    QPointer<KTTextField> _calendarTitle;
    QPointer<KTButton> _prevButton;
    QPointer<KTButton> _nextButton;
    std::array<KTTextField*, kColumns> _dayLabels{};
    QPointer<KTView> _calendarContainer;
    std::array<std::array<KTCalendarViewCell*, kColumns>, kRows> _dayCells{};
    platform::Registration _layoutModeObservation;
};
