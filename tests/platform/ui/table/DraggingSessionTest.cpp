/*
 * Plays drags on a 30-row table with synthetic mouse and key events and checks where a drop would
 * land, what ends a drag and what is refused. A test starts a session, mostly with pressAndMove(),
 * steers it by further moves or update(), and ends it by a release, Escape or cancel(). The
 * outcome is read from the session, the table's drop row and indicator, and the drops recorded by
 * the SyntheticTable source, which also decides which targets are allowed.
 */
#include "platform/ui/table/DraggingSession.h"

#include "platform/ui/table/TableView.h"
#include "tests/platform/ui/table/SyntheticTable.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

namespace {

using platform::ui::DragOperation;
using platform::ui::DropOperation;
using tests::TableFixture;

class DraggingSessionTest : public ::testing::Test {
protected:
    ~DraggingSessionTest() override { tests::drainMainQueue(); }

    // A press on the row that moves past the drag distance, as a user's drag begins.
    platform::ui::DraggingSession* pressAndMove(int row, QPointF to)
    {
        // The result is null when no drag began, for instance because the source wrote no rows, so
        // callers check it before use.
        fixture.mouse(QEvent::MouseButtonPress, fixture.centreOf(row));
        fixture.mouse(QEvent::MouseMove, to);
        return fixture.table->draggingSession();
    }

    // A point in the row's lower half: the gap nearest to it is the one below the row.
    QPointF lowerHalfOf(int row) const { return fixture.table->rectOfRow(row).center() + QPointF(0, 4); }

    // The lowest rows are 20 points high, so the 4 points that lowerHalfOf() adds to the centre
    // stay inside the row.
    TableFixture fixture{30};
};

TEST_F(DraggingSessionTest, APressMovedPastTheDragDistanceDropsAboveTheRowTheSourceRetargets)
{
    platform::ui::DraggingSession* session = pressAndMove(3, fixture.centreOf(3) + QPointF(0, 20));
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->draggedRows(), platform::ui::IndexSet{3});
    EXPECT_EQ(session->draggingSource(), fixture.table);

    fixture.mouse(QEvent::MouseMove, lowerHalfOf(6));
    EXPECT_EQ(session->operation(), DragOperation::Move);
    EXPECT_EQ(fixture.table->dropRow(), 7) << "the gap below row 6 is above row 7";
    QWidget& line = *fixture.table->dropIndicator();
    EXPECT_FALSE(line.isHidden());
    EXPECT_DOUBLE_EQ(platform::ui::View::of(line).frame().center().y(), fixture.table->rectOfRow(7).top());

    // Above the first row the source retargets the drop to above row 1.
    fixture.mouse(QEvent::MouseMove, QPointF(20, 2));
    // The pointer is in the upper half of row 0, so the nearest gap is 0; validateDrop() raises it
    // to max(1, 0) = 1 and the line moves with it.
    EXPECT_EQ(fixture.table->dropRow(), 1);
    EXPECT_DOUBLE_EQ(platform::ui::View::of(line).frame().center().y(), fixture.table->rectOfRow(1).top());
    const QImage shot = fixture.scrollView->grab().toImage();
    shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TableView-drop.png")));

    fixture.mouse(QEvent::MouseMove, lowerHalfOf(6));
    // The session is still asked after this release, so the drop may not delete it at once.
    fixture.mouse(QEvent::MouseButtonRelease, lowerHalfOf(6));
    ASSERT_EQ(fixture.source.drops.size(), 1u);
    EXPECT_EQ(fixture.source.drops[0], std::make_pair(7, DropOperation::Above));
    EXPECT_EQ(fixture.source.droppedValue, QVariant(QVariantList{3})) << "the pasteboard the source wrote";
    EXPECT_FALSE(session->isActive());
    EXPECT_TRUE(line.isHidden());
    EXPECT_EQ(fixture.table->selectedRowIndexes(), platform::ui::IndexSet{3}) << "a drag is no selection gesture";
}

TEST_F(DraggingSessionTest, EscapeCancelsTheDrag)
{
    platform::ui::DraggingSession* session = pressAndMove(3, lowerHalfOf(8));
    ASSERT_NE(session, nullptr);
    fixture.key(Qt::Key_Escape);
    EXPECT_FALSE(session->isActive());
    EXPECT_TRUE(fixture.table->dropIndicator()->isHidden());
    // The button is still held after Escape: neither this move nor the release may start a new
    // drag or drop the old one.
    fixture.mouse(QEvent::MouseMove, lowerHalfOf(9));
    fixture.mouse(QEvent::MouseButtonRelease, lowerHalfOf(9));
    EXPECT_TRUE(fixture.source.drops.empty());
    EXPECT_EQ(fixture.table->draggingSession(), nullptr);
}

