/*
 * Shows a popover with a calendar, a time field and two buttons under a hand-set clock, and checks
 * what it reports, how it fits and where the keys go. One recording host takes both delegate roles
 * and only notes what it is told, so a popover that asks to be closed stays open. The fixture's
 * show() makes a new popover on each call and takes it through appearing, resizing and layout,
 * after which a test may click, press keys or measure. The golden dates need a local time zone
 * that is at +01:00 in winter and +02:00 in summer.
 */
#include "cards/KTSnoozePopoverViewController.h"

#include "cards/KTSnoozePopoverViewControllerDelegate.h"
#include "model/KTDate.h"
#include "toolkit/KTBasePopoverViewControllerDelegate.h"

#include "platform/core/Bundle.h"
#include "platform/ui/view/View.h"

#include "tests/support/EventLoop.h"
#include "tests/support/ManualClockScope.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QMouseEvent>
#include <QTableView>
#include <QTextCharFormat>
#include <QKeyEvent>

#include <vector>

namespace {

using platform::ui::View;

// Golden dates carry their offset from UTC, so a repeated local time is named without doubt.
KTDate at(const char* isoDateTime)
{
    const QDateTime dateTime = QDateTime::fromString(QString::fromLatin1(isoDateTime), Qt::ISODate);
    EXPECT_TRUE(dateTime.isValid()) << isoDateTime;
    return KTDate(dateTime.toMSecsSinceEpoch());
}

// Keeps one list for each kind of call, so a test can count them and see what did not arrive.
class RecordingHost : public QObject,
                      public KTBasePopoverViewControllerDelegate,
                      public KTSnoozePopoverViewControllerDelegate {
public:
    void setPopoverHeight(double height) override { heights.push_back(height); }
    // Only the address is noted and nothing is closed. The noted pointer goes stale once the next
    // show() replaces the controller, so tests that loop clear the list for each case.
    void dismissPopoverController(KTBasePopoverViewController& controller) override
    {
        dismissed.push_back(&controller);
    }
    void didSelectSnoozeDate(KTDate date) override { dates.push_back(date); }

    std::vector<double> heights;
    std::vector<KTBasePopoverViewController*> dismissed;
    std::vector<KTDate> dates;
};

class KTSnoozePopoverViewControllerTest : public ::testing::Test {
protected:
    // With the height below, this is the size a popover starts at and also the smallest it may ask
    // for.
    static constexpr int kPopoverWidth = 256;
    // The longest wait for the window to become active; the wait ends as soon as it is.
    static constexpr std::chrono::seconds kActivationTimeout{2};
    static constexpr int kPopoverHeight = 280;
    // Below this font size the popover must keep exactly 256 x 280; from here on it may grow.
    static constexpr int kDesktopPointSize = 11;

    // The clock stands at 14:20:30 before a controller exists. The odd 30 seconds show whether the
    // pickers keep seconds.
    KTSnoozePopoverViewControllerTest()
        : clock(at("2026-03-10T14:20:30+01:00").milliseconds())
    {
        const QDir resources(qEnvironmentVariable("TARN_TEST_RESOURCES"));
        platform::Bundle::overrideMainBundlePath(QDir::cleanPath(resources.filePath(QStringLiteral("../.."))));
    }
    // The controller goes first, while the bundle path, the host and the clock are still there.
    // Draining the queue then runs what it left behind before those go as well.
    ~KTSnoozePopoverViewControllerTest() override
    {
        controller.reset();
        platform::Bundle::overrideMainBundlePath({});
        tests::drainMainQueue();
    }

    // Shown as the card screen shows it: its own window, at the size it asks for.
    KTSnoozePopoverViewController& show()
    {
        // The new controller is built before the old one is destroyed. A reference from an earlier
        // show() is dead after this line.
        controller = std::make_unique<KTSnoozePopoverViewController>();
        // The two delegates carry different things: this one gets the chosen date, the next one
        // the height and the request to close. Both are set before the view is asked for, so
        // nothing it reports is lost.
        controller->setDelegate(&host);
        controller->setPopoverDelegate(&host);
        QWidget* view = controller->view();
        view->resize(kPopoverWidth, kPopoverHeight);
        view->show();
        view->activateWindow();
        // A real X server activates later; keys go nowhere before it does.
        tests::runUntil([view] { return view->isActiveWindow(); }, kActivationTimeout);
        tests::drainMainQueue();
        // Comes before the resize, because the host here only notes the height it is asked for;
        // the test has to give the window its size itself.
        controller->viewDidAppear();
        view->resize(controller->preferredContentSize().toSize());
        View::of(*view).layoutSubtreeIfNeeded();
        return *controller;
    }

    // Sends the events straight to the widget, so the click does not depend on which window is on
    // top. Both fall in the centre, since a button counts a click only if the release is inside
    // it.
    static void click(QWidget& widget)
    {
        const QPoint centre = widget.rect().center();
        const QPoint global = widget.mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &release);
    }

