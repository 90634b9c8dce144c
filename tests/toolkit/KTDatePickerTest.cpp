/*
 * Drives the date picker and the pop-out calendar through setters, focus changes and synthetic
 * mouse and wheel events, then reads back value, signals, delegate calls and geometry. The fixture
 * sets the clock before each test body, so KTDate::now() can be compared exactly. Expected values
 * go through at(), which turns ISO text with an offset into an instant. Tests that need focus or
 * layout first show and activate a window and drain the main queue, because focus moves only count
 * in an active window.
 */
#include "toolkit/KTDatePicker.h"
#include "toolkit/KTDatePickerDelegate.h"
#include "toolkit/KTPopupCalendarView.h"

#include "tests/support/EventLoop.h"
#include "tests/support/ManualClockScope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QWheelEvent>

#include <vector>

namespace {

using platform::ui::View;

// The offset in the text fixes the instant whatever the machine's zone, but checks on hour() or
// date() also need the picker to work in a zone that is at +01:00 on that day. An unparsable text
// records a failure and the function still returns a value.
KTDate at(const char* isoDateTime)
{
    const QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(isoDateTime), Qt::ISODate);
    EXPECT_TRUE(dateTime.isValid()) << isoDateTime;
    return KTDate(dateTime.toMSecsSinceEpoch());
}

// Both callbacks append to one list, so the order of calls across several pickers is kept as well
// as their number.
class RecordingDelegate : public QObject, public KTDatePickerDelegate {
public:
    void datePickerDidBecomeActive(KTDatePicker& picker) override { events.push_back({&picker, true}); }
    void datePickerDidResignActive(KTDatePicker& picker) override { events.push_back({&picker, false}); }

    // True stands for became active, false for resigned; pickers are told apart by address.
    std::vector<std::pair<KTDatePicker*, bool>> events;
};

class KTDatePickerTest : public ::testing::Test {
protected:
    // Lives as long as the fixture object, so KTDate::now() gives this instant throughout a test
    // body.
    tests::ManualClockScope clock{at("2026-03-10T10:17:42+01:00").milliseconds()};
};

TEST_F(KTDatePickerTest, TheUserEditsTheDayOrTheTimeAndTheOtherPartStays)
{
    KTDatePicker day(KTDatePickerElements::YearMonthDay, KTDatePickerStyle::TextField);
    KTDatePicker time(KTDatePickerElements::HourMinute, KTDatePickerStyle::TextFieldAndStepper);
    int dayActions = 0;
    int timeActions = 0;
    // Each picker has its own counter, so an action from the wrong one shows up.
    QObject::connect(&day, &KTDatePicker::action, [&dayActions] { ++dayActions; });
    QObject::connect(&time, &KTDatePicker::action, [&timeActions] { ++timeActions; });

    // Set in code: shown, no action.
    day.setDateValue(at("2026-03-28T02:30:15+01:00"));
    time.setDateValue(at("2026-03-28T02:30:15+01:00"));
    EXPECT_EQ(day.date(), QDate(2026, 3, 28));
    EXPECT_EQ(time.time().hour(), 2);
    EXPECT_EQ(time.time().minute(), 30);
    EXPECT_EQ(dayActions + timeActions, 0);

    // The next day has no 02:30: the field moves to the same time before the gap.
    day.setDate(QDate(2026, 3, 29));
    // Clocks jump from 02:00+01:00 to 03:00+02:00 on this day, so 02:30:15 names no instant. The
    // result is one hour earlier, with the 15 seconds kept.
    EXPECT_EQ(day.dateValue(), at("2026-03-29T01:30:15+01:00"));
    EXPECT_EQ(dayActions, 1);

    // The time field changes hours and minutes; day and seconds stay.
    time.setTime(QTime(21, 5));
    // QTime(21, 5) has zero seconds, so the 15 comes from the old value, as does the 28th.
    EXPECT_EQ(time.dateValue(), at("2026-03-28T21:05:15+01:00"));
    EXPECT_EQ(timeActions, 1);
}

TEST_F(KTDatePickerTest, AMinimumDateHoldsTheValueAndTheFieldAtItOrLater)
{
    KTDatePicker picker(KTDatePickerElements::YearMonthDay, KTDatePickerStyle::TextField);
    picker.setDateValue(at("2026-03-01T09:00:00+01:00"));
    // The value, 1 March, already lies before the new minimum, so setting the limit must itself
    // raise it.
    picker.setMinDate(KTDate::now());
    EXPECT_EQ(picker.dateValue(), KTDate::now());
    EXPECT_EQ(picker.minimumDate(), QDate(2026, 3, 10));

    picker.setDateValue(at("2026-02-01T09:00:00+01:00"));
    // The limit is a full instant: a value too early becomes 10:17:42 on the 10th, not the start
    // of that day.
    EXPECT_EQ(picker.dateValue(), KTDate::now());
    picker.setDateValue(at("2026-04-01T09:00:00+02:00"));
    EXPECT_EQ(picker.dateValue(), at("2026-04-01T09:00:00+02:00"));
}

