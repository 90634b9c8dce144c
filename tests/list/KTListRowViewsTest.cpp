/*
 * Checks the list's rows as real widgets in an open window: where texts, picture and buttons lie,
 * what hovering and new reminders change, how rows are reused and measured, and where a dragged
 * row would land. Tests store reminders first and then open the list, so its rows come from the
 * store; row 0 is a heading and row 1 the first reminder. Some tests then hand a cell another
 * reminder directly, to see it change without going through the store. Widths follow from the
 * window, so a test that expects fixed ones resizes it first.
 */
#include "tests/list/ListScreenFixture.h"

#include "list/KTListGeometry.h"
#include "list/KTOptionsMenu.h"
#include "list/KTTableRowView.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTButton.h"
#include "toolkit/KTCardImageView.h"
#include "toolkit/KTHelpers.h"

#include <QEnterEvent>

#include <set>

namespace {

using tests::ReminderBuilder;

class KTListRowViewsTest : public tests::ListScreenFixture {
protected:
    // The layout mode lives in the shared settings and outlasts the test, so it is set to small
    // for the next one.
    ~KTListRowViewsTest() override { KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeSmall); }

    KTTableViewCell* cellAt(int row) { return dynamic_cast<KTTableViewCell*>(table().viewAtColumn(0, row, false)); }

    void hover(QWidget& widget, bool inside)
    {
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), widget.mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(&widget, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&widget, &leave);
        }
    }
};

// A list content width of 500: a window of 580.
TEST_F(KTListRowViewsTest, RowsHeadingsAndTheSelectionShareTheContentWidth)
{
    storeUndated(QStringLiteral("Water the plants"));
    open();
    resizeWindow({580, 600});
    ASSERT_EQ(KTHelpers::widthForListContainer(), 500);
    EXPECT_EQ(KTListGeometry::textWidth(500), 326);

    KTTableViewCell& cell = *cellAt(1);
    // The cell is inset by 35 on both sides: 500 - 2 * 35 = 430. The title takes 326 of that, the
    // same figure textWidth(500) gives, so measuring and layout agree.
    EXPECT_EQ(cell.frame(), QRectF(35, 4, 430, table().rectOfRow(1).height() - 12));
    EXPECT_EQ(cell.cellTitle()->frame().width(), 326);
    auto* heading = dynamic_cast<KTTableHeaderCell*>(table().viewAtColumn(0, 0, false));
    ASSERT_NE(heading, nullptr);
    EXPECT_EQ(heading->frame().x(), 45);
    EXPECT_EQ(heading->frame().width(), 410);
    const QRectF selection = KTTableRowView::selectionRect(table().rectOfRow(1).height());
    // The selection reaches 4 beyond the cell on each side: 35 - 4 = 31 and 430 + 2 * 4 = 438.
    EXPECT_EQ(selection.x(), 31);
    EXPECT_EQ(selection.width(), 438);
    EXPECT_EQ(selection.height(), std::floor(table().rectOfRow(1).height() - 13) + 8);
}

TEST_F(KTListRowViewsTest, ASnoozedOpenReminderShowsTheLabelAboveItsTitle)
{
    // Snoozed: its fire date moved past its due date, still ahead.
    auto snoozed = store(ReminderBuilder()
                             .titled(QStringLiteral("Call the bank"))
                             .startingAt(at(-kHour))
                             .dueAt(at(-kHour))
                             .firingAt(at(2 * kHour)));
    // Never stored, only measured: the same title without a snooze, so the height difference is
    // due to the label alone.
    auto plain = ReminderBuilder().titled(QStringLiteral("Call the bank")).build();
    auto completed = snoozed->copy();
    completed->setCompleted_date(at(-kMinute));
    ASSERT_TRUE(snoozed->onGetIsSnoozed());
    open();
    resizeWindow({1000, 700});

    KTTableViewCell* cell = nullptr;
    for (int row = 0; row < table().numberOfRows() && !cell; ++row) {
        if (auto* candidate = cellAt(row); candidate && candidate->reminder()->title() == snoozed->title()) {
            cell = candidate;
        }
    }
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->snoozeLabel()->isHidden());
    EXPECT_EQ(cell->snoozeLabel()->frame().y(), 19);
    const double label =
        std::ceil(KTHelpers::_rectForText(cell->snoozeLabel()->text(), KTTableViewCell::snoozeLabelFont(),
                                          KTListGeometry::textWidth(800), std::nullopt)
                      .height());
    // The title follows 3 below the label, which itself starts at 19: a label 14 high would put it
    // at 36.
    EXPECT_EQ(cell->cellTitle()->frame().y(), label + 19 + 3);
    // As 19 + 3 - 22 is 0, the snoozed row is taller by exactly the label's height.
    EXPECT_EQ(KTTableViewCell::sizeWithModel(snoozed) - KTTableViewCell::sizeWithModel(plain), label + 19 + 3 - 22);

    // The same cell gets a completed copy and must drop the label it was showing.
    cell->onSetReminder(completed);
    EXPECT_TRUE(cell->snoozeLabel()->isHidden());
}

