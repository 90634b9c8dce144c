/*
 * Supplies table tests with a window, a scroll view and a table, and with rows whose heights
 * follow from their index. SyntheticTable answers the table as data source and delegate in one and
 * notes in public fields what it was asked, so that tests can check the number of questions as
 * well as the result. TableFixture joins the two and turns points in the table's coordinates into
 * mouse events.
 */
#pragma once

#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/table/TableCellView.h"
#include "platform/ui/table/TableView.h"
#include "platform/ui/table/TableViewDataSource.h"
#include "platform/ui/table/TableViewDelegate.h"
#include "tests/platform/ui/view/TestView.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace tests {

// A cell that shows its row's number and counts the pointer's comings and goings.
class SyntheticCell : public platform::ui::TableCellView {
public:
    // Stays -1 until viewForTableColumn() stores the row's id here; the painted number is
    // therefore the id, not the present position.
    int row = -1;
    int enters = 0;
    int leaves = 0;

protected:
    void enterEvent(QEnterEvent*) override { ++enters; }
    void leaveEvent(QEvent*) override { ++leaves; }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(identifier() == QStringLiteral("heading") ? Qt::darkGray : Qt::black);
        painter.drawText(rect().adjusted(8, 0, 0, 0), Qt::AlignVCenter,
                         (identifier() == QStringLiteral("heading") ? QStringLiteral("Heading %1")
                                                                    : QStringLiteral("Row %1"))
                             .arg(row));
    }
};

// Rows of mixed heights, every fifth one a heading that may never be
// selected; data source and delegate at once, counting what the table asks.
class SyntheticTable : public platform::ui::TableViewDataSource, public platform::ui::TableViewDelegate {
public:
    // Registered by the fixture, declared on the pasteboard and read back at the drop; all three
    // have to use the same name.
    static constexpr const char* movedRowsType = "MOVED_ROWS_TYPE";

    struct Row {
        // Equals the index at construction and stays with the entry if a test reorders rows.
        // refused and measured go by it, while the table asks by index.
        int id;
        bool heading;
        double height;
    };

    explicit SyntheticTable(int count)
    {
        for (int row = 0; row < count; ++row) {
            rows.push_back({row, row % 5 == 0, heightOf(row)});
        }
    }

    // Rows 0 to 5 come out as 40, 35, 50, 20, 35 and 40; row 4, for one, is 20 + (4 % 3) * 15 =
    // 35.
    static double heightOf(int row) { return row % 5 == 0 ? 40.0 : 20.0 + (row % 3) * 15; }

    int numberOfRowsInTableView(platform::ui::TableView&) override { return static_cast<int>(rows.size()); }

    double heightOfRow(platform::ui::TableView&, int row) override
    {
        // Counted in total and for each id, so a test can tell which rows were measured again. The
        // index is not checked and has to be below rows.size().
        ++heightQuestions;
        ++measured[rows[static_cast<std::size_t>(row)].id];
        return rows[static_cast<std::size_t>(row)].height;
    }

    std::optional<double> estimatedHeightOfRow(platform::ui::TableView&, int) override { return estimate; }

    platform::ui::TableCellView* viewForTableColumn(platform::ui::TableView& table, platform::ui::TableColumn*,
                                                    int row) override
    {
        const Row& entry = rows[static_cast<std::size_t>(row)];
        const QString identifier = entry.heading ? QStringLiteral("heading") : QStringLiteral("cell");
        // Null when the table has no cell to reuse. The cast holds as long as only SyntheticCells
        // carry these two identifiers.
        auto* cell = static_cast<SyntheticCell*>(table.makeView(identifier));
        if (!cell) {
            cell = new SyntheticCell;
            cell->setIdentifier(identifier);
            // A reused cell leaves this count as it is, so it shows how many cells were really
            // built.
            ++made[identifier];
        }
        cell->row = entry.id;
        // A reused cell would otherwise go on showing its former number until something else
        // repainted it.
        cell->update();
        return cell;
    }

    bool shouldSelectRow(platform::ui::TableView&, int row) override
    {
        return !refused.count(rows[static_cast<std::size_t>(row)].id);
    }

    platform::ui::IndexSet selectionIndexesForProposedSelection(platform::ui::TableView&,
                                                                const platform::ui::IndexSet& proposed) override
    {
        ++proposals;
        platform::ui::IndexSet accepted;
        // Leaves out the headings and keeps the rest: of {4, 5, 6}, rows 4 and 6 remain.
        for (int row : proposed) {
            if (!rows[static_cast<std::size_t>(row)].heading) {
                accepted.insert(row);
            }
        }
        return accepted;
    }

