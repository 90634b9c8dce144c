/*
 * Opens the date popover on reminders with different early alerts, works its controls and
 * separates what it writes into the reminder from what it merely reports. show() connects one
 * recording host as both delegates, sizes the view by the height the popover asked for and lets it
 * appear. choose() and click() then act as the user. Alert rows and counts end up in the reminder
 * that test and popover share, while the notification and nag switches are checked through the
 * host's records.
 */
#include "editor/KTDatePopoverViewController.h"

#include "editor/KTDatePopoverViewControllerDelegate.h"
#include "model/KTReminderObject.h"
#include "model/KTReminderTypes.h"
#include "platform/strings/Localized.h"
#include "platform/ui/view/View.h"
#include "toolkit/KTBasePopoverViewControllerDelegate.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ReminderBuilder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMouseEvent>

#include <vector>

namespace {

using tests::ReminderBuilder;

// Plays both delegate roles and keeps the reported values in call order, so a test can check a
// whole sequence and notice an extra or missing call.
class RecordingHost : public QObject,
                      public KTBasePopoverViewControllerDelegate,
                      public KTDatePopoverViewControllerDelegate {
public:
    void setPopoverHeight(double height) override { heights.push_back(height); }
    void didChangeNotificationSetting(bool on) override { notifications.push_back(on); }
    void didChangeNagSetting(bool on) override { nags.push_back(on); }
    void didChangeDateSettings() override { ++dateSettings; }

    std::vector<double> heights;
    std::vector<bool> notifications;
    std::vector<bool> nags;
    int dateSettings = 0;
};

// Presses and releases at the widget's centre, since a button completes its click on the release.
// The release event names no button as still held. sendEvent() delivers at once, so a test can
// check the effect on the next line.
void click(QWidget& widget)
{
    const QPointF local(widget.rect().center());
    const QPointF global = widget.mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &release);
}

class KTDatePopoverViewControllerTest : public ::testing::Test {
protected:
    ~KTDatePopoverViewControllerTest() override
    {
        // The controller goes before the host, which it has as its delegate, and the drain then
        // runs what is still queued.
        controller.reset();
        tests::drainMainQueue();
    }

    // Shown as the editor shows it: 290 wide, at the height it asks for.
    KTDatePopoverViewController& show(const std::shared_ptr<KTReminderObject>& shown)
    {
        reminder = shown;
        // The popover receives the same shared reminder, not a copy, so tests see its writes
        // through the fixture's reminder.
        controller = std::make_unique<KTDatePopoverViewController>(reminder);
        controller->setDelegate(&host);
        controller->setPopoverDelegate(&host);
        QWidget* view = controller->view();
        // The delegates are set before view() is called, so a height reported while the view loads
        // is already recorded here. Without one, 180 is used, the height with the custom row
        // closed.
        view->resize(290, static_cast<int>(host.heights.empty() ? 180 : host.heights.back()));
        view->show();
        controller->viewDidAppear();
        return *controller;
    }

    void choose(QComboBox& popup, int row)
    {
        // Qt does not emit activated() when code changes the index, so it is emitted by hand. The
        // index is set first so that a handler reading it finds the new row.
        popup.setCurrentIndex(row);
        emit popup.activated(row);
    }

    // Looks the expected text up by key, as wording may differ between languages.
    static QString localized(const char* key) { return platform::Localized(QString::fromLatin1(key)); }

    tests::ApplicationBundleScope bundle;
    RecordingHost host;
    std::shared_ptr<KTReminderObject> reminder;
    std::unique_ptr<KTDatePopoverViewController> controller;
};

// An early alert and the rows it should open on. unitRow and plural are compared only when row is
// the custom one; in the preset cases nothing reads them.
struct OpeningCase {
    std::uint64_t type;
    std::uint64_t interval;
    int row;
    int unitRow;
    bool plural;
};

class KTDatePopoverOpeningTest : public KTDatePopoverViewControllerTest,
                                 public ::testing::WithParamInterface<OpeningCase> {};