TEST_F(KTListRowViewsTest, AnOpenReminderShowsItsTopicPictureInTheTrailingBottomCorner)
{
    auto letters = storeUndated(QStringLiteral("Post the letters"));
    open();
    resizeWindow({1000, 700});
    KTTableViewCell& cell = *cellAt(1);
    KTCardImageView& picture = *cell.cardImageView();
    EXPECT_FALSE(picture.isHidden());
    EXPECT_EQ(picture.topic(), 1u) << "the mail picture";
    // A square of 60 in the cell's own coordinates, flush with its right and bottom edges.
    const QRectF corner(cell.frame().width() - 60, cell.frame().height() - 60, 60, 60);
    EXPECT_EQ(picture.frame(), corner);
    EXPECT_EQ(QRectF(picture.geometry()), corner);
    EXPECT_EQ(picture.cornerRadius(), 5);
    EXPECT_LE(cell.cellTitle()->frame().right(), corner.left()) << "the texts leave the picture its room";

    auto completed = letters->copy();
    completed->setCompleted_date(at(-kMinute));
    cell.onSetReminder(completed);
    EXPECT_TRUE(picture.isHidden()) << "a completed reminder has none";
    // Copied from the open reminder again, not from the completed one, so the picture comes back.
    auto renamed = letters->copy();
    renamed->setTitle(QStringLiteral("Take out the trash"));
    cell.onSetReminder(renamed);
    EXPECT_FALSE(picture.isHidden());
    EXPECT_EQ(picture.topic(), 2u) << "chosen again for the new title";
}

