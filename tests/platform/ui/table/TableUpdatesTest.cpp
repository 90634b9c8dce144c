/*
 * Checks how removals, moves and height changes reach the screen, with a clock the tests advance
 * by hand. A view's frame holds the place it is going to, and its presentation frame the place
 * where it is shown now. Each test changes the source, tells the table, and then compares the two
 * frames before, during and after the slide. Removed views go back to the pool through the main
 * queue, so the queue has to be drained before their final state can be checked.
 */
#include "platform/ui/table/TableView.h"

#include "platform/ui/animation/AnimationContext.h"
#include "tests/platform/ui/table/SyntheticTable.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ManualAnimationScope.h"

#include <gtest/gtest.h>

namespace {

using platform::ui::AnimationContext;
using platform::ui::IndexSet;
using platform::ui::RowAnimation;
using tests::SyntheticTable;
using tests::TableFixture;

class TableUpdatesTest : public ::testing::Test {
protected:
    // The body runs before the members are destroyed, so work still queued by an animation finds
    // the table alive.
    ~TableUpdatesTest() override { tests::drainMainQueue(); }

    // Runs the changes inside an animation group. The duration is set first, so that it already
    // holds when the changes start their animations.
    void inGroup(double duration, const std::function<void()>& changes)
    {
        AnimationContext::runAnimationGroup([&](AnimationContext& context) {
            context.setDuration(duration);
            changes();
        });
    }