TEST_F(KTDatePickerTest, FocusComingAndGoingReachesTheDelegateAndTheWheelNeedsTheFocus)
{
    QWidget window;
    auto* first = new KTDatePicker(KTDatePickerElements::YearMonthDay, KTDatePickerStyle::TextField, &window);
    auto* second = new KTDatePicker(KTDatePickerElements::HourMinute, KTDatePickerStyle::TextFieldAndStepper, &window);
    second->move(0, 40);
    RecordingDelegate delegate;
    first->setKtDelegate(&delegate);
    second->setKtDelegate(&delegate);
    window.show();
    window.activateWindow();
    tests::drainMainQueue();

    second->setFocus();
    // Drops what the activation and the first setFocus recorded, so the list starts with second
    // holding the focus.
    delegate.events.clear();
    first->setDateValue(at("2026-03-12T08:00:00+01:00"));
    QWheelEvent wheel(QPointF(5, 5), first->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(first, &wheel);
    // Qt events start out accepted, so false means the wheel was ignored and Qt may offer it to
    // the parent.
    EXPECT_FALSE(wheel.isAccepted());
    EXPECT_EQ(first->date(), QDate(2026, 3, 12));

    first->setFocus();
    second->setFocus();
    // Qt sends the focus-out before the focus-in, so each move gives a resign followed by a
    // become.
    const std::vector<std::pair<KTDatePicker*, bool>> expected = {
        {second, false}, {first, true}, {first, false}, {second, true}};
    EXPECT_EQ(delegate.events, expected);
}

TEST_F(KTDatePickerTest, ThePopOutGrowsAroundItsFieldAndAPickedDayLeavesTheFocusWhereItWas)
{
    QWidget window;
    View& root = View::of(window);
    auto* field = new QLineEdit;
    auto* popout = new KTPopupCalendarView;
    root.addSubview(View::of(*field));
    root.addSubview(*popout);
    View::of(*field).setFrame(QRectF(40, 40, 90, 22));
    popout->pin(platform::ui::Attribute::Top, root, 20);
    popout->pin(platform::ui::Attribute::Left, root, 24);
    window.resize(400, 400);
    window.show();
    window.activateWindow();
    tests::drainMainQueue();

    // The size of the field the pop-out surrounds, the same 90 by 22 as the frame set above.
    popout->onSetPickerSize(QSizeF(90, 22));
    popout->setDateValue(at("2026-03-10T10:17:42+01:00"));
    // The constraints are solved here, so frames read earlier would be stale.
    root.layoutSubtreeIfNeeded();
    const QRectF calendar = View::of(*popout->calendarPicker()).frame();
    // The calendar starts right under the field: 20 for the pop-out's top plus 42 gives 62, the
    // field's bottom edge at 40 + 22. Across, 24 + 16 gives 40, the field's left edge.
    EXPECT_DOUBLE_EQ(calendar.top(), 22 + 20);
    EXPECT_DOUBLE_EQ(calendar.left(), 16);
    EXPECT_DOUBLE_EQ(popout->frame().height(), calendar.height() + 22 + 40);
    EXPECT_DOUBLE_EQ(popout->frame().width(), calendar.width() + 32);

    field->setFocus();
    // Stops the test if the field has no focus, since the last check would then prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), field);
    // Qt delivers no mouse events to a disabled widget.
    popout->calendarPicker()->setEnabled(true);
    int picks = 0;
    QObject::connect(popout, &KTPopupCalendarView::action, [&picks] { ++picks; });
    auto* grid = popout->calendarPicker()->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    // The 12th of March 2026 is a Thursday; its cell sits in the grid's second or third week.
    const QModelIndex twelfth = [grid] {
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            for (int column = 0; column < grid->model()->columnCount(); ++column) {
                const QModelIndex index = grid->model()->index(row, column);
                // The row limit keeps out a week-number cell, if such a column is shown: week 12
                // of 2026 starts on 16 March, a row below the 12th.
                if (index.data().toString() == QStringLiteral("12") && row < 4) {
                    return index;
                }
            }
        }
        return QModelIndex();
    }();
    ASSERT_TRUE(twelfth.isValid());
    // visualRect answers in viewport coordinates, which is why both events go to the viewport and
    // not to the grid.
    const QPointF cell = grid->visualRect(twelfth).center();
    QWidget* viewport = grid->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, cell, viewport->mapToGlobal(cell), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, cell, viewport->mapToGlobal(cell), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);

    EXPECT_EQ(picks, 1);
    EXPECT_EQ(popout->selectedDay(), QDate(2026, 3, 12));
    EXPECT_EQ(QApplication::focusWidget(), field);
}

} // namespace
