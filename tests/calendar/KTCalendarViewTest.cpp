/*
 * Checks a month grid: which dates fill its 42 cells, how clicks and the month buttons move it,
 * which days it marks and how it is sized. The fixture pins today's date and hosts the grid in a
 * window, while a recording delegate supplies the days with events and notes each selection. Tests
 * address cells by one index from 0 to 41, counted row by row. Frames are valid only after
 * layOut(), which click() calls itself.
 */
#include "calendar/KTCalendarView.h"

#include "calendar/KTCalendarViewCell.h"
#include "calendar/KTCalendarViewDelegate.h"
#include "platform/calendar/Calendar.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTGradientView.h"
#include "toolkit/KTTextField.h"
#include "toolkit/KTWindow.h"
#include "tests/platform/calendar/ScopedEnvironment.h"
#include "tests/service/support/ApplicationBundleScope.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ManualClockScope.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

using platform::Calendar;
using platform::ui::View;

constexpr double kGridWidth = 300;

// Leaves the time of day unset, so two calls for one date give the same milliseconds. The result
// is dereferenced unchecked, so the date has to be one the calendar can build.
KTDate day(int year, int month, int dayOfMonth)
{
    return KTDate(*Calendar::current().dateFromComponents({.year = year, .month = month, .day = dayOfMonth}));
}

// "d.M.yyyy" of a cell's day, or "-" for a cell without one.
std::string describe(const std::optional<KTDate>& date)
{
    if (!date) {
        return "-";
    }
    const platform::DateComponents parts = Calendar::current().components(date->milliseconds());
    return std::to_string(*parts.day) + "." + std::to_string(*parts.month) + "." + std::to_string(*parts.year);
}

// Plays the grid's owner: the test sets the event days beforehand and reads afterwards which dates
// were reported, in order and with repeats.
class RecordingDelegate : public KTCalendarViewDelegate {
public:
    void didSelectDate(KTDate date) override { selected.push_back(date); }
    // Matches exact milliseconds, not days. It works because the grid asks with the same value
    // that day() yields; a time later on that day would not be found.
    bool hasEventsForDate(KTDate date) override { return eventDays.count(date.milliseconds()) > 0; }

    std::vector<KTDate> selected;
    std::set<std::int64_t> eventDays;
};

// The grid 300 points wide in a window, with today pinned to 15 March 2024.
class KTCalendarViewTest : public ::testing::Test {
protected:
    // The clock stands at noon, well away from the midnights on either side of today.
    KTCalendarViewTest()
        : clock(day(2024, 3, 15).addingMilliseconds(12 * 3600 * 1000).milliseconds())
    {
        View& root = View::of(window);
        root.addSubview(background);
        background.setFrame(QRectF(0, 0, 400, 500));
        root.addSubview(grid);
        // Only top, left and width are pinned. The height has to come from the grid's own
        // constraints, which a later test measures.
        grid.pin(platform::ui::Attribute::Top, root);
        grid.pin(platform::ui::Attribute::Left, root);
        grid.pinWidth(kGridWidth);
        root.setFrame(QRectF(0, 0, 400, 500));
        grid.setDelegate(&delegate);
        window.show();
        layOut();
    }

    ~KTCalendarViewTest() override
    {
        // The settings object is shared and outlives the fixture, so the mode is put back to small
        // for the next test.
        KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeSmall);
        tests::drainMainQueue();
    }

    void layOut()
    {
        // Queued changes run first, so the layout that follows already includes them.
        tests::drainMainQueue();
        View::of(window).layoutSubtreeIfNeeded();
    }

    // Index 40 is row 5, column 5. The index must lie between 0 and 41, since nothing here checks
    // it.
    KTCalendarViewCell& cell(int index) { return *grid.dayCell(index / 7, index % 7); }

    // The first cell showing day n of the displayed month.
    int indexOfDay(int dayOfMonth)
    {
        for (int index = 0; index < 42; ++index) {
            const auto& date = cell(index).representedDate();
            // A day number can occur twice: for March 2024 cell 5 is 1 March and cell 36 is 1
            // April. The month check keeps the first and skips neighbouring days.
            if (date && grid.isRepresentedDateCurrentMonth(*date) &&
                Calendar::current().component(platform::CalendarUnit::Day, date->milliseconds()) == dayOfMonth) {
                return index;
            }
        }
        // Returned for a day the month does not have, such as 31 in April. It is not a valid
        // argument for cell().
        return -1;
    }

    void click(QWidget& widget)
    {
        const QPointF centre = QRectF(widget.rect()).center();
        const QPointF global = widget.mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &release);
        // A click can switch the month, so the layout is brought up to date before the caller
        // looks at the cells.
        layOut();
    }

    void saveScreenshot(const char* name)
    {
        const QImage shot = window.grab(grid.geometry()).toImage();
        EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(name))));
    }

    tests::ApplicationBundleScope bundle;
    tests::ManualClockScope clock;
    // Declared before the grid, which keeps a pointer to it, so the delegate is destroyed later.
    RecordingDelegate delegate;
    KTWindow window;
    KTGradientView background;
    // The last member and so the first destroyed, before the window that is its parent.
    KTCalendarView grid{&window};
};