// At a desktop's font size (the one the runs on a real X server use) the
// rows' real widgets hold their whole texts, inside their rows.
TEST_F(KTListRowViewsTest, AtADesktopFontSizeNothingInARowIsCutOff)
{
    constexpr int kDesktopPointSize = 11;
    // The font belongs to the whole application, so the old one is kept and set again at the end.
    // The new one is in place before the list opens, so the rows are built and measured with it.
    const QFont offscreen = QApplication::font();
    QFont desktop = offscreen;
    desktop.setPointSize(kDesktopPointSize);
    QApplication::setFont(desktop);

    // The five reminders cover a long title, a shared one, a snoozed one, one with an emoji and
    // one with a distant date.
    storeUndated(QStringLiteral("Renew the passport before the summer holidays, with new photos and the old one"));
    auto shared = ReminderBuilder().titled(QStringLiteral("Plan the book club")).build();
    shared->setShareURL(QStringLiteral("https://share.example/club"));
    manager->saveReminder(shared, false);
    store(ReminderBuilder()
              .titled(QStringLiteral("Call the bank"))
              .startingAt(at(-kHour))
              .dueAt(at(-kHour))
              .firingAt(at(2 * kHour)));
    storeDue(QStringLiteral("Dentist 🦷"), at(2 * kDay));
    storeDue(QStringLiteral("Pay the rent"), at(40 * kDay));
    open();

    const auto inside = [](const QRect& inner, const QRect& outer) { return outer.contains(inner, false); };
    for (const QSizeF size : {QSizeF(1000, 700), QSizeF(600, 700)}) {
        resizeWindow(size);
        const QString at = QStringLiteral("%1 wide").arg(size.width());
        int reminders = 0;
        for (int row = 0; row < table().numberOfRows(); ++row) {
            platform::ui::TableRowView* rowView = table().rowViewAtRow(row, false);
            ASSERT_NE(rowView, nullptr) << at.toStdString() << " row " << row;
            if (auto* heading = dynamic_cast<KTTableHeaderCell*>(table().viewAtColumn(0, row, false))) {
                const KTTextField& label = *heading->textField();
                EXPECT_TRUE(inside(heading->geometry(), rowView->rect())) << at.toStdString() << " row " << row;
                EXPECT_TRUE(inside(label.geometry(), heading->rect())) << at.toStdString() << " row " << row;
                EXPECT_LE(label.fontMetrics().horizontalAdvance(label.text()), label.width())
                    << label.text().toStdString();
                EXPECT_LE(label.fontMetrics().height(), label.height()) << label.text().toStdString();
                continue;
            }
            KTTableViewCell* cell = cellAt(row);
            ASSERT_NE(cell, nullptr) << at.toStdString() << " row " << row;
            ++reminders;
            // Measured while hovered, since the options button is shown only then; the leave event
            // below puts the row back.
            hover(*cell, true);
            EXPECT_TRUE(inside(cell->geometry(), rowView->rect())) << at.toStdString() << " row " << row;
            for (KTTextView* text : {cell->cellTitle(), cell->cellSubtitle()}) {
                EXPECT_TRUE(inside(text->geometry(), cell->rect())) << text->string().toStdString();
                // The document's height is fractional and the widget's a whole number, hence the
                // half pixel.
                EXPECT_LE(text->document()->size().height(), text->height() + 0.5) << text->string().toStdString();
            }
            // QRect::bottom() is the last pixel row inside, so the texts may share one row of
            // pixels at most.
            EXPECT_LE(cell->cellTitle()->geometry().bottom(), cell->cellSubtitle()->geometry().top());
            if (!cell->snoozeLabel()->isHidden()) {
                const KTTextField& label = *cell->snoozeLabel();
                EXPECT_TRUE(inside(label.geometry(), cell->rect()));
                EXPECT_LE(label.geometry().bottom(), cell->cellTitle()->geometry().top());
                EXPECT_LE(label.sizeHint().width(), label.width());
            }
            for (QWidget* part : std::initializer_list<QWidget*>{cell->cardImageView(), cell->optionButton()}) {
                EXPECT_TRUE(inside(part->geometry(), cell->rect())) << at.toStdString() << " row " << row;
            }
            hover(*cell, false);
        }
        // Guards against a pass in which reminder rows were missing and so never looked at.
        EXPECT_EQ(reminders, 5) << at.toStdString();
        saveScreenshot(QStringLiteral("list-rows-desktop-font-%1.png").arg(size.width()));
    }
    QApplication::setFont(offscreen);
}

TEST_F(KTListRowViewsTest, HoverSwapsTheSharedMarkForTheDragHandleOnlyWhenDraggable)
{
    auto shared = ReminderBuilder().titled(QStringLiteral("Shared")).build();
    shared->setShareURL(QStringLiteral("https://share.example/abc"));
    storeUndated(QStringLiteral("Anchor"));
    open();
    KTTableViewCell& cell = *cellAt(1);
    cell.onSetReminder(shared);

    struct Case {
        bool canDrag;
        bool inside;
        bool indicator;
        bool handle;
        bool options;
    };
    // A hovered cell that can be dragged shows the handle in place of the shared mark. One that
    // can't keeps the mark, and only the options button appears.
    const std::vector<Case> cases = {
        {true, false, true, false, false}, {true, true, false, true, true},    {true, false, true, false, false},
        {false, true, true, false, true},  {false, false, true, false, false},
    };
    for (const Case& c : cases) {
        // One cell goes through all cases in turn, so each also checks that the state left by the
        // one before is undone.
        cell.setCanDrag(c.canDrag);
        hover(cell, c.inside);
        EXPECT_EQ(!cell.sharedIndicator()->isHidden(), c.indicator) << c.canDrag << c.inside;
        EXPECT_EQ(!cell.dragButton()->isHidden(), c.handle) << c.canDrag << c.inside;
        EXPECT_EQ(!cell.optionButton()->isHidden(), c.options) << c.canDrag << c.inside;
    }
}

