/*
 * Drives the repeat popover as a user would, through its unit selector, count field, stepper and
 * weekday check boxes, and checks what lands on the reminder and what reaches the delegates. The
 * test keeps a pointer to the reminder it hands the popover, so choices can be read straight off
 * that object. One recording host stands in for both delegates and keeps their calls in order.
 * Time comes from a manual clock set to kNow, also the start date of the dated reminders, so the
 * expected next dates are plain sums.
 */
#include "editor/KTRepeatPopoverViewController.h"

#include "editor/KTRepeatPopoverViewControllerDelegate.h"
#include "model/KTReminderObject.h"
#include "model/KTReminderTypes.h"
#include "platform/strings/Localized.h"
#include "service/KTDateStrings.h"
#include "toolkit/KTBasePopoverViewControllerDelegate.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ManualClockScope.h"
#include "tests/support/ReminderBuilder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QMouseEvent>

#include <vector>

namespace {

using Ordinals = std::optional<std::vector<std::int64_t>>;
using tests::ReminderBuilder;

// One call to didSelectRepeatInterval. The defaulted equality lets a test compare interval,
// weekdays and type in a single expectation.
struct Update {
    std::uint64_t interval;
    Ordinals ordinals;
    std::uint64_t type;
    bool operator==(const Update&) const = default;
};

// Serves as both delegates at once and only appends, so the vectors' sizes show how often the
// popover reported and back() is its latest word.
class RecordingHost : public QObject,
                      public KTBasePopoverViewControllerDelegate,
                      public KTRepeatPopoverViewControllerDelegate {
public:
    void setPopoverHeight(double height) override { heights.push_back(height); }
    void didSelectRepeatInterval(std::uint64_t interval, const Ordinals& ordinals, std::uint64_t type) override
    {
        updates.push_back({interval, ordinals, type});
    }

    std::vector<double> heights;
    std::vector<Update> updates;
};

// Sends press and release straight to the widget, so the click has been handled when this returns.
// The release reports no buttons held, as Qt does once the button is up.
void click(QWidget& widget)
{
    const QPointF local(widget.rect().center());
    const QPointF global = widget.mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
}

// Tuesday, 10 March 2026, 10:00 in Berlin.
const KTDate kNow(1773133200000);

class KTRepeatPopoverViewControllerTest : public ::testing::Test {
protected:
    // The controller goes before the queue is drained, so work it left behind runs while the host,
    // reminder and clock still exist.
    ~KTRepeatPopoverViewControllerTest() override
    {
        controller.reset();
        tests::drainMainQueue();
    }

    // Both delegates are set before view() is called, so reports made while the popover loads and
    // appears are recorded too. The opening test counts on this when it expects exactly one update
    // and one height.
    KTRepeatPopoverViewController& show(std::shared_ptr<KTReminderObject> shown)
    {
        reminder = std::move(shown);
        controller = std::make_unique<KTRepeatPopoverViewController>(reminder);
        controller->setDelegate(&host);
        controller->setPopoverDelegate(&host);
        QWidget* view = controller->view();
        view->resize(340, 240);
        view->show();
        controller->viewDidAppear();
        return *controller;
    }

    // The weekday's check box, 1 = Sunday.
    KTButton& day(std::int64_t ordinal)
    {
        for (const QPointer<KTButton>& button : controller->dayButtons()) {
            if (button->tag() == ordinal) {
                return *button;
            }
        }
        // ADD_FAILURE marks the test failed but doesn't end it, so a real button still has to be
        // returned; the test then goes on with the first one.
        ADD_FAILURE() << "no check box for " << ordinal;
        return *controller->dayButtons().front();
    }

    std::vector<std::int64_t> checkedDays()
    {
        std::vector<std::int64_t> checked;
        for (const QPointer<KTButton>& button : controller->dayButtons()) {
            if (button->isChecked()) {
                checked.push_back(button->tag());
            }
        }
        return checked;
    }

    static std::shared_ptr<KTReminderObject> repeating(std::uint64_t type, std::uint64_t interval, Ordinals ordinals)
    {
        std::shared_ptr<KTReminderObject> reminder = ReminderBuilder().startingAt(kNow).repeating(type).build();
        reminder->setCustomRepeatInterval(interval);
        reminder->setCustomRepeatDayOrdinals(std::move(ordinals));
        return reminder;
    }