    bool selectionShouldChangeInTableView(platform::ui::TableView&) override { return selectionMayChange; }
    void tableViewSelectionIsChanging(platform::ui::TableView&) override { ++changing; }
    void tableViewSelectionDidChange(platform::ui::TableView&) override { ++changed; }

    // Drags carry the last dragged row; drops go above a row, never above the first one.
    bool writeRowsWithIndexes(platform::ui::TableView&, const platform::ui::IndexSet& dragged,
                              platform::ui::Pasteboard& pasteboard) override
    {
        if (!dragsAllowed) {
            return false;
        }
        // Declaring drops earlier values, so it has to come before the value is set. Only one
        // index is stored, 4 for {2, 4}, and rbegin() needs at least one dragged row.
        pasteboard.declareTypes({QString::fromLatin1(movedRowsType)}, this);
        pasteboard.setPropertyList(QVariantList{*dragged.rbegin()}, QString::fromLatin1(movedRowsType));
        return true;
    }

    platform::ui::DragOperation validateDrop(platform::ui::TableView& table, const platform::ui::DraggingSession& info,
                                             int proposedRow, platform::ui::DropOperation) override
    {
        ++validations;
        // With 30 rows a proposed row of 30, the gap below the last row, is refused, and 29 is
        // accepted.
        if (info.draggingSource() != &table || proposedRow >= static_cast<int>(rows.size())) {
            return platform::ui::DragOperation::None;
        }
        // Changes the table's target while the table is still asking about it: a proposed 0
        // becomes 1, higher rows stay.
        table.setDropRow(std::max(1, proposedRow), platform::ui::DropOperation::Above);
        return platform::ui::DragOperation::Move;
    }

    bool acceptDrop(platform::ui::TableView&, const platform::ui::DraggingSession& info, int row,
                    platform::ui::DropOperation operation) override
    {
        // Only records the drop; rows keeps its order even though true is returned.
        drops.push_back({row, operation});
        droppedValue = info.draggingPasteboard().propertyListForType(QString::fromLatin1(movedRowsType));
        return true;
    }

    std::vector<Row> rows;
    std::map<QString, int> made;
    std::set<int> refused;
    bool selectionMayChange = true;
    bool dragsAllowed = true;
    int heightQuestions = 0;
    // Every row's stand-in height, when set before the reload.
    std::optional<double> estimate;
    // How often each row (by id) was asked its height.
    std::map<int, int> measured;
    int proposals = 0;
    int changing = 0;
    int changed = 0;
    int validations = 0;
    std::vector<std::pair<int, platform::ui::DropOperation>> drops;
    QVariant droppedValue;
};

// A window with a 300 x 300 scroll view whose document is a table of the synthetic rows.
class TableFixture {
public:
    static constexpr double kViewSize = 300;

    explicit TableFixture(int count, std::optional<double> estimate = std::nullopt)
        : source(count)
    {
        source.estimate = estimate;
        window.setFrame(QRectF(0, 0, 400, 400));
        scrollView = new platform::ui::ScrollView;
        window.addSubview(*scrollView);
        scrollView->setFrame(QRectF(0, 0, kViewSize, kViewSize));
        table = new platform::ui::TableView;
        table->setAllowsMultipleSelection(true);
        table->setDataSource(&source);
        table->setDelegate(&source);
        table->registerForDraggedTypes({QString::fromLatin1(SyntheticTable::movedRowsType)});
        scrollView->setDocumentView(table);
        table->reloadData();
        window.show();
        window.layoutSubtreeIfNeeded();
    }

    // The centre of the row, in the table's coordinates.
    QPointF centreOf(int row) const { return table->rectOfRow(row).center(); }

    void mouse(QEvent::Type type, QPointF position, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The buttons held after the event: none on release, while a move carries the left one and
        // so reads as a drag. sendEvent() returns only after the event was handled, so the event
        // can live on the stack.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, position, table->mapToGlobal(position), Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(table, &event);
    }

    void click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { clickAt(centreOf(row), modifiers); }

    void clickAt(QPointF position, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Press and release share one point, so no drag distance is covered.
        mouse(QEvent::MouseButtonPress, position, modifiers);
        mouse(QEvent::MouseButtonRelease, position, modifiers);
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(table, &event);
    }

    // A null from the table stays null through the cast, so callers can test for a missing cell.
    SyntheticCell* cellAt(int row) const { return static_cast<SyntheticCell*>(table->viewAtColumn(0, row, false)); }

    // Declared before window and so destroyed after it: the table, which lives in the window,
    // never outlives the source it points to.
    SyntheticTable source;
    TestView window;
    platform::ui::ScrollView* scrollView = nullptr;
    platform::ui::TableView* table = nullptr;
};

} // namespace tests