TEST_F(KTListRowViewsTest, HeadingsTakeTheBottomPaddingOfTheLayoutMode)
{
    storeUndated(QStringLiteral("Anchor"));
    open();
    // The constants are negative, as the label's bottom lies above that of its heading. Ending on
    // medium shows the padding returning from -11 to -6.
    const std::vector<std::pair<KTWindowLayoutMode, double>> cases = {
        {KTWindowLayoutModeSmall, -6},
        {KTWindowLayoutModeLarge, -9},
        {KTWindowLayoutModeExtraLarge, -11},
        {KTWindowLayoutModeMedium, -6},
    };
    auto* heading = dynamic_cast<KTTableHeaderCell*>(table().viewAtColumn(0, 0, false));
    ASSERT_NE(heading, nullptr);
    for (const auto& [mode, padding] : cases) {
        KTSettingsObject::sharedSettings().setWindowLayoutMode(mode);
        heading->setProposedFrame(QRectF(0, 0, 800, 60));
        EXPECT_EQ(heading->textField()->bottomConstraint()->constant(), padding) << mode;
    }
}

TEST_F(KTListRowViewsTest, TheOptionsButtonOpensTheRowMenu)
{
    storeUndated(QStringLiteral("Anchor"));
    open();
    KTTableViewCell& cell = *cellAt(1);
    // The options button stays hidden until the pointer is over the row.
    hover(cell, true);
    tests::click(*cell.optionButton());
    ASSERT_NE(list->optionsMenu(), nullptr);
    EXPECT_EQ(list->optionsMenu()->reminder(), cell.reminder());
    EXPECT_EQ(list->optionsMenu()->cell(), &cell);
    EXPECT_TRUE(list->optionsMenu()->isVisible());
    const QImage shot = list->optionsMenu()->grab().toImage();
    EXPECT_TRUE(shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("list-row-menu.png"))));
    list->optionsMenu()->close();

    // A row without a delegate does nothing.
    cell.setDelegate(nullptr);
    tests::click(*cell.optionButton());
    tests::drainMainQueue();
    // Null once the queue is drained: the closed menu is gone and the click opened no other.
    EXPECT_EQ(list->optionsMenu(), nullptr);
}

TEST_F(KTListRowViewsTest, ScrollingThroughManyRowsReusesAFewRowViews)
{
    for (int index = 0; index < 300; ++index) {
        manager->saveReminder(ReminderBuilder().titled(QStringLiteral("Reminder %1").arg(index)).build(), false);
    }
    settle();
    open();
    ASSERT_EQ(table().numberOfRows(), 301);
    platform::ui::ScrollView& scroll = *list->upcomingScrollView();
    const int inSight =
        static_cast<int>(std::ceil(scroll.documentVisibleRect().height() / table().rectOfRow(1).height()));
    // -1 differs from the starting position, so the loop runs at least once; it stops when another
    // scroll no longer moves the view, which is the bottom.
    double top = -1;
    while (scroll.documentVisibleRect().top() != top) {
        top = scroll.documentVisibleRect().top();
        scroll.scrollBy(-120);
    }
    EXPECT_GE(scroll.documentVisibleRect().bottom(), table().rectOfRow(300).top());
    const auto cells = table().findChildren<KTTableViewCell*>();
    // The number of cells must track what fits in view, with 8 to spare, and not the 300
    // reminders.
    EXPECT_LE(cells.size(), inSight + 8) << inSight;
}

// Notes the rows whose heights the table asks.
class MeasuringList : public KTListViewController {
public:
    using KTListViewController::KTListViewController;
    // Notes the row and leaves the height to the base class, so the layout is that of the real
    // list.
    double heightOfRow(platform::ui::TableView& tableView, int row) override
    {
        asked.insert(row);
        return KTListViewController::heightOfRow(tableView, row);
    }
    // Sorted, so begin() and rbegin() are the lowest and highest row asked for.
    std::set<int> asked;
};

