/*
 * Drives a table of twelve rows with synthetic mouse and key events and checks which rows end up
 * selected. User gestures go through the source's filter, which drops headings and refused rows,
 * while selection made by code goes round it. The source also counts proposals and change reports,
 * so the tests can check when the delegate hears of a change as well as what the change was.
 * Clicked rows, actions and presses that arrive through a cell are covered on the same fixture.
 */
#include "platform/ui/table/TableView.h"

#include "tests/platform/ui/table/SyntheticTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::ui::IndexSet;
using tests::TableFixture;

// Rows 0, 5 and 10 are headings, which the filter never lets be selected.
class TableSelectionTest : public ::testing::Test {
protected:
    // Built anew for each test, so the source's counters and flags do not carry over from one test
    // to the next.
    TableFixture fixture{12};
};

TEST_F(TableSelectionTest, EveryGesturePassesTheFilter)
{
    struct Case {
        const char* name;
        std::function<void(TableFixture&)> gesture;
        IndexSet selected;
    };
    // Builds a gesture of press, one move and release. Row dragging is switched off first, so that
    // the move extends the selection and does not pick the row up.
    const auto drag = [](int from, int to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [=](TableFixture& f) {
            f.source.dragsAllowed = false;
            f.mouse(QEvent::MouseButtonPress, f.centreOf(from), modifiers);
            f.mouse(QEvent::MouseMove, f.centreOf(to), modifiers);
            f.mouse(QEvent::MouseButtonRelease, f.centreOf(to), modifiers);
        };
    };
    // Each case starts with row 2 selected. Shift-click on 8 therefore covers 2 to 8 and loses
    // heading 5. The drag from 4 past the top covers 0 to 4 and loses heading 0. The click on
    // refused row 3 still replaces the old selection, and since the filter takes 3 out, nothing is
    // left.
    const Case cases[] = {
        {"a click", [](TableFixture& f) { f.click(3); }, {3}},
        {"a click on a heading", [](TableFixture& f) { f.click(5); }, {}},
        {"a click below the rows", [](TableFixture& f) { f.clickAt({10, f.table->frame().height() + 5}); }, {}},
        {"Ctrl-click adds", [](TableFixture& f) { f.click(7, Qt::ControlModifier); }, {2, 7}},
        {"Ctrl-click removes", [](TableFixture& f) { f.click(2, Qt::ControlModifier); }, {}},
        {"Ctrl-click on a heading", [](TableFixture& f) { f.click(5, Qt::ControlModifier); }, {2}},
        {"Shift-click across a heading", [](TableFixture& f) { f.click(8, Qt::ShiftModifier); }, {2, 3, 4, 6, 7, 8}},
        {"a drag across rows", drag(3, 7), {3, 4, 6, 7}},
        {"a drag upwards past the top", drag(4, -1), {1, 2, 3, 4}},
        {"Ctrl-drag keeps the selection", drag(8, 9, Qt::ControlModifier), {2, 8, 9}},
        {"down", [](TableFixture& f) { f.key(Qt::Key_Down); }, {3}},
        {"down over a heading", [](TableFixture& f) { f.click(4); f.key(Qt::Key_Down); }, {6}},
        {"up over a heading", [](TableFixture& f) { f.click(6); f.key(Qt::Key_Up); }, {4}},
        {"Shift-down twice", [](TableFixture& f) { f.key(Qt::Key_Down, Qt::ShiftModifier); f.key(Qt::Key_Down, Qt::ShiftModifier); }, {2, 3, 4}},
        {"Home skips the first heading", [](TableFixture& f) { f.key(Qt::Key_Home); }, {1}},
        {"End", [](TableFixture& f) { f.key(Qt::Key_End); }, {11}},
        {"Shift-End", [](TableFixture& f) { f.key(Qt::Key_End, Qt::ShiftModifier); }, {2, 3, 4, 6, 7, 8, 9, 11}},
        {"Ctrl+A", [](TableFixture& f) { f.key(Qt::Key_A, Qt::ControlModifier); }, {1, 2, 3, 4, 6, 7, 8, 9, 11}},
        {"a row refused by shouldSelectRow", [](TableFixture& f) { f.source.refused = {3}; f.click(3); }, {}},
        {"no change allowed", [](TableFixture& f) { f.source.selectionMayChange = false; f.click(7); f.key(Qt::Key_Down); f.key(Qt::Key_A, Qt::ControlModifier); }, {2}},
    };
    for (const Case& c : cases) {
        // The flags a gesture may have changed are put back before the click on row 2, because
        // that click has to pass the filter too.
        fixture.source.refused.clear();
        fixture.source.selectionMayChange = true;
        fixture.source.dragsAllowed = true;
        fixture.click(2);
        ASSERT_EQ(fixture.table->selectedRowIndexes(), IndexSet{2});
        // Read after the preparing click, so that the click's own proposal does not count for the
        // gesture.
        const int proposals = fixture.source.proposals;

        c.gesture(fixture);

        EXPECT_EQ(fixture.table->selectedRowIndexes(), c.selected) << c.name;
        // Even a click that selects nothing has to reach the filter. The case where no change is
        // allowed is exempt, as the table may stop before it proposes any rows.
        EXPECT_TRUE(fixture.source.selectionMayChange == false || fixture.source.proposals > proposals)
            << c.name << ": the filter saw the proposal";
        // The row views must agree with the index set. They are used without a null check, which
        // relies on all twelve rows being close enough to sight to have views.
        for (int row = 0; row < fixture.table->numberOfRows(); ++row) {
            EXPECT_EQ(fixture.table->rowViewAtRow(row, false)->isSelected(), c.selected.count(row) > 0)
                << c.name << ", row view " << row;
        }
    }
}

