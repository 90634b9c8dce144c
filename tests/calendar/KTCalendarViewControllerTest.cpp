/*
 * Drives the calendar panel in a shown window against a reminder store and checks its list, its
 * day cells and its empty message. The tests fill the store through store() or the manager, build
 * the panel with open(), then act with Qt events, store changes or notifications. Updates arrive
 * through the main queue, so settle(), layOut() or a drain has to run between an action and its
 * check. The panel exists only after open(), and the helpers that read it dereference it
 * unchecked.
 */
#include "calendar/KTCalendarViewController.h"

#include "calendar/KTCalendarTableViewCell.h"
#include "calendar/KTCalendarView.h"
#include "calendar/KTCalendarViewCell.h"
#include "platform/calendar/Calendar.h"
#include "platform/calendar/SystemEnvironment.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/table/TableView.h"
#include "toolkit/KTGradientView.h"
#include "toolkit/KTHelpers.h"
#include "toolkit/KTScreenNotifications.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTView.h"
#include "toolkit/KTWindow.h"
#include "tests/platform/calendar/ScopedEnvironment.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/service/support/ServiceFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using platform::ui::View;
using tests::ReminderBuilder;

constexpr QSizeF kPanelSize(305, 520);

// The panel in a window, on a real store, with the clock at 10 March 2026, 10:00.
class KTCalendarViewControllerTest : public tests::ServiceFixture {
protected:
    // The panel is not built here, so a test can fill the store before the panel first reads it.
    // The background goes in first and therefore lies behind the panel.
    KTCalendarViewControllerTest()
    {
        View& root = View::of(window);
        root.addSubview(background);
        background.setFrame(QRectF(0, 0, 400, 600));
        root.setFrame(QRectF(0, 0, 400, 600));
        window.show();
    }

    ~KTCalendarViewControllerTest() override
    {
        // The panel goes first, while the manager and the window it uses still exist. The drain
        // then runs what is still queued before the members are destroyed.
        panel.reset();
        tests::drainMainQueue();
    }

    // One time serves as start, due and alert time, so the reminder belongs to a single day.
    // Settling before the return lets a test check an open panel right after the call.
    std::shared_ptr<KTReminderObject> store(const QString& title, KTDate fire)
    {
        auto reminder = ReminderBuilder().titled(title).startingAt(fire).dueAt(fire).firingAt(fire).build();
        manager->saveReminder(reminder, false);
        settle();
        return reminder;
    }

    KTCalendarViewController& open()
    {
        panel = std::make_unique<KTCalendarViewController>(*manager);
        KTView& view = *panel->view();
        View::of(window).addSubview(view);
        view.setFrame(QRectF(QPointF(40, 20), kPanelSize));
        // A fixed list height gives the rows room to be laid out and clicked at their rectangles.
        panel->scrollView()->heightConstraint()->setConstant(300);
        layOut();
        return *panel;
    }

    // The first drain lets queued reloads change the content before it is laid out; the second
    // runs whatever the layout itself queued.
    void layOut()
    {
        tests::drainMainQueue();
        View::of(window).layoutSubtreeIfNeeded();
        tests::drainMainQueue();
    }

    // Reads the controller's list, not the table, so the row count needs its own check. A reminder
    // without a title adds an empty string, which keeps the number of entries right.
    QStringList rowTitles() const
    {
        QStringList titles;
        for (const auto& reminder : panel->remindersForCurrentDay()) {
            titles << reminder->title().value_or(QString());
        }
        return titles;
    }