TEST_F(DraggingSessionTest, RefusedDragsAndDropsChangeNothing)
{
    struct Case {
        const char* name;
        std::function<void()> setUp;
        bool startsDrag;
        int dropAt;
    };
    const Case cases[] = {
        {"the source writes no rows", [this] { fixture.source.dragsAllowed = false; }, false, 8},
        {"a type the table does not take", [this] { fixture.table->registerForDraggedTypes({}); }, true, -1},
        {"below the last row", [] {}, true, 40},
    };
    for (const Case& c : cases) {
        // The cases share one fixture; without this the first case's dragsAllowed = false would
        // keep the later ones from starting a drag.
        fixture.source.dragsAllowed = true;
        fixture.source.drops.clear();
        c.setUp();
        // The bound 30 is the fixture's row count. A dropAt of -1 becomes row 0, and 40 becomes a
        // point 10 below the table's frame.
        const QPointF target = c.dropAt < 30 ? lowerHalfOf(std::max(0, c.dropAt))
                                             : QPointF(10, fixture.table->frame().height() + 10);
        platform::ui::DraggingSession* session = pressAndMove(3, target);
        EXPECT_EQ(session != nullptr, c.startsDrag) << c.name;
        if (session && c.dropAt == -1) {
            // A pasteboard without the table's type.
            session->draggingPasteboard().declareTypes({QStringLiteral("other")}, nullptr);
            session->update(*fixture.table, lowerHalfOf(8));
        }
        if (session) {
            EXPECT_EQ(session->operation(), DragOperation::None) << c.name;
            EXPECT_TRUE(fixture.table->dropIndicator()->isHidden()) << c.name;
            // Called directly as well: on a refused target it has to return false and leave the
            // source's drops empty.
            EXPECT_FALSE(session->drop()) << c.name;
        }
        // Sent even when no session began, so that the next case's press starts a new gesture.
        fixture.mouse(QEvent::MouseButtonRelease, target);
        EXPECT_TRUE(fixture.source.drops.empty()) << c.name;
    }
}

TEST_F(DraggingSessionTest, ADragFromAnotherTableIsRefusedByTheSource)
{
    tests::TableFixture other(5);
    // Begun without mouse events. Both tables take the same type, so the refusal comes from
    // validateDrop(), which compares the session's source with the table that asks.
    platform::ui::DraggingSession* session = other.table->beginDraggingSession({2}, other.centreOf(2));
    ASSERT_NE(session, nullptr);
    session->update(*fixture.table, lowerHalfOf(4));
    EXPECT_EQ(session->operation(), DragOperation::None);
    EXPECT_FALSE(session->drop());
    EXPECT_TRUE(fixture.source.drops.empty());
}

TEST_F(DraggingSessionTest, TheTableScrollsWhileTheDragIsNearItsBottomEdge)
{
    platform::ui::DraggingSession* session = pressAndMove(3, lowerHalfOf(4));
    ASSERT_NE(session, nullptr);
    const double bottom = fixture.scrollView->documentVisibleRect().bottom();
    const double top = fixture.scrollView->documentVisibleRect().top();
    // One scroll step comes at once with this move; the later ones come from the event loop with
    // no further mouse event.
    fixture.mouse(QEvent::MouseMove, QPointF(20, bottom - 5));
    EXPECT_GT(fixture.scrollView->documentVisibleRect().top(), top);
    const double afterStep = fixture.scrollView->documentVisibleRect().top();
    ASSERT_TRUE(tests::runUntil([&] { return fixture.scrollView->documentVisibleRect().top() > afterStep + 20; },
                                std::chrono::seconds(3)))
        << "it goes on scrolling while the pointer rests there";
    // draggingLocation() is in the table's coordinates, so it has to grow with the offset: 295 at
    // offset 0, 335 at offset 40, still 295 below the top of the view.
    EXPECT_NEAR(session->draggingLocation().y() - fixture.scrollView->documentVisibleRect().top(),
                bottom - 5 - top, 0.5)
        << "the pointer stays where it is on the screen";
    session->cancel();
    const double stopped = fixture.scrollView->documentVisibleRect().top();
    // Lets the event loop run on, as scrolling that outlived cancel() would show in a changed
    // offset.
    tests::runFor(std::chrono::milliseconds(120));
    EXPECT_EQ(fixture.scrollView->documentVisibleRect().top(), stopped);
}

} // namespace
