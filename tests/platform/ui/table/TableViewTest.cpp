/*
 * Checks the table's basic geometry, its reuse of views, pointer tracking and drawing, on rows
 * whose heights depend on their index. Expected positions are summed from those heights and
 * compared with the row rectangles, the row views and their cells. The scrolling tests count the
 * views made and compare pointers, to show that views are taken over and not built again. Rows out
 * of sight have no view, so a lookup that may not create one gives null for them.
 */
#include "platform/ui/table/TableView.h"

#include "platform/ui/scroll/ClipView.h"
#include "platform/ui/table/TableRowView.h"
#include "tests/platform/ui/table/SyntheticTable.h"
#include "tests/support/EventLoop.h"
#include "tests/support/SystemWheel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDir>

namespace {

using tests::SyntheticTable;
using tests::TableFixture;

// Sums the heights of the rows before this one, so the row count itself gives the bottom of the
// table.
double topOf(int row)
{
    double top = 0;
    for (int before = 0; before < row; ++before) {
        top += SyntheticTable::heightOf(before);
    }
    return top;
}

TEST(TableViewTest, RowFramesAreTheRunningSumsOfMixedHeights)
{
    TableFixture fixture(12);
    platform::ui::TableView& table = *fixture.table;
    ASSERT_EQ(table.numberOfRows(), 12);
    EXPECT_EQ(table.frame(), QRectF(0, 0, TableFixture::kViewSize, topOf(12)));

    struct Case {
        const char* name;
        QPointF point;
        int row;
    };
    // A row owns its top edge but not its bottom one: topOf(1) is already row 1, and half a point
    // higher is still row 0. By the same rule topOf(12) lies outside the table.
    const Case cases[] = {
        {"the first row's top", {10, 0}, 0},
        {"just above the second row", {10, topOf(1) - 0.5}, 0},
        {"the second row's top", {10, topOf(1)}, 1},
        {"inside a tall heading", {10, topOf(5) + 39}, 5},
        {"the last row's bottom edge", {10, topOf(12) - 0.01}, 11},
        {"below the rows", {10, topOf(12)}, -1},
        {"above the table", {10, -1}, -1},
        {"beside the table", {TableFixture::kViewSize + 1, 5}, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(table.rowAtPoint(c.point), c.row) << c.name;
    }
    for (int row : {0, 1, 4, 5, 11}) {
        const QRectF expected(0, topOf(row), TableFixture::kViewSize, SyntheticTable::heightOf(row));
        EXPECT_EQ(table.rectOfRow(row), expected) << "row " << row;
        EXPECT_EQ(table.rowViewAtRow(row, false)->frame(), expected) << "row view " << row;
        // The cell's frame is in its row view's coordinates, so it starts at 0, 0 and fills the
        // row.
        EXPECT_EQ(fixture.cellAt(row)->frame(), QRectF(QPointF(), expected.size())) << "cell " << row;
        EXPECT_EQ(fixture.cellAt(row)->row, row);
    }
    EXPECT_TRUE(table.rectOfRow(12).isNull());
    EXPECT_TRUE(table.rectOfRow(-1).isNull());
}

TEST(TableViewTest, ScrollingFiveThousandRowsReusesViewsByIdentifier)
{
    TableFixture fixture(5000);
    platform::ui::TableView& table = *fixture.table;
    // A copy, since the source goes on counting while the table scrolls.
    const auto madeAtFirst = fixture.source.made;
    // What fits: the rows in 300 points and the overscan on both sides, at the smallest height of 20.
    const int fit = static_cast<int>((TableFixture::kViewSize + 2 * platform::ui::TableView::overscan) / 20) + 2;
    ASSERT_LE(madeAtFirst.at(QStringLiteral("cell")) + madeAtFirst.at(QStringLiteral("heading")), fit);

    // Wheels over the cell in the middle of the view, as a user's would come, until the end.
    for (int step = 0; step < 2000; ++step) {
        // Looked up again on each step, because scrolling brings another row, and often another
        // cell, to the middle. Wheels that come after the end leave the position as it is.
        const int middle = table.rowAtPoint(fixture.scrollView->documentVisibleRect().center());
        tests::sendSystemWheel(*fixture.cellAt(middle), QPointF(5, 5), QPoint(0, -360));
    }
    const QRectF visible = fixture.scrollView->documentVisibleRect();
    ASSERT_EQ(visible.bottom(), table.frame().height()) << "scrolled to the end";

    // Room for a few more views when the mix of headings and cells in sight changes. The limit
    // does not grow with the 5000 rows.
    const int fewPerIdentifier = 4;
    for (const auto& [identifier, count] : fixture.source.made) {
        EXPECT_LE(count, madeAtFirst.at(identifier) + fewPerIdentifier) << identifier.toStdString();
    }
    int rowViews = 0;
    // Views waiting in the pool are still children of the table but hidden, so only the shown ones
    // are counted.
    for (QObject* child : table.children()) {
        if (auto* rowView = qobject_cast<platform::ui::TableRowView*>(child); rowView && !rowView->isHidden()) {
            ++rowViews;
        }
    }
    EXPECT_LE(rowViews, fit) << "only the rows in sight have views";
    const int last = table.numberOfRows() - 1;
    ASSERT_NE(fixture.cellAt(last), nullptr);
    EXPECT_EQ(fixture.cellAt(last)->row, last) << "a reused cell shows its new row";
    EXPECT_EQ(fixture.cellAt(last)->identifier(), QStringLiteral("cell"));
    // Headings stand at every fifth row, and 4995 is a multiple of five.
    EXPECT_EQ(fixture.cellAt(4995)->identifier(), QStringLiteral("heading"));
    EXPECT_EQ(fixture.cellAt(0), nullptr);
}

TEST(TableViewTest, AReloadGivesTheRowsStillInSightTheirViewsBack)
{
    TableFixture fixture(200);
    platform::ui::TableView& table = *fixture.table;
    // Away from the top, so the rows in sight do not start at 0 and views handed out again from
    // the first row on would not match by chance.
    fixture.scrollView->scrollPoint(QPointF(0, 400));
    std::map<int, std::pair<platform::ui::TableRowView*, tests::SyntheticCell*>> before;
    for (int row = 0; row < table.numberOfRows(); ++row) {
        if (platform::ui::TableRowView* rowView = table.rowViewAtRow(row, false)) {
            before[row] = {rowView, fixture.cellAt(row)};
        }
    }
    // Without enough rows in the map, the loop after the reload would prove little.
    ASSERT_GT(before.size(), 5u);
    table.reloadData();
    for (const auto& [row, views] : before) {
        EXPECT_EQ(table.rowViewAtRow(row, false), views.first) << "row " << row;
        EXPECT_EQ(fixture.cellAt(row), views.second) << "row " << row;
    }
}

TEST(TableViewTest, TheCellUnderThePointerIsToldAgainAfterScrollingAndReuse)
{
    TableFixture fixture(200);
    const QPoint pointer = fixture.table->mapToGlobal(QPoint(50, 10));
    // The pointer stays at this place on the screen while the table moves beneath it. The scroll
    // by one point makes the table look for the cell under it, which is still in row 0, at about
    // 11 from the top.
    QCursor::setPos(pointer);
    fixture.scrollView->scrollBy(-1);
    tests::SyntheticCell* first = fixture.cellAt(0);
    ASSERT_EQ(first->enters, 1);

    fixture.scrollView->scrollBy(-2000);
    EXPECT_EQ(first->leaves, 1) << "the row went from under the pointer";
    const int under = fixture.table->rowAtPoint(fixture.table->mapFromGlobal(pointer));
    tests::SyntheticCell* now = fixture.cellAt(under);
    ASSERT_NE(now, nullptr);
    EXPECT_GE(now->enters, 1) << "the row that came is entered, reused or not";
    // A reused cell brings its earlier counts along, so only the difference tells that the pointer
    // is inside it now. The first cell, if it came back, would have two enters and one leave.
    EXPECT_EQ(now->enters - now->leaves, 1);
    // Moves the pointer away, so that it does not enter cells in later tests.
    QCursor::setPos(QPoint(-100, -100));
}

TEST(TableViewTest, ARowTableLooksLikeOne)
{
    TableFixture fixture(40);
    fixture.click(2);
    fixture.click(4, Qt::ControlModifier);
    // Scrolled a little, so that table and view coordinates differ and the picture has to show the
    // rows at their moved places.
    fixture.scrollView->scrollPoint(QPointF(0, 30));
    const QImage shot = fixture.scrollView->grab().toImage();
    // Kept beside the test program for a person to look at. The test itself reads only the two
    // pixels below.
    shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TableView.png")));
    const QColor highlight = fixture.table->palette().color(QPalette::Highlight);
    const QPoint rowTwo = fixture.table->rowViewAtRow(2, false)->geometry().center();
    EXPECT_EQ(shot.pixelColor(fixture.table->mapTo(fixture.scrollView, QPoint(250, rowTwo.y()))), highlight);
    // Row 3 lies between the selected rows 2 and 4, so it must not show the highlight.
    const QPoint rowThree = fixture.table->rowViewAtRow(3, false)->geometry().center();
    EXPECT_NE(shot.pixelColor(fixture.table->mapTo(fixture.scrollView, QPoint(250, rowThree.y()))), highlight);
}

} // namespace