TEST_F(KTCalendarViewTest, FillsTheMonthWithTheNeighbouringMonthsDays)
{
    // March 2024 begins on a Friday, column 5 in a week that starts on Sunday. Cells 0 to 4 show
    // 25 to 29 February, the 31 days reach cell 35, and the last six are 1 to 6 April. July 2024
    // begins on a Monday, so in the German week no earlier days come first and 11 August ends the
    // grid.
    const struct {
        const char* locale;
        int year;
        int month;
        int columnOfFirst;
        const char* firstCell;
        const char* lastCell;
        const char* firstHeader;
    } cases[] = {
        {"en_US.UTF-8", 2024, 3, 5, "25.2.2024", "6.4.2024", "SUN"},
        {"de_DE.UTF-8", 2024, 9, 6, "26.8.2024", "6.10.2024", "MO"},
        {"de_DE.UTF-8", 2024, 7, 0, "1.7.2024", "11.8.2024", "MO"},
        {"en_US.UTF-8", 2027, 1, 5, "27.12.2026", "6.2.2027", "SUN"},
        {"en_US.UTF-8", 2026, 12, 2, "29.11.2026", "9.1.2027", "SUN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.year) + "-" + std::to_string(c.month));
        ScopedEnvironment environment;
        environment.setLocale(c.locale);
        // The first weekday and the day names depend on the locale, so the grid is reloaded before
        // a date is set.
        grid.reloadCalendar();
        grid.setDate(day(c.year, c.month, 10));

        EXPECT_EQ(indexOfDay(1), c.columnOfFirst);
        EXPECT_EQ(describe(cell(0).representedDate()), c.firstCell);
        EXPECT_EQ(describe(cell(41).representedDate()), c.lastCell);
        // Only the start of the name is compared, because the full abbreviation can differ with
        // the locale data.
        EXPECT_TRUE(grid.dayLabel(0)->text().startsWith(QString::fromLatin1(c.firstHeader)))
            << grid.dayLabel(0)->text().toStdString();
        // Every day of the month once, in order, and neighbouring days dimmed.
        const int last = grid.lastDayOfTheMonth();
        for (int dayOfMonth = 1; dayOfMonth <= last; ++dayOfMonth) {
            // In March 2024 the 20th is at 5 + 20 - 1 = 24. The assertion stops the test before a
            // missing day's -1 reaches cell().
            ASSERT_EQ(indexOfDay(dayOfMonth), c.columnOfFirst + dayOfMonth - 1);
            EXPECT_DOUBLE_EQ(cell(indexOfDay(dayOfMonth)).alpha(), 1.0);
        }
        // A month ends by cell 36 at the latest, 6 leading days plus 31, so the last cell belongs
        // to the next month. The first cell is dimmed only if the month starts in a later column.
        EXPECT_DOUBLE_EQ(cell(41).alpha(), 0.4);
        EXPECT_EQ(cell(0).alpha(), c.columnOfFirst == 0 ? 1.0 : 0.4);
    }
}

TEST_F(KTCalendarViewTest, ClickingANeighbouringDayMovesToItsMonthAndTellsTheDelegate)
{
    // January 2027 starts in column 5, so cell 1 is 28 December. December 2026 starts in column 2,
    // so cell 40 is 8 January and cell 10 is 9 December, which stays in its month.
    const struct {
        KTDate shown;
        int cellIndex;
        const char* clicked;
        int year;
        int month;
    } cases[] = {
        {day(2027, 1, 5), 1, "28.12.2026", 2026, 12},
        {day(2026, 12, 5), 40, "8.1.2027", 2027, 1},
        {day(2026, 12, 5), 10, "9.12.2026", 2026, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clicked);
        // Emptied for each case, so one entry means this click was reported once.
        delegate.selected.clear();
        grid.setDate(c.shown);
        click(cell(c.cellIndex));

        ASSERT_EQ(delegate.selected.size(), 1u);
        EXPECT_EQ(describe(delegate.selected.front()), c.clicked);
        EXPECT_EQ(describe(grid.selectedDate()), c.clicked);
        const platform::DateComponents shown = Calendar::current().components(grid.date().milliseconds());
        EXPECT_EQ(*shown.year, c.year);
        EXPECT_EQ(*shown.month, c.month);
        // The clicked day stays selected in the new layout, and is the only one.
        int selected = 0;
        // The selection has to follow the date, not the cell: 28 December sits in cell 1 under
        // January 2027 but in cell 29 once December is shown.
        for (int index = 0; index < 42; ++index) {
            if (cell(index).isSelected()) {
                ++selected;
                EXPECT_EQ(describe(cell(index).representedDate()), c.clicked);
            }
        }
        EXPECT_EQ(selected, 1);
    }
}

TEST_F(KTCalendarViewTest, StepsWholeMonthsAcrossYearEndsWhateverTheDay)
{
    // February has no 31st. The step lands on the first of the next month, so a long month can't
    // make it skip a short one.
    grid.setDate(day(2025, 1, 31));
    click(*grid.nextButton());
    EXPECT_EQ(describe(grid.date()), "1.2.2025");
    grid.setDate(day(2025, 12, 31));
    click(*grid.nextButton());
    EXPECT_EQ(describe(grid.date()), "1.1.2026");
    // From 1 January 2026 two steps back pass December and cross the year end again.
    click(*grid.prevButton());
    click(*grid.prevButton());
    EXPECT_EQ(describe(grid.date()), "1.11.2025");
    EXPECT_EQ(grid.calendarTitle()->text(), QStringLiteral("NOVEMBER 2025"));
}

TEST_F(KTCalendarViewTest, MarksTheDaysTheDelegateHasRemindersFor)
{
    // The fixture has already filled the grid without event days. They are set before setDate(),
    // which makes the grid ask the delegate again.
    delegate.eventDays = {day(2024, 3, 20).milliseconds()};
    grid.setDate(day(2024, 3, 1));
    EXPECT_TRUE(cell(indexOfDay(20)).hasEvents());
    EXPECT_FALSE(cell(indexOfDay(21)).hasEvents());

    // The selection asks again.
    delegate.eventDays = {day(2024, 3, 21).milliseconds()};
    grid.setSelectedDate(day(2024, 3, 15));
    EXPECT_FALSE(cell(indexOfDay(20)).hasEvents());
    EXPECT_TRUE(cell(indexOfDay(21)).hasEvents());
    EXPECT_TRUE(cell(indexOfDay(15)).isSelected());
}

TEST_F(KTCalendarViewTest, KeepsSixSquareRowsUnderTheHeader)
{
    layOut();
    const double cellWidth = cell(0).frame().width();
    // Seven columns of 0.14285 take up 299.985 of the 300 points, so rounding can't push the last
    // one past the edge.
    EXPECT_NEAR(cellWidth, kGridWidth * 0.14285, 0.01);
    EXPECT_DOUBLE_EQ(cell(0).frame().height(), cellWidth);
    const double header =
        std::ceil(grid.calendarTitle()->sizeHint().height() + grid.dayLabel(0)->sizeHint().height());
    // Six rows of 300 / 7 come to 257.14 and are rounded up to 258. The rounded header and 50
    // points of spacing are added to that.
    EXPECT_DOUBLE_EQ(grid.frame().height(), std::ceil(kGridWidth / 7 * 6) + header + 50);
    // The rows stand inside the grid.
    const QRectF lastCell = grid.calendarContainer()->frame().translated(0, 0);
    // The rectangle compared is the container's frame, not a single cell's. Half a point is
    // allowed for rounding.
    EXPECT_LE(lastCell.bottom(), grid.frame().height() + 0.5);
    EXPECT_GE(grid.dayLabel(0)->frame().top(), grid.calendarTitle()->frame().bottom() + 20 - 0.5);
}

TEST_F(KTCalendarViewTest, DiscsFollowTheLayoutMode)
{
    const QRectF bounds(0, 0, 40, 40);
    // The 30 point disc is centred across, (40 - 30) / 2 = 5, but sits one point below the middle
    // at 6. The 24 point disc follows the same rule with 8 and 9.
    EXPECT_EQ(KTCalendarViewCell::discRect(bounds, KTWindowLayoutModeSmall), QRectF(5, 6, 30, 30));
    EXPECT_EQ(KTCalendarViewCell::discRect(bounds, KTWindowLayoutModeExtraLarge), QRectF(8, 9, 24, 24));
}

TEST_F(KTCalendarViewTest, TakesEveryWheelEvent)
{
    QWheelEvent wheel(QPointF(50, 50), grid.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The flag starts out set, so without clearing it the check would pass with no handler at all.
    wheel.setAccepted(false);
    QCoreApplication::sendEvent(&grid, &wheel);
    EXPECT_TRUE(wheel.isAccepted());
}

TEST_F(KTCalendarViewTest, Screenshot)
{
    delegate.eventDays = {day(2024, 3, 20).milliseconds(), day(2024, 3, 22).milliseconds()};
    grid.setDate(day(2024, 3, 1));
    // The 22nd is both selected and marked, so the picture shows the two states together beside
    // the plainly marked 20th.
    grid.setSelectedDate(day(2024, 3, 22));
    layOut();
    saveScreenshot("calendar-grid.png");
}

} // namespace