    // To the focused widget, as the keyboard delivers it.
    static void press(Qt::Key key)
    {
        QWidget* focused = QApplication::focusWidget();
        // In a helper an ASSERT ends only the helper. The test is marked as failed but carries on
        // after the call.
        ASSERT_NE(focused, nullptr);
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(focused, &down);
        // Goes to the widget that had the focus at the press, even if the key, such as Tab, has
        // moved the focus since.
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(focused, &up);
    }

    // Declared first and so destroyed last: the clock stays set by hand for as long as the host
    // and the controller exist.
    tests::ManualClockScope clock;
    RecordingHost host;
    std::unique_ptr<KTSnoozePopoverViewController> controller;
};

TEST_F(KTSnoozePopoverViewControllerTest, BothPickersStartAtNowPlusOneHour)
{
    struct Case {
        const char* now;
        QDate day;
        QTime time;
    };
    // The hour is added to the moment before it is split into day and time, so 23:30 gives the
    // next day in one picker and 00:30 in the other.
    const Case cases[] = {
        {"2026-03-10T14:20:30+01:00", QDate(2026, 3, 10), QTime(15, 20, 30)},
        {"2026-03-10T23:30:00+01:00", QDate(2026, 3, 11), QTime(0, 30)},
        // Spring forward: an hour after 01:30 CET is 03:30 CEST.
        {"2026-03-29T01:30:00+01:00", QDate(2026, 3, 29), QTime(3, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        // Has to come before show(), as the pickers take their start from the clock while the
        // popover is set up.
        clock.clock().setNow(at(c.now).milliseconds());
        KTSnoozePopoverViewController& popover = show();
        EXPECT_EQ(popover.datePicker()->selectedDate(), c.day);
        EXPECT_EQ(popover.timePicker()->time(), c.time);
        // QCalendarWidget has an earliest date of its own, so a limit before 1900 counts as none.
        EXPECT_FALSE(popover.datePicker()->minimumDate() > QDate(1900, 1, 1)) << "no minimum date";
    }
}

TEST_F(KTSnoozePopoverViewControllerTest, SnoozeReportsThePickedDayAtThePickedTimeThenAsksToClose)
{
    struct Case {
        const char* label;
        QDate day;
        QTime time;
        const char* expected;
    };
    // The two pickers know only a local day and time, and the clock change can make that pair mean
    // nothing or two moments. The skipped 02:30 on 29 March becomes 01:30, an hour earlier; the
    // repeated 02:30 on 25 October is the earlier one, still at +02:00. A past day is reported as
    // it was picked, not moved up to now.
    const Case cases[] = {
        {"the 3rd of next month", QDate(2026, 4, 3), QTime(7, 5), "2026-04-03T07:05:00+02:00"},
        {"a past date as picked", QDate(2026, 3, 1), QTime(9, 0), "2026-03-01T09:00:00+01:00"},
        {"a skipped time takes the hour before", QDate(2026, 3, 29), QTime(2, 30), "2026-03-29T01:30:00+01:00"},
        {"a repeated time takes its first", QDate(2026, 10, 25), QTime(2, 30), "2026-10-25T02:30:00+02:00"},
        {"the day's last minute", QDate(2026, 12, 31), QTime(23, 59), "2026-12-31T23:59:00+01:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The host outlives each popover, so the lists have to be emptied for the comparison with
        // a single entry to hold.
        host.dates.clear();
        host.dismissed.clear();
        KTSnoozePopoverViewController& popover = show();
        popover.datePicker()->setSelectedDate(c.day);
        popover.timePicker()->setTime(c.time);

        click(*popover.actionButton());

        // Comparing the whole list also shows that one click sends one date.
        EXPECT_EQ(host.dates, std::vector<KTDate>{at(c.expected)});
        EXPECT_EQ(host.dismissed, std::vector<KTBasePopoverViewController*>{&popover});
    }
}

TEST_F(KTSnoozePopoverViewControllerTest, ReturnConfirmsFromAnyPicker)
{
    // Qt has one key code for Return on the main keyboard and another for Enter on the number pad.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        for (const bool fromTimeField : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "key " << key << (fromTimeField ? " in the time field" : " in the grid"));
            host.dates.clear();
            host.dismissed.clear();
            KTSnoozePopoverViewController& popover = show();
            popover.datePicker()->setSelectedDate(QDate(2026, 4, 3));
            popover.timePicker()->setTime(QTime(7, 5));
            if (fromTimeField) {
                // press() sends to whatever has the focus, so this choice decides which picker
                // sees the key first.
                popover.timePicker()->setFocus();
            } else {
                popover.datePicker()->setFocus();
            }

            press(key);

            EXPECT_TRUE(popover.actionButton()->isDefault());
            // A single date and a single request to close: the key must not act once in the picker
            // and again through the default button.
            EXPECT_EQ(host.dates, std::vector<KTDate>{at("2026-04-03T07:05:00+02:00")});
            EXPECT_EQ(host.dismissed.size(), 1u);
        }
    }
}

TEST_F(KTSnoozePopoverViewControllerTest, CancelAndEscapeCloseWithoutADate)
{
    KTSnoozePopoverViewController& popover = show();
    click(*popover.cancelButton());
    EXPECT_EQ(host.dismissed, std::vector<KTBasePopoverViewController*>{&popover});

    // The popover is still open after Cancel, because the host only took note. Escape is pressed
    // in the same one and brings the second request.
    popover.datePicker()->setFocus();
    press(Qt::Key_Escape);
    EXPECT_EQ(host.dismissed.size(), 2u);
    EXPECT_TRUE(host.dates.empty());
}

TEST_F(KTSnoozePopoverViewControllerTest, WithoutAHostNothingIsSentButTheDate)
{
    // Built by hand because show() would set the popover delegate, and this test is about leaving
    // it out.
    controller = std::make_unique<KTSnoozePopoverViewController>();
    controller->setDelegate(&host);
    controller->view()->resize(kPopoverWidth, kPopoverHeight);
    controller->viewDidAppear();
    // The view was never shown, so the handlers are called directly and not through clicks.
    controller->actionPressed();
    controller->cancelPressed();

    // Confirming sends the date without a popover delegate; cancelling sends nothing at all.
    EXPECT_EQ(host.dates.size(), 1u);
    EXPECT_TRUE(host.heights.empty());
    EXPECT_TRUE(host.dismissed.empty());
}

TEST_F(KTSnoozePopoverViewControllerTest, EverythingFitsAtTheOffscreenAndAtADesktopFontSize)
{
    const QFont original = QApplication::font();
    const int offscreenSize = original.pointSize();
    for (const int pointSize : {offscreenSize, kDesktopPointSize, kDesktopPointSize + 3}) {
        SCOPED_TRACE(testing::Message() << pointSize << " pt");
        QFont font = original;
        font.setPointSize(pointSize);
        // Set before show(), so that the popover is built and measured with this font.
        QApplication::setFont(font);
        host.heights.clear();
        KTSnoozePopoverViewController& popover = show();
        QWidget& root = *controller->view();
        root.grab().save(QDir(QCoreApplication::applicationDirPath())
                             .filePath(QStringLiteral("snooze-popover-%1pt.png").arg(pointSize)));

        const QSizeF size = popover.preferredContentSize();
        // Exactly one request for a height, equal to the size the popover prefers. The list was
        // cleared above, so earlier sizes do not count.
        EXPECT_EQ(host.heights, std::vector<double>{size.height()}) << "the host is asked for the height it needs";
        EXPECT_GE(size.width(), kPopoverWidth);
        EXPECT_GE(size.height(), kPopoverHeight);
        if (pointSize < kDesktopPointSize) {
            EXPECT_EQ(size, QSizeF(kPopoverWidth, kPopoverHeight)) << "where it fits, the usual 256 x 280";
        }
        const QRect inside = root.rect();
        // Puts a widget's rectangle into the popover's coordinates, whatever containers lie
        // between, so that the widgets can be compared with each other and with the popover.
        const auto placed = [&root](QWidget& widget) { return QRect(widget.mapTo(&root, QPoint()), widget.size()); };

        // The real month grid: all seven columns and all six weeks inside the popover.
        auto* grid = popover.datePicker()->findChild<QTableView*>();
        ASSERT_NE(grid, nullptr);
        QWidget& cells = *grid->viewport();
        EXPECT_TRUE(inside.contains(placed(*popover.datePicker()))) << "the calendar stays inside";
        const int lastColumn = grid->model()->columnCount() - 1;
        const int lastRow = grid->model()->rowCount() - 1;
        // Seven days are columns 0 to 6; a column of week numbers would make this 7.
        EXPECT_EQ(lastColumn, 6) << "no week-number column";
        // Position plus width is the column's right edge, measured in the viewport, where anything
        // past the width is cut off.
        EXPECT_LE(grid->columnViewportPosition(lastColumn) + grid->columnWidth(lastColumn), cells.width())
            << "Saturday is not cut off";
        EXPECT_LE(grid->rowViewportPosition(lastRow) + grid->rowHeight(lastRow), cells.height())
            << "the last week shows";
        EXPECT_GE(grid->columnWidth(lastColumn), QFontMetrics(grid->font()).horizontalAdvance(QStringLiteral("30")))
            << "a day's number fits its column";

        // The time field and both buttons show, below the calendar and inside the popover.
        for (QWidget* widget :
             {static_cast<QWidget*>(popover.timePicker()), static_cast<QWidget*>(popover.cancelButton()),
              static_cast<QWidget*>(popover.actionButton())}) {
            EXPECT_TRUE(widget->isVisible());
            EXPECT_TRUE(inside.contains(placed(*widget))) << widget->metaObject()->className();
        }
        EXPECT_GE(placed(*popover.timePicker()).height(), popover.timePicker()->sizeHint().height());
        // QRect::bottom() is the last row inside, top + height - 1, so the top of a widget
        // directly below is bottom + 1.
        EXPECT_GE(placed(*popover.timePicker()).top(), placed(*popover.datePicker()).bottom());
        EXPECT_GT(placed(*popover.cancelButton()).top(), placed(*popover.timePicker()).bottom());

        const View& content = View::of(*popover.contentView());
        const QRectF snooze = View::of(*popover.actionButton()).frame();
        const QRectF cancel = View::of(*popover.cancelButton()).frame();
        // The buttons hang on the centre line: in a content view of 256 x 280, Snooze starts near
        // 128, Cancel ends 14 to the left of that, and Snooze ends at 266.
        EXPECT_NEAR(snooze.left(), content.frame().width() / 2, 1.0) << "Snooze starts on the centre line";
        EXPECT_DOUBLE_EQ(cancel.right(), snooze.left() - 14);
        EXPECT_DOUBLE_EQ(cancel.center().y(), snooze.center().y());
        EXPECT_DOUBLE_EQ(snooze.bottom(), content.frame().height() - 14);
        // QApplication::setFont() also reaches widgets that exist, so this popover goes before the
        // next size is set.
        controller.reset();
    }
    // The font belongs to the whole application, and later tests expect the one they started with.
    QApplication::setFont(original);
}

TEST_F(KTSnoozePopoverViewControllerTest, TheMonthIsInTarnsColoursNotTheToolkitsStockOnes)
{
    KTSnoozePopoverViewController& popover = show();
    QCalendarWidget& calendar = *popover.datePicker();
    // QCalendarWidget paints weekend days red unless it is told otherwise, so both days are
    // checked.
    EXPECT_EQ(calendar.weekdayTextFormat(Qt::Saturday).foreground().color(), QColor(0x33, 0x33, 0x33))
        << "the weekend is not red";
    EXPECT_EQ(calendar.weekdayTextFormat(Qt::Sunday).foreground().color(), QColor(0x33, 0x33, 0x33));
    const QImage shot = calendar.grab().toImage();
    // Within a few steps of Tarn's purple: the style draws the bar with a light shade.
    const auto purple = [](const QColor& color) {
        // Adds up the distance in red, green and blue. 80 78 9F in hex is 6 + 5 + 5 = 16 away and
        // just passes.
        const QColor tarn(0x7A, 0x73, 0x9A);
        return std::abs(color.red() - tarn.red()) + std::abs(color.green() - tarn.green()) +
                   std::abs(color.blue() - tarn.blue()) <=
               16;
    };
    auto* grid = calendar.findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    const QModelIndex chosen = grid->currentIndex();
    ASSERT_TRUE(chosen.isValid());
    // Two pixels in from the cell's corner lies on the fill and clear of the number in the middle.
    // The cell is known in viewport coordinates while the picture is of the whole calendar, hence
    // the mapping.
    const QPoint inChosen = grid->viewport()->mapTo(&calendar, grid->visualRect(chosen).topLeft() + QPoint(2, 2));
    EXPECT_TRUE(purple(shot.pixelColor(inChosen))) << "the chosen day in Tarn's purple";
    // The name Qt itself gives the bar inside its calendar; there is no public accessor for it.
    auto* bar = calendar.findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(purple(shot.pixelColor(bar->mapTo(&calendar, QPoint(2, 2))))) << "the month bar in Tarn's purple";
}

TEST_F(KTSnoozePopoverViewControllerTest, TabGoesRoundThePickersAndButtons)
{
    KTSnoozePopoverViewController& popover = show();
    // The time field takes a Tab for each of its two sections, hour then minute.
    const std::vector<QWidget*> loop = {popover.timePicker(), popover.timePicker(), popover.cancelButton(),
                                        popover.actionButton(), popover.datePicker()};
    // Starting in the calendar, five Tabs have to lead back to it, which closes the loop.
    popover.datePicker()->setFocus();
    for (std::size_t i = 0; i < loop.size(); ++i) {
        press(Qt::Key_Tab);
        QWidget* focused = QApplication::focusWidget();
        // The focus may sit on a child, as with the grid inside the calendar, so an ancestor
        // counts as a match too.
        EXPECT_TRUE(focused == loop[i] || loop[i]->isAncestorOf(focused))
            << "step " << i << " " << (focused ? focused->metaObject()->className() : "none");
    }
}

} // namespace