    // Declared before the fixture, so it is built first and destroyed last, and the table lives
    // wholly under the manual clock.
    tests::ManualAnimationScope animation;
    TableFixture fixture{12};
};

TEST_F(TableUpdatesTest, ARemovedRowSlidesUpWhileTheRowsBelowCloseTheGap)
{
    platform::ui::TableView& table = *fixture.table;
    fixture.table->selectRowIndexes({4}, false);
    platform::ui::TableRowView* removed = table.rowViewAtRow(2, false);
    platform::ui::TableRowView* below = table.rowViewAtRow(3, false);
    // Both frames are kept as values, since the removal gives the views new ones.
    const QRectF removedFrame = removed->frame();
    const QRectF belowBefore = below->frame();

    inGroup(0.2, [&] {
        // The source must already be one row shorter when the table handles the removal, as the
        // table may ask it about rows by their new indexes.
        fixture.source.rows.erase(fixture.source.rows.begin() + 2);
        table.beginUpdates();
        table.removeRowsAtIndexes({2}, RowAnimation::SlideUp);
        table.endUpdates();
    });

    EXPECT_EQ(table.numberOfRows(), 11);
    EXPECT_EQ(table.rowViewAtRow(2, false), below) << "the row below takes the index with its view";
    EXPECT_EQ(below->frame(), QRectF(0, removedFrame.top(), belowBefore.width(), belowBefore.height()));
    EXPECT_EQ(below->presentationFrame(), belowBefore) << "it has not moved yet";
    EXPECT_EQ(table.selectedRowIndexes(), IndexSet{3}) << "the selection moves with its row";

    // The clock counts in milliseconds and the group lasts 0.2 seconds, so this is half way. Only
    // the direction is checked, not the exact place, which would depend on the timing curve.
    animation.advance(100);
    EXPECT_GT(below->presentationFrame().top(), removedFrame.top());
    EXPECT_LT(below->presentationFrame().top(), belowBefore.top());
    EXPECT_LT(removed->presentationFrame().top(), removedFrame.top()) << "the removed row slides up";
    EXPECT_GT(removed->presentationAlpha(), 0);
    EXPECT_LT(removed->presentationAlpha(), 1);

    // 250 of the 200 milliseconds have now passed, so the slide is over.
    animation.advance(150);
    EXPECT_EQ(below->presentationFrame(), below->frame());
    tests::drainMainQueue();
    EXPECT_TRUE(removed->isHidden()) << "back in the pool when the slide is over";
    EXPECT_EQ(removed->alpha(), 1);
    EXPECT_EQ(table.frame().height(), table.rectOfRow(10).bottom());
}

TEST_F(TableUpdatesTest, ASecondRemovalDuringTheSlideEndsWhereBothTakeTheRows)
{
    platform::ui::TableView& table = *fixture.table;
    std::vector<platform::ui::TableRowView*> removed;
    for (int pass = 0; pass < 2; ++pass) {
        // Index 2 names a different row on each pass: first the row with id 2, then the one with
        // id 3, which is still sliding up when its own removal begins.
        removed.push_back(table.rowViewAtRow(2, false));
        fixture.source.rows.erase(fixture.source.rows.begin() + 2);
        table.removeRowsAtIndexes({2}, RowAnimation::SlideUp);
        animation.advance(60);
        // The point comes from the final layout, and the hit test must use that layout too, not
        // the places where the views are shown at the moment.
        const int clicked = table.rowAtPoint(table.rectOfRow(2).center());
        EXPECT_EQ(clicked, 2) << "a click in the slide finds the row by where it is going";
    }
    animation.advance(1000);
    tests::drainMainQueue();
    EXPECT_EQ(table.numberOfRows(), 10);
    for (platform::ui::TableRowView* view : removed) {
        EXPECT_TRUE(view->isHidden());
        EXPECT_EQ(view->presentationAlpha(), 1) << "ready for its next row";
    }
    for (int row = 0; row < table.numberOfRows(); ++row) {
        EXPECT_EQ(table.rowViewAtRow(row, false)->presentationFrame(), table.rectOfRow(row)) << row;
        // The cell holds the id of the row it shows, not its index. After both removals index 2
        // must show id 4.
        EXPECT_EQ(fixture.cellAt(row)->row, fixture.source.rows[static_cast<std::size_t>(row)].id) << row;
    }
}

TEST_F(TableUpdatesTest, ARemovalWithoutAnimationOrAtDurationZeroIsAtOnce)
{
    platform::ui::TableView& table = *fixture.table;
    for (const bool inZeroGroup : {false, true}) {
        platform::ui::TableRowView* below = table.rowViewAtRow(4, false);
        // The place the row below must take. The clock is not advanced after the removal, so any
        // slide would leave the view short of it.
        const double top = table.rectOfRow(3).top();
        fixture.source.rows.erase(fixture.source.rows.begin() + 3);
        const auto remove = [&] {
            table.removeRowsAtIndexes({3}, inZeroGroup ? RowAnimation::SlideUp : RowAnimation::None);
        };
        inZeroGroup ? inGroup(0, remove) : remove();
        EXPECT_EQ(below->presentationFrame().top(), top) << (inZeroGroup ? "duration 0" : "no animation");
    }
}

TEST_F(TableUpdatesTest, AMovedRowTakesItsViewAndHeightToItsNewPlace)
{
    platform::ui::TableView& table = *fixture.table;
    tests::SyntheticCell* moved = fixture.cellAt(4);
    const double height = table.rectOfRow(4).height();
    table.selectRowIndexes({4}, false);

    // The copy goes in at 1 and pushes the original from 4 to 5, which is why 5 is erased. The ids
    // then run 0, 4, 1, 2, 3, 5 and on, as after the table's move from 4 to 1.
    fixture.source.rows.insert(fixture.source.rows.begin() + 1, fixture.source.rows[4]);
    fixture.source.rows.erase(fixture.source.rows.begin() + 5);
    table.beginUpdates();
    table.moveRowAtIndex(4, 1);
    table.endUpdates();

    EXPECT_EQ(fixture.cellAt(1), moved);
    EXPECT_EQ(table.rectOfRow(1), QRectF(0, table.rectOfRow(0).bottom(), table.frame().width(), height));
    EXPECT_EQ(table.rowViewAtRow(1, false)->frame(), table.rectOfRow(1));
    EXPECT_EQ(table.selectedRowIndexes(), IndexSet{1});
    EXPECT_NE(table.rowViewAtRow(1, false)->presentationFrame(), table.rectOfRow(1)) << "it slides there";
    animation.advance(1000);
    EXPECT_EQ(table.rowViewAtRow(1, false)->presentationFrame(), table.rectOfRow(1));
    for (int row = 0; row < table.numberOfRows(); ++row) {
        EXPECT_EQ(fixture.cellAt(row)->row, fixture.source.rows[static_cast<std::size_t>(row)].id) << row;
    }
}

TEST_F(TableUpdatesTest, AHeightReNoteAnimatesOnlyInAGroupOfNonZeroDuration)
{
    platform::ui::TableView& table = *fixture.table;
    struct Case {
        const char* name;
        std::optional<double> groupDuration;
        bool animates;
    };
    const Case cases[] = {{"outside a group", std::nullopt, false},
                          {"duration 0", 0.0, false},
                          {"duration 0.2", 0.2, true}};
    double height = 60;
    for (const Case& c : cases) {
        // Every case needs a new height, here 70, 80 and 90. With an unchanged one the row below
        // would stay put, and the case would show nothing.
        height += 10;
        fixture.source.rows[1].height = height;
        const int questions = fixture.source.heightQuestions;
        platform::ui::TableRowView* below = table.rowViewAtRow(2, false);
        const double before = below->presentationFrame().top();
        const auto note = [&] { table.noteHeightOfRowsWithIndexesChanged({1}); };
        // This asks whether a duration is given, not whether it is above zero. The 0.0 case
        // therefore does run in a group.
        c.groupDuration ? inGroup(*c.groupDuration, note) : note();

        EXPECT_EQ(fixture.source.heightQuestions, questions + 1) << c.name << ": only the noted row is measured";
        EXPECT_EQ(table.rectOfRow(2).top(), table.rectOfRow(0).height() + height) << c.name;
        EXPECT_EQ(below->frame().top(), table.rectOfRow(2).top()) << c.name;
        // An animated change leaves the row below shown at its old place until the clock moves.
        // Otherwise it is shown at the new place at once.
        EXPECT_EQ(below->presentationFrame().top(), c.animates ? before : below->frame().top()) << c.name;
        // Ends the slide, so that a case placed after an animated one would start from rest.
        animation.advance(1000);
    }
}

} // namespace