TEST_F(TableSelectionTest, ADragAcrossRowsReportsTheChangeAsItHappensAndOnceAtTheEnd)
{
    fixture.source.dragsAllowed = false;
    fixture.mouse(QEvent::MouseButtonPress, fixture.centreOf(1));
    // Read after the press, which may report a change of its own. What follows then counts the
    // drag alone.
    const int changedAtPress = fixture.source.changed;
    fixture.mouse(QEvent::MouseMove, fixture.centreOf(3));
    fixture.mouse(QEvent::MouseMove, fixture.centreOf(4));
    // One report for each of the two moves. The final report waits for the release, so its counter
    // has not moved yet.
    EXPECT_EQ(fixture.source.changing, 2);
    EXPECT_EQ(fixture.source.changed, changedAtPress);
    fixture.mouse(QEvent::MouseButtonRelease, fixture.centreOf(4));
    EXPECT_EQ(fixture.source.changed, changedAtPress + 1);
    EXPECT_EQ(fixture.table->numberOfSelectedRows(), 4);
}

TEST_F(TableSelectionTest, ClickedRowAndTheActions)
{
    std::vector<int> actions;
    std::vector<int> doubleActions;
    // The action asks for the clicked row while it runs, so the table must have set it before
    // calling.
    fixture.table->setAction([&](platform::ui::TableView& table) { actions.push_back(table.clickedRow()); });
    fixture.table->setDoubleAction(
        [&](platform::ui::TableView& table) { doubleActions.push_back(table.clickedRow()); });

    fixture.click(3);
    EXPECT_EQ(fixture.table->clickedRow(), 3);
    // A double click: press, release, then the second press comes as a double click.
    fixture.mouse(QEvent::MouseButtonPress, fixture.centreOf(6));
    fixture.mouse(QEvent::MouseButtonRelease, fixture.centreOf(6));
    fixture.mouse(QEvent::MouseButtonDblClick, fixture.centreOf(6));
    fixture.mouse(QEvent::MouseButtonRelease, fixture.centreOf(6));
    // A point 20 below the last row belongs to no row, so the clicked row becomes -1, yet both
    // actions still run.
    const QPointF below(10, fixture.table->frame().height() + 20);
    fixture.clickAt(below);
    fixture.mouse(QEvent::MouseButtonDblClick, below);
    fixture.mouse(QEvent::MouseButtonRelease, below);

    // The second press on row 6 arrives as a double click and runs the double action in place of
    // another single one, so 6 appears once in each list.
    EXPECT_EQ(actions, (std::vector<int>{3, 6, -1})) << "one action per single click";
    EXPECT_EQ(doubleActions, (std::vector<int>{6, -1}));
    EXPECT_EQ(fixture.table->clickedRow(), -1) << "below the rows";
    EXPECT_TRUE(fixture.table->selectedRowIndexes().empty());
}

TEST_F(TableSelectionTest, APressInACellSelectsItsRow)
{
    // The cell takes no mouse press of its own: it goes up to the table, as from a real mouse.
    tests::SyntheticCell* cell = fixture.cellAt(4);
    // The point is given in the cell's coordinates and again on the screen. No release follows, so
    // the selection must already change at the press.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), cell->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(cell, &press);
    EXPECT_EQ(fixture.table->selectedRowIndexes(), IndexSet{4});
    EXPECT_EQ(fixture.table->clickedRow(), 4);
}

TEST_F(TableSelectionTest, TheCodesOwnSelectionSkipsTheFilterAndTellsTheDelegate)
{
    const int proposals = fixture.source.proposals;
    // Heading 0 stays because the filter is not asked. Index 40 is dropped because the table has
    // only twelve rows.
    fixture.table->selectRowIndexes({0, 3, 40}, false);
    EXPECT_EQ(fixture.table->selectedRowIndexes(), (IndexSet{0, 3}));
    EXPECT_EQ(fixture.source.proposals, proposals);
    const int changed = fixture.source.changed;
    fixture.table->deselectAll();
    EXPECT_EQ(fixture.source.changed, changed + 1);
    fixture.table->deselectAll();
    EXPECT_EQ(fixture.source.changed, changed + 1) << "no change, no news";
}

} // namespace
