/*
 * Drives the editor's date rows through clicks, direct calls and focus changes, then checks both
 * the reminder and the rows on show. The date switch gives the reminder its start date, and the
 * repeat, the end date, the early alert and the two popovers build on that date, so the tests
 * press the switch first. Heights that change by animation are read after finishAnimations(), and
 * a closed popover is expected to be gone after tests::drainMainQueue(). Times are worked out from
 * kNow or from local days, since the fixture's clock sets the time.
 */
#include "editor/KTDatePopoverViewController.h"
#include "editor/KTEditViewController.h"
#include "editor/KTRepeatPopoverViewController.h"

#include "model/KTReminderTypes.h"
#include "tests/editor/support/EditorFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>

namespace {

using tests::ReminderBuilder;

// The clock stands off a whole minute so that dropped seconds show: one hour after 10:17:42 is
// 11:17:42, while the tests expect 11:17:00.
class KTEditViewControllerDateRowsTest : public tests::EditorFixture {
protected:
    // 10:17:42 on the fixture's day.
    KTEditViewControllerDateRowsTest() { clock.clock().advance(17 * kMinute + 42 * 1000); }

    // kNow is 10:00 on the fixture's day, since 17 minutes and 42 seconds more make 10:17:42; 77
    // minutes after kNow is 11:17 sharp.
    static KTDate at1117() { return KTDate(kNow + 77 * kMinute); }