    static QString localized(const char* key) { return platform::Localized(QString::fromLatin1(key)); }

    // Declared first, so the clock is fixed before the controller exists and is released after it
    // is gone.
    tests::ManualClockScope clock{kNow.milliseconds()};
    tests::ApplicationBundleScope bundle;
    RecordingHost host;
    std::shared_ptr<KTReminderObject> reminder;
    std::unique_ptr<KTRepeatPopoverViewController> controller;
};

// The first three fields describe the reminder before the popover opens, the rest what must be
// found afterwards. unitRow is the selector's index: 0 days, 1 weeks, 2 months, 3 years.
struct OpeningCase {
    std::uint64_t type;
    std::uint64_t interval;
    Ordinals ordinals;
    std::uint64_t openedType;
    std::uint64_t openedInterval;
    int unitRow;
    std::vector<std::int64_t> checked;
};

class KTRepeatPopoverOpeningTest : public KTRepeatPopoverViewControllerTest,
                                   public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(KTRepeatPopoverOpeningTest, OpensOnARealRepeatAndTellsTheEditorAtOnce)
{
    const OpeningCase& row = GetParam();
    KTRepeatPopoverViewController& popover = show(repeating(row.type, row.interval, row.ordinals));

    EXPECT_EQ(reminder->repeat_type(), row.openedType);
    EXPECT_EQ(reminder->customRepeatInterval(), row.openedInterval);
    EXPECT_EQ(popover.customIntervalSelector()->currentIndex(), row.unitRow);
    EXPECT_EQ(popover.intervalStepper()->countField()->text(), QString::number(row.openedInterval));
    // Item 0 is the days entry whichever unit is selected, so a monthly repeat of 2 must show the
    // plural here too.
    EXPECT_EQ(popover.customIntervalSelector()->itemText(0),
              localized(row.openedInterval > 1 ? "Days_Plural" : "Days_Singular"));
    EXPECT_EQ(checkedDays(), row.checked);
    // Weekdays of another type are cleared on the reminder only with the next change.
    EXPECT_EQ(reminder->customRepeatDayOrdinals(), row.ordinals);
    ASSERT_EQ(host.updates.size(), 1u);
    EXPECT_EQ(host.updates.front(), (Update{row.openedInterval, row.ordinals, row.openedType}));
    EXPECT_EQ(host.heights, std::vector<double>{240});
}

// A custom repeat opens as daily, with 0 raised to 2 and 3 kept, while no repeat opens as daily
// with 1. The monthly case carries a leftover weekday {2}: no box is checked for it, yet it stays
// on the reminder and in the update.
INSTANTIATE_TEST_SUITE_P(
    Repeats, KTRepeatPopoverOpeningTest,
    ::testing::Values(OpeningCase{KTRepeatTypeCustom, 0, std::nullopt, KTRepeatTypeDaily, 2, 0, {}},
                      OpeningCase{KTRepeatTypeCustom, 3, std::nullopt, KTRepeatTypeDaily, 3, 0, {}},
                      OpeningCase{KTRepeatTypeNone, 0, std::nullopt, KTRepeatTypeDaily, 1, 0, {}},
                      OpeningCase{KTRepeatTypeWeekly, 1, std::vector<std::int64_t>{2, 4}, KTRepeatTypeWeekly, 1, 1,
                                  {2, 4}},
                      OpeningCase{KTRepeatTypeMonthly, 2, std::vector<std::int64_t>{2}, KTRepeatTypeMonthly, 2, 2,
                                  {}},
                      OpeningCase{KTRepeatTypeYearly, 1, std::nullopt, KTRepeatTypeYearly, 1, 3, {}}));

TEST_F(KTRepeatPopoverViewControllerTest, WeekdaysAreKeptMondayFirstAndSundayLast)
{
    show(repeating(KTRepeatTypeDaily, 1, std::nullopt));
    // A weekday while the unit is days makes the repeat weekly.
    click(day(1));
    EXPECT_EQ(reminder->repeat_type(), KTRepeatTypeWeekly);
    EXPECT_EQ(reminder->customRepeatDayOrdinals(), (std::vector<std::int64_t>{1}));
    // Monday comes second both by click order and by number, yet has to be stored first: {2, 1}.
    click(day(2));
    EXPECT_EQ(reminder->customRepeatDayOrdinals(), (std::vector<std::int64_t>{2, 1}));
    EXPECT_EQ(controller->customIntervalSelector()->currentIndex(), 1);
    click(day(1));
    click(day(2));
    // The last one unchecked leaves a weekly repeat without weekdays.
    EXPECT_EQ(reminder->repeat_type(), KTRepeatTypeWeekly);
    EXPECT_EQ(reminder->customRepeatDayOrdinals(), std::nullopt);
    click(day(7));
    click(day(3));
    EXPECT_EQ(reminder->customRepeatDayOrdinals(), (std::vector<std::int64_t>{3, 7}));
    // The check boxes stand Monday first.
    EXPECT_EQ(controller->dayButtons().front()->tag(), 2);
    EXPECT_EQ(controller->dayButtons().back()->tag(), 1);
}

TEST_F(KTRepeatPopoverViewControllerTest, AnotherUnitClearsTheWeekdaysAndTypedCountsStayInRange)
{
    KTRepeatPopoverViewController& popover = show(repeating(KTRepeatTypeWeekly, 1, std::vector<std::int64_t>{2, 4}));
    // Setting the index from code doesn't emit activated, which Qt keeps for a user's choice, so
    // the signal is emitted by hand.
    popover.customIntervalSelector()->setCurrentIndex(2);
    emit popover.customIntervalSelector()->activated(2);
    EXPECT_EQ(reminder->repeat_type(), KTRepeatTypeMonthly);
    EXPECT_EQ(reminder->customRepeatDayOrdinals(), std::nullopt);
    EXPECT_TRUE(checkedDays().empty());
    EXPECT_TRUE(popover.selectedDayOrdinals().empty());

    QLineEdit& field = *popover.intervalStepper()->countField();
    // setText doesn't emit textEdited either, so the edit is announced by hand. The 0 is raised to
    // 1 and written back into the field, and the unit's label turns singular.
    field.setText(QStringLiteral("0"));
    emit field.textEdited(field.text());
    EXPECT_EQ(reminder->customRepeatInterval(), 1u);
    EXPECT_EQ(field.text(), QStringLiteral("1"));
    EXPECT_EQ(popover.customIntervalSelector()->itemText(2), localized("Months_Singular"));

    popover.intervalStepper()->stepUp();
    EXPECT_EQ(reminder->customRepeatInterval(), 2u);
    EXPECT_EQ(popover.customIntervalSelector()->currentIndex(), 2);
    EXPECT_EQ(popover.customIntervalSelector()->itemText(2), localized("Months_Plural"));
    // Every change reached the editor.
    EXPECT_EQ(host.updates.back(), (Update{2, std::nullopt, KTRepeatTypeMonthly}));
}

TEST_F(KTRepeatPopoverViewControllerTest, TheNextDateFollowsTheRepeatAndStaysEmptyWithoutAStartDate)
{
    KTRepeatPopoverViewController& popover = show(repeating(KTRepeatTypeDaily, 2, std::nullopt));
    // Two days from Tuesday the 10th is Thursday the 12th. The expected text comes from the date
    // formatter itself, so the test doesn't depend on how a date is worded.
    EXPECT_EQ(popover.nextAlertDate()->text(),
              KTDateStrings::dateAsShortStringWithWeekdayAndIntegerDayMonthYear(KTDate(kNow.milliseconds() + 2 * 86'400'000)));
    click(day(6));
    // The next Friday.
    EXPECT_EQ(popover.nextAlertDate()->text(),
              KTDateStrings::dateAsShortStringWithWeekdayAndIntegerDayMonthYear(KTDate(kNow.milliseconds() + 3 * 86'400'000)));

    controller.reset();
    std::shared_ptr<KTReminderObject> undated = ReminderBuilder().repeating(KTRepeatTypeDaily).build();
    KTRepeatPopoverViewController& empty = show(undated);
    EXPECT_TRUE(empty.nextAlertDate()->text().isEmpty());
    // The weekday is still stored on a reminder without a start date; only the next date stays
    // blank.
    click(day(3));
    EXPECT_TRUE(empty.nextAlertDate()->text().isEmpty());
    EXPECT_EQ(undated->customRepeatDayOrdinals(), (std::vector<std::int64_t>{3}));
}

} // namespace