    // A left click at the point of the table.
    void clickTable(const QPointF& point)
    {
        platform::ui::TableView& table = *panel->tableView();
        const QPointF global = table.mapToGlobal(point);
        QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&table, &press);
        // On a release Qt reports the button that changed, while the set of buttons still held is
        // already empty.
        QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&table, &release);
    }

    // Searches the shown grid row by row and returns null for a day outside it. The tests
    // dereference the result directly, so they ask only for days near 10 March.
    KTCalendarViewCell* cellOf(KTDate date)
    {
        for (int row = 0; row < KTCalendarView::kRows; ++row) {
            for (int column = 0; column < KTCalendarView::kColumns; ++column) {
                KTCalendarViewCell* cell = panel->calendarView()->dayCell(row, column);
                // A cell may have no date, so that is tested first. Comparing by day lets at(0),
                // which is 10:00, match whatever time of day the cell holds.
                if (cell->representedDate() &&
                    platform::Calendar::current().isDate(cell->representedDate()->milliseconds(), date.milliseconds(),
                                                         platform::CalendarUnit::Day)) {
                    return cell;
                }
            }
        }
        return nullptr;
    }

    void saveScreenshot(const char* name)
    {
        // Grabbing from the window instead of the panel keeps the background behind the panel in
        // the picture.
        const QImage shot = window.grab(panel->view()->geometry()).toImage();
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name))));
    }

    tests::ApplicationBundleScope bundle;
    KTWindow window;
    // Declared after the window so that it is destroyed before it: a Qt parent deletes the
    // children it still has, and this one is a member.
    KTGradientView background;
    std::unique_ptr<KTCalendarViewController> panel;
};

TEST_F(KTCalendarViewControllerTest, ListsTheDaysRemindersStillAheadEarliestFirst)
{
    // With the clock at 10:00 the alerts fall at 09:00, 15:00, 12:00 and 10:00 the next day. Tea
    // is saved before Coffee, so the expected order can only come from the times.
    store("Past today", at(-kHour));
    store("Tea", at(5 * kHour));
    store("Coffee", at(2 * kHour));
    store("Tomorrow", at(kDay));
    // Undated reminders have no day.
    manager->saveReminder(ReminderBuilder().titled("Undated").build(), false);
    settle();
    open();

    EXPECT_EQ(rowTitles(), (QStringList{"Coffee", "Tea"}));
    EXPECT_EQ(panel->tableView()->numberOfRows(), 2);
    EXPECT_TRUE(panel->zeroState()->isHidden());
    EXPECT_TRUE(cellOf(at(0))->hasEvents());
    // Tomorrow's cell is marked although its reminder is not in today's list: the marks cover the
    // grid, the list covers one day.
    EXPECT_TRUE(cellOf(at(kDay))->hasEvents());
    EXPECT_FALSE(cellOf(at(2 * kDay))->hasEvents());
    saveScreenshot("calendar-panel-day.png");
}

TEST_F(KTCalendarViewControllerTest, ADayWithoutRemindersShowsTheMessage)
{
    store("Tea", at(5 * kHour));
    open();
    // Three days on is 13 March, the date the message must name. The events go straight to the
    // cell, without the window looking up what lies under the pointer.
    KTCalendarViewCell& day = *cellOf(at(3 * kDay));
    const QPointF centre = QRectF(day.rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, day.mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&day, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, day.mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&day, &release);
    layOut();

    EXPECT_TRUE(rowTitles().isEmpty());
    EXPECT_FALSE(panel->zeroState()->isHidden());
    EXPECT_EQ(panel->zeroState()->text(), QStringLiteral("No reminders on March 13"));
    saveScreenshot("calendar-panel-empty.png");
}

TEST_F(KTCalendarViewControllerTest, FollowsTheStoreOncePerTurn)
{
    // Opened on an empty store, so what appears later has to come from following the store's
    // changes.
    open();
    EXPECT_TRUE(rowTitles().isEmpty());
    // Saved by anyone, a card snoozed to later today, or a sync: the list shows it without being asked.
    store("Walk", at(3 * kHour));
    EXPECT_EQ(rowTitles(), (QStringList{"Walk"}));
    EXPECT_TRUE(cellOf(at(0))->hasEvents());

    const auto walk = manager->fetchAllRemindersWithDates().front();
    // Alert and start move from 13:00 today to 11:00 tomorrow, so the row has to go and the mark
    // has to pass to the next cell.
    walk->onSetFireDate(at(kDay + kHour));
    walk->onSetStartDate(at(kDay + kHour));
    manager->updateReminder(walk, true, false);
    settle();
    EXPECT_TRUE(rowTitles().isEmpty());
    EXPECT_TRUE(cellOf(at(kDay))->hasEvents());
    EXPECT_FALSE(cellOf(at(0))->hasEvents());
}