TEST_P(KTDatePopoverOpeningTest, OpensOnTheRowOfTheEarlyAlertAtItsHeightWritingNothing)
{
    const OpeningCase& row = GetParam();
    KTDatePopoverViewController& popover = show(ReminderBuilder().earlyAlert(row.type, row.interval).build());
    const bool custom = row.row == KTDatePopoverViewController::kCustomRow;

    EXPECT_EQ(popover.alertSelector()->currentIndex(), row.row);
    // Opening reports a height exactly twice, and both times the final one, so the popover never
    // jumps between sizes. 214 is 180 plus the 34 of the open custom container.
    EXPECT_EQ(host.heights, std::vector<double>(2, custom ? 214 : 180));
    EXPECT_EQ(popover.intervalStepper()->isVisible(), custom);
    EXPECT_EQ(popover.customAlertSelector()->isVisible(), custom);
    EXPECT_DOUBLE_EQ(popover.customContainer()->frame().height(), custom ? 34 : 1);
    if (custom) {
        EXPECT_EQ(popover.intervalStepper()->integerValue(), static_cast<std::int64_t>(row.interval));
        EXPECT_EQ(popover.customAlertSelector()->currentIndex(), row.unitRow);
        // The minutes entry is read whichever unit is selected, because the wording follows the
        // count: 1 week makes it singular, 3 weeks plural.
        EXPECT_EQ(popover.customAlertSelector()->itemText(0),
                  localized(row.plural ? "Minutes_Plural_Before" : "Minutes_Singular_Before"));
    }
    // Selecting the matching rows while opening must not run the code that handles a user's
    // choice, so the reminder and the host's counter stay untouched.
    EXPECT_EQ(reminder->earlyReminderType(), row.type);
    EXPECT_EQ(reminder->earlyReminderInterval(), row.interval);
    EXPECT_EQ(host.dateSettings, 0);
}

// Rows 1 to 4 need an exact match of type and interval: 10 minutes, 30 minutes, 1 hour, 1 day.
// Anything else but no alert opens the custom row 5, such as 20 minutes or 2 hours; a single week
// does too, as it has no preset.
INSTANTIATE_TEST_SUITE_P(
    Alerts, KTDatePopoverOpeningTest,
    ::testing::Values(OpeningCase{KTEarlyReminderTypeNone, 0, 0, 0, false},
                      OpeningCase{KTEarlyReminderTypeMinutes, 10, 1, 0, true},
                      OpeningCase{KTEarlyReminderTypeMinutes, 30, 2, 0, true},
                      OpeningCase{KTEarlyReminderTypeHours, 1, 3, 1, false},
                      OpeningCase{KTEarlyReminderTypeDays, 1, 4, 2, false},
                      OpeningCase{KTEarlyReminderTypeMinutes, 20, 5, 0, true},
                      OpeningCase{KTEarlyReminderTypeHours, 2, 5, 1, true},
                      OpeningCase{KTEarlyReminderTypeDays, 2, 5, 2, true},
                      OpeningCase{KTEarlyReminderTypeWeeks, 1, 5, 3, false},
                      OpeningCase{KTEarlyReminderTypeWeeks, 3, 5, 3, true}));

TEST_F(KTDatePopoverViewControllerTest, ARowWritesItsAlertAndTheCustomRowItsCountWithinRange)
{
    KTDatePopoverViewController& popover = show(ReminderBuilder().build());
    // Row 3 is the one-hour preset, and choosing it tells the host once.
    choose(*popover.alertSelector(), 3);
    EXPECT_EQ(reminder->earlyReminderType(), KTEarlyReminderTypeHours);
    EXPECT_EQ(reminder->earlyReminderInterval(), 1u);
    EXPECT_EQ(host.dateSettings, 1);

    // From a preset the custom row keeps it: an hour.
    choose(*popover.alertSelector(), 5);
    EXPECT_EQ(reminder->earlyReminderType(), KTEarlyReminderTypeHours);
    EXPECT_EQ(reminder->earlyReminderInterval(), 1u);
    EXPECT_EQ(host.heights.back(), 214);
    EXPECT_EQ(popover.customAlertSelector()->itemText(1), localized("Hours_Singular_Before"));

    // Typed counts never leave 1 to 999, whatever the text.
    QLineEdit& field = *popover.intervalStepper()->countField();
    // 45 is kept, 1000 is cut to 999, and abc, -3 and 0 all become 1. The field itself is
    // rewritten as well, so it shows the count that was stored.
    for (const auto& [text, count] : {std::pair{"45", 45}, std::pair{"abc", 1}, std::pair{"-3", 1},
                                      std::pair{"1000", 999}, std::pair{"0", 1}}) {
        SCOPED_TRACE(text);
        field.setText(QString::fromLatin1(text));
        // setText() alone does not emit textEdited(), which Qt reserves for edits by the user.
        emit field.textEdited(field.text());
        EXPECT_EQ(reminder->earlyReminderInterval(), static_cast<std::uint64_t>(count));
        EXPECT_EQ(field.text(), QString::number(count));
    }
    // Stepping to 2 makes the units plural and keeps the unit.
    popover.intervalStepper()->setIntegerValue(1);
    emit popover.intervalStepper()->countField()->textEdited(QStringLiteral("1"));
    popover.intervalStepper()->stepUp();
    EXPECT_EQ(reminder->earlyReminderInterval(), 2u);
    EXPECT_EQ(popover.customAlertSelector()->currentIndex(), 1);
    EXPECT_EQ(popover.customAlertSelector()->itemText(1), localized("Hours_Plural_Before"));

    // Back to the due time.
    choose(*popover.alertSelector(), 0);
    // Type and interval are cleared together, so no leftover count stays behind, and the popover
    // shrinks back from 214 to 180.
    EXPECT_EQ(reminder->earlyReminderType(), KTEarlyReminderTypeNone);
    EXPECT_EQ(reminder->earlyReminderInterval(), 0u);
    EXPECT_EQ(host.heights.back(), 180);
}