    double containerHeight() { return editor->dateContainer()->frame().height(); }
};

// The container's height tells which rows are open: 44 with the date off, 125 with it on, 155 once
// a repeat adds 30 for the end date row, and 110 in place mode.
TEST_F(KTEditViewControllerDateRowsTest, TheDateSwitchGivesTheNextHourToTheMinuteAndSizesTheContainer)
{
    KTEditViewController& screen = open();
    const KTReminderObject& reminder = *screen.reminder();

    EXPECT_EQ(screen.dateToggle()->accessibleDescription(),
              localized("Switch_Off_Accessibility_Value") + QStringLiteral(", ") +
                  localized("Date_Switch_Off_Accessibility_Hint"));
    click(*screen.dateToggle());
    finishAnimations();
    EXPECT_EQ(screen.dateToggle()->accessibleDescription(),
              localized("Switch_On_Accessibility_Value") + QStringLiteral(", ") +
                  localized("Date_Switch_On_Accessibility_Hint"));
    EXPECT_EQ(reminder.start_date(), at1117());
    EXPECT_EQ(reminder.onGetDueDate(), at1117());
    EXPECT_EQ(reminder.fire_date(), at1117());
    EXPECT_DOUBLE_EQ(containerHeight(), 125);
    EXPECT_TRUE(screen.datePicker()->isVisible());
    EXPECT_TRUE(screen.repeatSelector()->isVisible());
    EXPECT_FALSE(screen.endDateLabel()->isVisible());

    // A repeat grows the container at once, without animation.
    screen.onToggleRepeat(1);
    // Only the layout is brought up to date here, with no finishAnimations(): a container that
    // grew by animation would not stand at 155 yet.
    screen.view()->layoutSubtreeIfNeeded();
    EXPECT_DOUBLE_EQ(containerHeight(), 155);
    EXPECT_TRUE(screen.endDateLabel()->isVisible());
    EXPECT_TRUE(screen.plusButton()->isVisible());
    saveScreenshot(QStringLiteral("editor_date_repeat_mode1.png"));

    // Place mode, and back: the date set so far is gone.
    click(*screen.toggleTypeButton());
    finishAnimations();
    EXPECT_DOUBLE_EQ(containerHeight(), 110);
    EXPECT_EQ(reminder.locationActivationRadius(), 150u);
    click(*screen.toggleTypeButton());
    finishAnimations();
    EXPECT_DOUBLE_EQ(containerHeight(), 44);
    EXPECT_FALSE(reminder.start_date());
    EXPECT_EQ(reminder.repeat_type(), KTRepeatTypeNone);

    // The switch through its label; off again drops repeat, end date and early alert.
    click(*screen.onADateLabel());
    screen.onToggleRepeat(3);
    // The alert is set on the reminder directly, so that switching the date off has an alert to
    // remove besides the repeat and the end date.
    screen.reminder()->setEarlyReminderType(KTEarlyReminderTypeHours);
    screen.reminder()->setEarlyReminderInterval(1);
    screen._addEndDate();
    click(*screen.dateToggle());
    finishAnimations();
    EXPECT_FALSE(reminder.start_date());
    EXPECT_FALSE(reminder.end_date());
    EXPECT_EQ(reminder.repeat_type(), KTRepeatTypeNone);
    EXPECT_EQ(reminder.earlyReminderType(), KTEarlyReminderTypeNone);
    EXPECT_DOUBLE_EQ(containerHeight(), 44);
}

TEST_F(KTEditViewControllerDateRowsTest, TheRepeatPopUpWritesItsRowsAndKeepsAnExistingCustomRepeat)
{
    KTEditViewController& screen = open(ReminderBuilder().titled(QStringLiteral("Run")).build());
    click(*screen.dateToggle());
    KTReminderObject& reminder = *screen.reminder();

    struct Case {
        int row;
        std::uint64_t type;
    };
    // The order matters at the end: row 0 removes the yearly repeat, so row 5 finds no repeat to
    // keep and writes the custom type. With a weekly repeat that has an interval and weekdays it
    // keeps that repeat instead, as checked below.
    for (const Case& row : {Case{1, KTRepeatTypeDaily}, Case{2, KTRepeatTypeWeekly}, Case{3, KTRepeatTypeMonthly},
                            Case{4, KTRepeatTypeYearly}, Case{0, KTRepeatTypeNone}, Case{5, KTRepeatTypeCustom}}) {
        SCOPED_TRACE(row.row);
        // Set to 3 again on each pass, so that a 0 afterwards proves that rows 0 to 4 cleared it,
        // and a 3 that row 5 kept it.
        reminder.setCustomRepeatInterval(3);
        screen.onToggleRepeat(row.row);
        EXPECT_EQ(reminder.repeat_type(), row.type);
        EXPECT_EQ(reminder.customRepeatInterval(), row.row == 5 ? 3u : 0u);
        EXPECT_EQ(screen.repeatSelector()->currentIndex(), row.row == 5 ? 5 : row.row);
    }

    // Weekdays and an interval: row 5 leaves the weekly repeat as it is, and shows it described.
    reminder.setRepeat_type(KTRepeatTypeWeekly);
    reminder.setCustomRepeatInterval(2);
    reminder.setCustomRepeatDayOrdinals(std::vector<std::int64_t>{2, 4});
    screen.onToggleRepeat(5);
    EXPECT_EQ(reminder.repeat_type(), KTRepeatTypeWeekly);
    EXPECT_EQ(screen.repeatSelector()->currentIndex(), 5);
    EXPECT_NE(screen.repeatSelector()->itemText(5), localized("Mac_Custom_Repeat"));
    // A plain weekly repeat drops the custom interval and weekdays.
    screen.onToggleRepeat(2);
    // The type was weekly already and stays so; what changes is the interval, from 2 to 0, and the
    // weekdays, from a list to no value.
    EXPECT_EQ(reminder.customRepeatInterval(), 0u);
    EXPECT_FALSE(reminder.customRepeatDayOrdinals());
    EXPECT_EQ(screen.repeatSelector()->itemText(5), localized("Mac_Custom_Repeat"));
}

// Saving turns KTRepeatTypeCustom into a daily repeat with an interval. An interval of 0 is stored
// as 2, while one of 3 stays 3.
TEST_F(KTEditViewControllerDateRowsTest, TheCustomMarkerIsNeverStored)
{
    struct Case {
        std::uint64_t interval;
        std::uint64_t storedInterval;
    };
    for (const Case& row : {Case{0, 2}, Case{3, 3}}) {
        SCOPED_TRACE(row.interval);
        KTEditViewController& screen = open();
        screen.reminderTitle()->setString(QStringLiteral("Water the plants %1").arg(row.interval));
        click(*screen.dateToggle());
        screen.reminder()->setCustomRepeatInterval(row.interval);
        screen.onToggleRepeat(5);
        // Stops here if the custom type was not set, since a daily repeat in the store would then
        // prove nothing about the conversion on save.
        ASSERT_EQ(screen.reminder()->repeat_type(), KTRepeatTypeCustom);
        click(*screen.rightButton());
        settle();
        const std::shared_ptr<KTReminderObject> saved = stored(screen.reminder()->reminderID());
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->repeat_type(), KTRepeatTypeDaily);
        EXPECT_EQ(saved->customRepeatInterval(), row.storedInterval);
    }
}

