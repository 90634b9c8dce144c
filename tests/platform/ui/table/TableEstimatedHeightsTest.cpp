/*
 * Checks how a table lays out rows whose heights it first guesses and then measures as they come
 * near sight. Each test builds a fixture with the estimate, scrolls, edits or re-notes it, and
 * compares the table's geometry with sums taken from the source's own heights. The source counts
 * height questions per row id, so a test can tell both where a row stands and how often it was
 * asked about. A test that changes the rows changes the source first and tells the table
 * afterwards.
 */
#include "platform/ui/table/TableView.h"

#include "platform/ui/table/TableRowView.h"
#include "tests/platform/ui/table/SyntheticTable.h"

#include <gtest/gtest.h>

namespace {

using platform::ui::IndexSet;
using platform::ui::TableView;
using tests::TableFixture;

// Below every true height but one (20): most rows change height when measured.
constexpr double kEstimate = 30;

// Sums the heights of the rows before this one, so passing the row count gives the full height of
// the table. It reads the source's rows directly, which adds nothing to the question counts the
// tests check.
double trueTop(const TableFixture& fixture, int row)
{
    double top = 0;
    for (int before = 0; before < row; ++before) {
        top += fixture.source.rows[static_cast<std::size_t>(before)].height;
    }
    return top;
}

QRectF sightArea(const TableFixture& fixture)
{
    return fixture.scrollView->documentVisibleRect().adjusted(0, -TableView::overscan, 0, TableView::overscan);
}

void scrollToTheEnd(TableFixture& fixture, double step)
{
    // The table's height is read again on each pass, since rows measured on the way change it. The
    // pass limit ends the loop if the bottom is never reached.
    for (int pass = 0; pass < 10000 && fixture.scrollView->documentVisibleRect().bottom() < fixture.table->height();
         ++pass) {
        fixture.scrollView->scrollBy(-step);
    }
}

// Every row asked once at most, and only rows that stood near sight when asked.
void expectEachRowAskedOnce(const TableFixture& fixture)
{
    for (const auto& [id, count] : fixture.source.measured) {
        EXPECT_EQ(count, 1) << "row id " << id;
    }
}

TEST(TableEstimatedHeightsTest, AReloadMeasuresOnlyTheRowsNearSight)
{
    TableFixture fixture(5000, kEstimate);
    TableView& table = *fixture.table;
    const QRectF sight = sightArea(fixture);
    const auto& measured = fixture.source.measured;
    const int measuredRows = static_cast<int>(measured.size());
    // The rows near sight, and no more than those that stood near it on their estimates.
    ASSERT_GT(measuredRows, 0);
    // Row ids start out as row numbers. With n different ids counted from 0, a largest id of n - 1
    // leaves no room for a gap.
    EXPECT_EQ(measured.rbegin()->first, measuredRows - 1) << "the first rows, without a gap";
    EXPECT_GT(table.rectOfRow(measuredRows).top(), sight.bottom()) << "every row near sight is measured";
    // Counts the rows whose estimated top lies within sight. With a bottom at 400, 400 / 30 gives
    // 13, and one more for row 0 makes 14, with tops from 0 to 390.
    EXPECT_LE(measuredRows, static_cast<int>(sight.bottom() / kEstimate) + 1);
    expectEachRowAskedOnce(fixture);

    // The measured rows stand on their heights, the others on the estimate.
    for (int row : {0, 1, measuredRows - 1}) {
        EXPECT_EQ(table.rectOfRow(row),
                  QRectF(0, trueTop(fixture, row), TableFixture::kViewSize, fixture.source.rows[row].height))
            << "row " << row;
    }
    const double measuredHeight = trueTop(fixture, measuredRows);
    // Ten rows on the estimate lie in between, so this row stands 300 below the measured part.
    EXPECT_EQ(table.rectOfRow(measuredRows + 10).top(), measuredHeight + 10 * kEstimate);
    EXPECT_EQ(table.frame().height(), measuredHeight + (5000 - measuredRows) * kEstimate);
    EXPECT_EQ(table.rowAtPoint(table.rectOfRow(4999).center()), 4999);
}

TEST(TableEstimatedHeightsTest, ScrollingMeasuresEachRowOnceAndEndsAtTheTrueBottom)
{
    TableFixture fixture(1000, kEstimate);
    TableView& table = *fixture.table;
    auto& rows = fixture.source.rows;
    // A removal in sight and one far out of it, and a measured row moved out
    // of sight: each row's measured mark goes with it.
    for (int row : {900, 3}) {
        // The source loses the row before the table is told. Index 900 goes first, while it still
        // names the row it was loaded with.
        rows.erase(rows.begin() + row);
        table.removeRowsAtIndexes({row}, platform::ui::RowAnimation::None);
    }
    const auto moved = rows[1];
    rows.erase(rows.begin() + 1);
    // 800 is an index in the list without the moved row, and so also the row's final place. The
    // row was measured at the load, so a lost mark would show up as a second question when the
    // scroll reaches it.
    rows.insert(rows.begin() + 800, moved);
    table.moveRowAtIndex(1, 800);

    // A step of 100 is shorter than the view, so no row is jumped over unmeasured.
    scrollToTheEnd(fixture, 100);

    const int count = table.numberOfRows();
    ASSERT_EQ(count, 998);
    for (const auto& row : rows) {
        EXPECT_EQ(fixture.source.measured.count(row.id), 1u) << "row id " << row.id << " measured on the way";
    }
    expectEachRowAskedOnce(fixture);
    EXPECT_EQ(table.frame().height(), trueTop(fixture, count));
    EXPECT_EQ(fixture.scrollView->documentVisibleRect().bottom(), table.frame().height()) << "at the true bottom";
    const QRectF last(0, trueTop(fixture, count - 1), TableFixture::kViewSize, rows.back().height);
    EXPECT_EQ(table.rectOfRow(count - 1), last);
    EXPECT_EQ(table.rowViewAtRow(count - 1, false)->frame(), last);
    EXPECT_EQ(table.rowAtPoint(last.center()), count - 1);
}

TEST(TableEstimatedHeightsTest, RowsMeasuredAboveTheVisibleRectangleMoveNothingInSight)
{
    TableFixture fixture(5000, kEstimate);
    TableView& table = *fixture.table;
    platform::ui::ScrollView& scroll = *fixture.scrollView;
    const int jumpedTo = 2500;
    scroll.scrollPoint(table.rectOfRow(jumpedTo).topLeft());
    // The row's top is asked for again here. Measuring rows above it may have moved it, and the
    // scroll position must then have moved by the same amount.
    EXPECT_EQ(table.rectOfRow(jumpedTo).top(), scroll.documentVisibleRect().top())
        << "the rows measured above it as it came did not push it down";

    // Up, a step at a time, into rows that are all measured as they come.
    constexpr double kStep = 40;
    const int askedBefore = fixture.source.heightQuestions;
    for (int step = 0; step < 30; ++step) {
        // The row's distance from the top of the view. Scrolling up by 40 must add exactly 40. A
        // row above that proved 50 tall instead of 30 would add 20 more if the scroll position did
        // not make up for it.
        const double before = table.rectOfRow(jumpedTo).top() - scroll.documentVisibleRect().top();
        scroll.scrollBy(kStep);
        const double after = table.rectOfRow(jumpedTo).top() - scroll.documentVisibleRect().top();
        ASSERT_EQ(after, before + kStep) << "step " << step;
    }
    EXPECT_GT(fixture.source.heightQuestions, askedBefore + 20) << "rows above were measured";
    expectEachRowAskedOnce(fixture);
    const int top = table.rowAtPoint(scroll.documentVisibleRect().topLeft());
    EXPECT_EQ(table.rowViewAtRow(top, false)->frame(), table.rectOfRow(top));
}

TEST(TableEstimatedHeightsTest, AHeightReNoteMeasuresOnlyTheRowsNearSight)
{
    TableFixture fixture(5000, kEstimate);
    TableView& table = *fixture.table;
    for (auto& row : fixture.source.rows) {
        row.height += 10;
    }
    // Counting starts afresh, or the rows already measured at the load would stand at two after
    // the re-note.
    fixture.source.measured.clear();
    // Taken while the table still stands on the old heights. The new ones are taller, so this row
    // is an upper bound for what the re-note may measure.
    const int lastNear = table.rowAtPoint(QPointF(0, sightArea(fixture).bottom()));
    IndexSet all;
    for (int row = 0; row < table.numberOfRows(); ++row) {
        all.insert(row);
    }
    table.noteHeightOfRowsWithIndexesChanged(all);

    ASSERT_FALSE(fixture.source.measured.empty());
    EXPECT_LE(fixture.source.measured.rbegin()->first, lastNear) << "only rows near sight were measured";
    EXPECT_EQ(table.rectOfRow(2).height(), fixture.source.rows[2].height);
    EXPECT_EQ(table.rectOfRow(3000).height(), kEstimate);

    scrollToTheEnd(fixture, 300);
    expectEachRowAskedOnce(fixture);
    EXPECT_EQ(table.frame().height(), trueTop(fixture, 5000));
}

TEST(TableEstimatedHeightsTest, RowsAskedForFarOutOfSightAreMeasuredFirst)
{
    TableFixture fixture(5000, kEstimate);
    TableView& table = *fixture.table;
    table.scrollRowToVisible(3000);
    const QRectF visible = fixture.scrollView->documentVisibleRect();
    EXPECT_TRUE(visible.contains(table.rectOfRow(3000))) << "in sight after the rows around it were measured";
    EXPECT_EQ(table.rectOfRow(3000).height(), fixture.source.rows[3000].height);

    // Passing true has the view made although the row is far away. Its height must be measured
    // before the frame is set, or the view would be 30 tall.
    platform::ui::TableRowView* far = table.rowViewAtRow(4500, true);
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(far->frame().height(), fixture.source.rows[4500].height);
    EXPECT_EQ(far->frame(), table.rectOfRow(4500));
    expectEachRowAskedOnce(fixture);
}

} // namespace