TEST_F(KTCalendarViewControllerTest, ARowClickAsksForTheEditorAndAClickBelowDoesNothing)
{
    store("Coffee", at(2 * kHour));
    open();
    std::vector<std::shared_ptr<KTReminderObject>> requested;
    // The callback fills the vector by reference. The vector is declared first and so outlives the
    // registration.
    const platform::Registration observer = platform::NotificationCenter::defaultCenter().addObserver(
        KTEditControllerRequestedNotification, [&requested](const platform::Notification& notification) {
            requested.push_back(std::any_cast<std::shared_ptr<KTReminderObject>>(notification.object()));
        });

    clickTable(panel->tableView()->rectOfRow(0).center());
    ASSERT_EQ(requested.size(), 1u);
    // Compares pointers: the request carries the same object that the list holds.
    EXPECT_EQ(requested.front(), panel->remindersForCurrentDay().front());

    // There is one row, so 40 points under its bottom edge is empty table.
    clickTable(panel->tableView()->rectOfRow(0).bottomLeft() + QPointF(10, 40));
    EXPECT_EQ(requested.size(), 1u);
}

TEST_F(KTCalendarViewControllerTest, RowsAreMeasuredAtTheColumnWidth)
{
    const QString longTitle = QStringLiteral("Call the plumber about the dripping tap in the upstairs bathroom again");
    store(longTitle, at(2 * kHour));
    open();
    // Cells are narrower than the scroll view by the inset. Measuring at the full width could wrap
    // a title onto fewer lines and make the row too low.
    const double column = panel->scrollView()->frame().width() - KTCalendarViewController::kColumnInset;
    const double expected = KTCalendarTableViewCell::sizeWithModel(panel->remindersForCurrentDay().front(), column);
    EXPECT_DOUBLE_EQ(panel->tableView()->rectOfRow(0).height(), expected);
    // A long title wraps onto more lines than a short one needs at this width.
    const auto shortOne = ReminderBuilder().titled("Tea").startingAt(at(kHour)).firingAt(at(kHour)).build();
    EXPECT_GT(expected, KTCalendarTableViewCell::sizeWithModel(shortOne, column));
    auto* cell = dynamic_cast<KTCalendarTableViewCell*>(panel->tableView()->viewAtColumn(0, 0, false));
    ASSERT_NE(cell, nullptr);
    // The subtitle has to end inside the cell, or the measured height would cut it off.
    EXPECT_LE(cell->cellSubtitle()->geometry().bottom(), cell->height());
}

TEST_F(KTCalendarViewControllerTest, ALocaleChangeRewritesTheHeaderWithoutAFetch)
{
    store("Coffee", at(2 * kHour));
    open();
    // A copy, so the later comparison shows whether the panel still holds the same reminders.
    const auto before = panel->reminders();
    const QString sunday = panel->calendarView()->dayLabel(0)->text();
    {
        // The inner block limits the German locale to these checks.
        ScopedEnvironment environment;
        environment.setLocale("de_DE.UTF-8");
        // Changing the environment alone tells the panel nothing; the notification does, and the
        // drain lets the queued rewrite run.
        platform::NotificationCenter::defaultCenter().post(
            platform::SystemEnvironment::currentLocaleDidChangeNotification);
        tests::drainMainQueue();
        EXPECT_NE(panel->calendarView()->dayLabel(0)->text(), sunday);
        EXPECT_EQ(panel->reminders(), before);
    }
}

TEST_F(KTCalendarViewControllerTest, ANewDayFetchesAgain)
{
    store("Late", at(13 * kHour));
    open();
    EXPECT_EQ(rowTitles(), (QStringList{"Late"}));
    // Late is due at 23:00. Fifteen hours after 10:00 it is 01:00 on 11 March, so the day has
    // changed and the alert lies in the past. The day check is called directly instead of waiting
    // for it to come round.
    clock.clock().advance(15 * kHour);
    panel->_checkDayChange();
    EXPECT_TRUE(rowTitles().isEmpty()) << "its alert time has passed";
}

TEST_F(KTCalendarViewControllerTest, TakesTheWheelOverTheWholePanel)
{
    open();
    for (QWidget* target : {static_cast<QWidget*>(panel->view()), static_cast<QWidget*>(panel->calendarView())}) {
        QWheelEvent wheel(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Qt events start out accepted, so the flag is cleared to make sure that acceptance comes
        // from a handler.
        wheel.setAccepted(false);
        QCoreApplication::sendEvent(target, &wheel);
        EXPECT_TRUE(wheel.isAccepted());
    }
}

} // namespace