TEST_F(KTListRowViewsTest, OpeningAndResizingMeasureOnlyTheRowsNearSight)
{
    // Every fifth title long enough for two lines, so that rows differ from the estimate.
    const QString longTail =
        QStringLiteral(" and then the rest of a long errand that cannot fit on one line of the row");
    for (int index = 0; index < 300; ++index) {
        const QString title = QStringLiteral("Reminder %1").arg(index) + (index % 5 == 0 ? longTail : QString());
        manager->saveReminder(ReminderBuilder().titled(title).build(), false);
    }
    settle();
    MeasuringList& measuring = open<MeasuringList>();
    platform::ui::TableView& rows = table();
    platform::ui::ScrollView& scroll = *list->upcomingScrollView();
    ASSERT_EQ(rows.numberOfRows(), 301);
    // The visible area is widened by the overscan and held within 0 and the table's height - 1, so
    // both points fall on a row at the ends of the list too.
    const auto rowsNearSight = [&] {
        const QRectF visible = scroll.documentVisibleRect();
        const double overscan = platform::ui::TableView::overscan;
        return std::pair{rows.rowAtPoint({1, std::max(0.0, visible.top() - overscan)}),
                         rows.rowAtPoint({1, std::min(rows.frame().height() - 1, visible.bottom() + overscan)})};
    };
    // The estimate is a one-line row: a few more rows may stand near sight on it than on their heights.
    constexpr int kSlack = 4;
    // Checks two halves: nothing far from view was measured, and the rows near it carry their
    // measured height. The first alone would also pass with rows near sight left on the estimate.
    const auto expectOnlyNearSight = [&](const char* when) {
        const auto [first, last] = rowsNearSight();
        ASSERT_FALSE(measuring.asked.empty()) << when;
        EXPECT_GE(*measuring.asked.begin(), first - kSlack) << when;
        EXPECT_LE(*measuring.asked.rbegin(), last + kSlack) << when;
        for (int row = std::max(1, first); row <= last; ++row) {
            const auto* reminder = std::get_if<std::shared_ptr<KTReminderObject>>(&list->rows()[row]);
            ASSERT_NE(reminder, nullptr);
            EXPECT_EQ(rows.rectOfRow(row).height(), KTTableViewCell::sizeWithModel(*reminder)) << when << " " << row;
        }
    };
    expectOnlyNearSight("at the opening");

    // Scrolling to the middle leaves many rows above the view that the opening did not measure, so
    // a resize that measured them would shift the rows in view.
    scroll.scrollPoint(rows.rectOfRow(150).topLeft());
    // The point lies 1 below the top edge, inside the first visible row and not on a boundary.
    const int topRow = rows.rowAtPoint({1, scroll.documentVisibleRect().top() + 1});
    const QRectF topBefore = rows.rectOfRow(topRow);
    measuring.asked.clear();
    resizeWindow(QSizeF(760, 700));
    expectOnlyNearSight("after a resize");
    EXPECT_EQ(rows.rectOfRow(topRow).top(), topBefore.top()) << "the rows above kept their place";
    EXPECT_EQ(rows.rowAtPoint({1, scroll.documentVisibleRect().top() + 1}), topRow);
}

TEST_F(KTListRowViewsTest, ADragShowsWhereTheRowWillLand)
{
    for (int index = 0; index < 4; ++index) {
        auto reminder = ReminderBuilder().titled(QStringLiteral("Stack %1").arg(index + 1)).build();
        // Ranks 10, 9, 8 and 7 put Stack 1 to 4 in rows 1 to 4.
        reminder->setRank(10 - index);
        manager->saveReminder(reminder, false);
    }
    storeDue(QStringLiteral("Later"), at(2 * kDay));
    open();

    mouse(QEvent::MouseButtonPress, centreOf(4));
    mouse(QEvent::MouseMove, centreOf(4) + QPointF(0, 12));
    // The point is 3 below the top of row 2, so the drop goes before that row, between rows 1 and
    // 2.
    const QPointF gap = table().rectOfRow(2).topLeft() + QPointF(20, 3);
    mouse(QEvent::MouseMove, gap);
    ASSERT_NE(table().draggingSession(), nullptr);
    EXPECT_EQ(table().dropRow(), 2);
    EXPECT_FALSE(table().dropIndicator()->isHidden());
    EXPECT_NEAR(table().dropIndicator()->geometry().center().y(), table().rectOfRow(2).top(), 3);
    saveScreenshot(QStringLiteral("list-drag.png"));

    // Over the dated section the indicator goes.
    mouse(QEvent::MouseMove, centreOf(7));
    EXPECT_EQ(table().dropRow(), -1);
    EXPECT_TRUE(table().dropIndicator()->isHidden());
    mouse(QEvent::MouseButtonRelease, centreOf(7));
    // Released without a drop row, the reminder stays in row 4 where it started.
    EXPECT_EQ(rowTexts()[4], QStringLiteral("Stack 4"));
}

} // namespace