TEST_F(KTEditViewControllerDateRowsTest, TheEndDateIsAddedWithItsCalendarOpenAndCleared)
{
    KTEditViewController& screen = open();
    click(*screen.dateToggle());
    screen.onToggleRepeat(2);
    EXPECT_TRUE(screen.plusButton()->isVisible());
    EXPECT_FALSE(screen.endDatePicker()->isVisible());
    EXPECT_FALSE(screen.clearButton()->isVisible());

    // Read before the press, because the end date must equal the moment of the press, seconds
    // included, unlike the start date, which is cut to the minute.
    const KTDate pressed = KTDate::now();
    click(*screen.plusButton());
    finishAnimations();
    EXPECT_EQ(screen.reminder()->end_date(), pressed);
    EXPECT_TRUE(screen.endDatePicker()->isVisible());
    EXPECT_TRUE(screen.clearButton()->isVisible());
    EXPECT_FALSE(screen.plusButton()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), screen.endDatePicker());
    EXPECT_TRUE(screen.endDateCalendar()->isVisible());
    EXPECT_TRUE(screen.endDateCalendar()->calendarPicker()->isEnabled());
    saveScreenshot(QStringLiteral("editor_end_date_calendar_mode1.png"));

    // Focus on the time field hides both pop-outs; the date field shows its own.
    screen.datePicker()->setFocus();
    EXPECT_TRUE(screen.calendarPopout()->isVisible());
    EXPECT_FALSE(screen.endDateCalendar()->isVisible());
    screen.timePicker()->setFocus();
    EXPECT_FALSE(screen.calendarPopout()->isVisible());
    EXPECT_FALSE(screen.endDateCalendar()->isVisible());

    click(*screen.clearButton());
    EXPECT_FALSE(screen.reminder()->end_date());
    EXPECT_TRUE(screen.plusButton()->isVisible());

    // No repeat, no end date.
    screen._addEndDate();
    screen.onToggleRepeat(0);
    EXPECT_FALSE(screen.reminder()->end_date());
    EXPECT_FALSE(screen.endDateLabel()->isVisible());
}

TEST_F(KTEditViewControllerDateRowsTest, DateAndTimeFieldsAndTheCalendarMakeTheStartDate)
{
    KTEditViewController& screen = open();
    click(*screen.dateToggle());
    // The time field to 21:05, then a day in the pop-out calendar: the day at that time.
    screen.timePicker()->setFocus();
    screen.timePicker()->setTime(QTime(21, 5));
    EXPECT_EQ(screen.reminder()->start_date(), KTDate(kNow + 11 * kHour + 5 * kMinute));
    screen.datePicker()->setFocus();
    screen.calendarPopout()->calendarPicker()->setSelectedDate(QDate(2026, 3, 29));
    screen.didSelectDayFromCalendar();
    // Built from the local day and time and not by adding days to kNow, so a change of the UTC
    // offset between the two days cannot shift it.
    const QDateTime expected(QDate(2026, 3, 29), QTime(21, 5));
    EXPECT_EQ(screen.reminder()->start_date(), KTDate(expected.toMSecsSinceEpoch()));
    EXPECT_FALSE(screen.calendarPopout()->isVisible());
    // The early alert moves the fire date with the day.
    screen.reminder()->setEarlyReminderType(KTEarlyReminderTypeMinutes);
    screen.reminder()->setEarlyReminderInterval(30);
    // The new day moves the start to 30 March at 21:05, and 30 minutes before that is 20:35; the
    // time chosen earlier outlasts the change of day.
    screen.datePicker()->setDate(QDate(2026, 3, 30));
    EXPECT_EQ(screen.reminder()->fire_date(),
              KTDate(QDateTime(QDate(2026, 3, 30), QTime(20, 35)).toMSecsSinceEpoch()));
}