TEST_F(KTDatePopoverViewControllerTest, TheCustomRowFromTheDueTimeStartsAtOneMinute)
{
    KTDatePopoverViewController& popover = show(ReminderBuilder().build());
    // No alert has an interval of 0, which lies outside the 1 to 999 a custom count allows, so
    // there is nothing to carry over as there is from a preset.
    choose(*popover.alertSelector(), 5);
    EXPECT_EQ(reminder->earlyReminderType(), KTEarlyReminderTypeMinutes);
    EXPECT_EQ(reminder->earlyReminderInterval(), 1u);
}

TEST_F(KTDatePopoverViewControllerTest, NaggingGoesWithTheNotifications)
{
    std::shared_ptr<KTReminderObject> silent = ReminderBuilder().build();
    // The reminder's flag is the reverse of the switch: suppressed means the switch is off.
    silent->setShouldSuppressNotifications(true);
    KTDatePopoverViewController& popover = show(silent);
    EXPECT_FALSE(popover.notificationToggle()->isChecked());
    EXPECT_FALSE(popover.nagToggle()->isEnabled());
    EXPECT_EQ(popover.notificationToggle()->accessibleDescription(), localized("Switch_Off_Accessibility_Value"));

    click(*popover.notificationToggle());
    EXPECT_EQ(host.notifications, std::vector<bool>{true});
    EXPECT_TRUE(popover.nagToggle()->isEnabled());
    EXPECT_EQ(popover.notificationToggle()->accessibleDescription(), localized("Switch_On_Accessibility_Value"));
    click(*popover.nagToggle());
    EXPECT_EQ(host.nags, std::vector<bool>{true});

    // Notifications off turn nagging off too, and it cannot be turned on again.
    click(*popover.notificationToggle());
    EXPECT_EQ(host.notifications, (std::vector<bool>{true, false}));
    // The second entry, false, comes without a click on the nag switch: turning notifications off
    // reports both changes.
    EXPECT_EQ(host.nags, (std::vector<bool>{true, false}));
    EXPECT_FALSE(popover.nagToggle()->isChecked());
    EXPECT_FALSE(popover.nagToggle()->isEnabled());
    // The popover reports; the reminder is the editor's to write.
    EXPECT_TRUE(reminder->shouldSuppressNotifications());
}

TEST_F(KTDatePopoverViewControllerTest, AtADesktopFontEveryControlFitsThePopover)
{
    // The font belongs to the whole application, so it is kept here and restored at the end. The
    // checks in between are EXPECTs, which let the test run on to that line after a failure.
    const QFont previous = QApplication::font();
    // A desktop's usual interface font, larger than the offscreen platform's.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    // Twelve weeks is no preset, so the custom row is open and its stepper and unit selector take
    // part in the check.
    KTDatePopoverViewController& popover = show(ReminderBuilder().earlyAlert(KTEarlyReminderTypeWeeks, 12).build());
    // Shown, the controls are polished and ask for their sizes again.
    tests::drainMainQueue();
    platform::ui::View::of(*popover.view()).layoutSubtreeIfNeeded();
    const QRect bounds = popover.view()->rect();
    for (QWidget* control : std::initializer_list<QWidget*>{
             popover.alertSelector(), popover.customAlertSelector(), popover.intervalStepper(),
             popover.notificationToggle(), popover.nagToggle(), popover.customAlertLabel()}) {
        SCOPED_TRACE(control->metaObject()->className());
        // Controls may sit inside nested containers, so their origin is mapped to the popover's
        // coordinates before it is compared with its bounds.
        const QRect frame(control->mapTo(popover.view(), QPoint()), control->size());
        EXPECT_TRUE(bounds.contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                            << frame.height();
        // Lying within the bounds is not enough: a control squeezed below the width it asks for
        // would cut off its text.
        EXPECT_GE(control->width(), control->sizeHint().width());
    }
    QApplication::setFont(previous);
}

} // namespace