// The screen holds a popover and a controller of each kind, and both pointers must be null once
// that popover is gone. Opening one closes the other, and the end of the old one must not clear
// the pointers of the new one.
TEST_F(KTEditViewControllerDateRowsTest, EachPopoverOpensAnewAndClosingOneReleasesThatOneAlone)
{
    KTEditViewController& screen = open();
    click(*screen.dateToggle());
    finishAnimations();

    click(*screen.setDateButton());
    ASSERT_TRUE(screen.datePopover());
    EXPECT_TRUE(screen.datePopover()->isShown());
    EXPECT_EQ(screen.datePopover()->contentSize(), QSizeF(290, 180));
    saveScreenshot(QStringLiteral("editor_date_popover_mode1.png"), screen.datePopover());

    // The other popover: the first closes and goes; the open one stays with its controller.
    click(*screen.setRepeatButton());
    tests::drainMainQueue();
    EXPECT_FALSE(screen.datePopover());
    EXPECT_FALSE(screen.dateController());
    ASSERT_TRUE(screen.customRepeatPopover());
    EXPECT_TRUE(screen.customRepeatPopover()->isShown());
    EXPECT_TRUE(screen.repeatController());
    EXPECT_EQ(screen.customRepeatPopover()->contentSize(), QSizeF(340, 240));
    // Opening it made the daily repeat of the marker; the card shows it.
    EXPECT_EQ(screen.reminder()->repeat_type(), KTRepeatTypeDaily);
    finishAnimations();
    EXPECT_DOUBLE_EQ(screen.dateContainer()->frame().height(), 155);
    saveScreenshot(QStringLiteral("editor_repeat_popover_mode1.png"), screen.customRepeatPopover());

    screen.customRepeatPopover()->close();
    tests::drainMainQueue();
    EXPECT_FALSE(screen.customRepeatPopover());
    EXPECT_FALSE(screen.repeatController());

    // A double press opens one popover, the second.
    click(*screen.setDateButton());
    // Kept for its address alone: the second press may have released this controller by the time
    // of the comparison, so it must not be dereferenced.
    KTDatePopoverViewController* first = screen.dateController();
    click(*screen.setDateButton());
    tests::drainMainQueue();
    ASSERT_TRUE(screen.datePopover());
    EXPECT_TRUE(screen.datePopover()->isShown());
    EXPECT_NE(screen.dateController(), first);
    EXPECT_FALSE(screen.customRepeatPopover());
}

TEST_F(KTEditViewControllerDateRowsTest, TheDateSettingsPopoverWritesTheEarlyAlertAndTheSwitches)
{
    KTEditViewController& screen = open();
    click(*screen.dateToggle());
    click(*screen.setDateButton());
    KTDatePopoverViewController& popover = *screen.dateController();

    // One hour ahead moves the fire date an hour before the due date.
    popover.alertSelector()->setCurrentIndex(3);
    // QComboBox sends activated only when a user picks a row, so setCurrentIndex() alone would not
    // count as a choice; the signal is sent by hand.
    emit popover.alertSelector()->activated(3);
    EXPECT_EQ(screen.reminder()->earlyReminderType(), KTEarlyReminderTypeHours);
    EXPECT_EQ(screen.reminder()->earlyReminderInterval(), 1u);
    // 11:17 less one hour is 10:17:00, which is 42 seconds before the clock's starting time; a
    // fire date already past is kept.
    EXPECT_EQ(screen.reminder()->fire_date(), KTDate(at1117().milliseconds() - kHour));

    // Nagging, then notifications off: nagging goes with them.
    click(*popover.nagToggle());
    EXPECT_TRUE(screen.reminder()->naggingNotifications());
    // Nagging is on at this point, so its removal can be seen in the reminder as well as in the
    // popover's own switch.
    click(*popover.notificationToggle());
    EXPECT_TRUE(screen.reminder()->shouldSuppressNotifications());
    EXPECT_FALSE(screen.reminder()->naggingNotifications());
    EXPECT_FALSE(popover.nagToggle()->isChecked());
    EXPECT_FALSE(popover.nagToggle()->isEnabled());
}

} // namespace
