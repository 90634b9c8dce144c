#pragma once

#include "platform/ui/events/Responder.h"
#include "platform/ui/scroll/ScrollDocument.h"
#include "platform/ui/table/DraggingSession.h"
#include "platform/ui/table/IndexSet.h"
#include "platform/ui/table/TableRowView.h"
#include "platform/ui/view/View.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace platform::ui {

class TableCellView;
class TableColumn;
class TableDropIndicator;
class TableReusableView;
class TableViewDataSource;
class TableViewDelegate;

// How rows leave in an update.
enum class RowAnimation {
    // At once.
    None,
    // The row slides up under the row above it and fades while the rows
    // below move up into its place.
    SlideUp,
};

// A view-based table: real row views (TableRowView) holding one cell view
// (TableCellView) per column, made by the delegate and reused by
// identifier, for the rows in the visible rectangle and a little overscan
// only. Row heights come from the delegate and are kept until a reload or
// a height re-note; row frames come from the running sums of the heights.
// Rows the delegate gives an estimate for stand on it until they first
// come near sight, and are measured then: when rows above the visible
// rectangle change height so, the scroll position moves by as much, so
// that nothing in sight moves.
// The table is the document view of a ScrollView: as wide as the content
// between the insets and as high as its rows. Rows are placed by frame, so
// their frames and those of their cells' constraint layouts belong to the
// window's layout and animate within animation groups; a scroll step moves
// no row and solves nothing for the rows already in sight.
//
// Users select with a click, Ctrl-click (toggles), Shift-click (a range
// from the anchor), a drag across rows, the up and down arrows, Home and
// End (with Shift: extending) and Ctrl+A; every such proposal passes the
// delegate's filter first. A click below the rows proposes no rows and so
// deselects. A press on a row that moves past the drag distance starts a
// DraggingSession when the data source writes the rows. The cell under
// the pointer is told of enter and leave again after scrolling and reuse.
// Data source and delegate are not owned; each must outlive the table or
// be cleared first. Main thread only.
class TableView : public QWidget, public View, public ScrollDocument, public Responder {
    Q_OBJECT

public:
    // Views are kept for rows this far beyond the visible rectangle, above and below.
    static constexpr double overscan = 120;
    static constexpr double defaultRowHeight = 24;
    // The length of a row animation outside an animation group.
    static constexpr double rowAnimationDuration = 0.25;
    // The identifier of the table's own row views, for when the delegate gives none.
    static const QString defaultRowViewIdentifier;

    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    // Asked from the next reload on.
    TableViewDataSource* dataSource() const { return _dataSource; }
    void setDataSource(TableViewDataSource* dataSource) { _dataSource = dataSource; }
    TableViewDelegate* delegate() const { return _delegate; }
    void setDelegate(TableViewDelegate* delegate) { _delegate = delegate; }

    // Columns stand side by side in the order added; a table without any
    // has one cell per row, as wide as the table (column null).
    void addTableColumn(std::unique_ptr<TableColumn> column);
    const std::vector<std::unique_ptr<TableColumn>>& tableColumns() const { return _columns; }
    // Null when there is no such column.
    TableColumn* tableColumnWithIdentifier(const QString& identifier) const;

    // The height of rows when the delegate gives none; taken at the next reload.
    double rowHeight() const { return _rowHeight; }
    void setRowHeight(double height);

    SelectionHighlightStyle selectionHighlightStyle() const { return _highlightStyle; }
    // Given to every row view the table shows.
    void setSelectionHighlightStyle(SelectionHighlightStyle style);
    // Off at first.
    bool allowsMultipleSelection() const { return _allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { _allowsMultipleSelection = allows; }

    // The rows as of the last reload and the updates since.
    int numberOfRows() const { return static_cast<int>(_heights.size()); }
    // Asks the data source for the row count and the delegate for every
    // height (or estimate), and shows the rows in sight anew; a selection
    // beyond the new rows is dropped.
    void reloadData();
    // Asks the delegate again for the heights of these rows (for those out
    // of sight, an estimate where it gives one) and moves the rows below;
    // the change animates only within an animation group of non-zero duration.
    void noteHeightOfRowsWithIndexesChanged(const IndexSet& rows);

    // Updates between these calls are shown together at the last end.
    void beginUpdates();
    void endUpdates();
    // Takes the rows out (the data source has already dropped them); they
    // leave as the animation says, within the current animation group's
    // duration or rowAnimationDuration outside one.
    void removeRowsAtIndexes(const IndexSet& rows, RowAnimation animation);
    // Moves the row, with its view and height, to the index (counted after
    // its removal); the rows slide to their new places.
    void moveRowAtIndex(int from, int to);

    // A view for the identifier: one from the reuse pool (the one last used
    // in the row being filled, when there is one), else a new one from the
    // factory registered for it, else null.
    TableReusableView* makeView(const QString& identifier);
    // Makes new views for the identifier when the pool has none.
    void registerViewFactory(const QString& identifier, std::function<TableReusableView*()> factory);

    // The views of a row in sight; with makeIfNecessary, of any row, made now.
    TableCellView* viewAtColumn(int column, int row, bool makeIfNecessary);
    TableRowView* rowViewAtRow(int row, bool makeIfNecessary);

    // In the table's coordinates; an empty rectangle for a row out of range.
    // A row not yet measured stands on its estimate.
    QRectF rectOfRow(int row) const;
    // -1 outside the rows.
    int rowAtPoint(const QPointF& point) const;
    // Scrolls the enclosing scroll view as little as brings the row into sight.
    void scrollRowToVisible(int row);

    const IndexSet& selectedRowIndexes() const { return _selected; }
    // The last selected row, -1 without a selection.
    int selectedRow() const;
    int numberOfSelectedRows() const { return static_cast<int>(_selected.size()); }
    bool isRowSelected(int row) const { return _selected.count(row) > 0; }
    // The code's own selection: the filter is not asked; the delegate is
    // told of a change. Rows out of range are left out.
    void selectRowIndexes(const IndexSet& rows, bool byExtendingSelection);
    void deselectRow(int row);
    void deselectAll();

    // The row of the last click or double click, -1 when it was outside the rows.
    int clickedRow() const { return _clickedRow; }
    // Runs after each single click (on the release), also outside the rows.
    void setAction(std::function<void(TableView&)> action) { _action = std::move(action); }
    // Runs on a double click, also outside the rows.
    void setDoubleAction(std::function<void(TableView&)> action) { _doubleAction = std::move(action); }

    // Drops are taken only of drags whose pasteboard holds one of these types.
    QStringList registeredDraggedTypes() const { return _draggedTypes; }
    void registerForDraggedTypes(const QStringList& types);
    // Starts a drag of the rows at the location when the data source writes
    // them; null when it refuses. The table owns the session.
    DraggingSession* beginDraggingSession(const IndexSet& rows, const QPointF& location);
    // The drag under way from this table, or null.
    DraggingSession* draggingSession() const;
    // Retargets the drop being validated (from validateDrop).
    void setDropRow(int row, DropOperation dropOperation);
    // The target of the last validation that allowed the drop, -1 when none does.
    int dropRow() const { return _dropRow; }
    DropOperation dropOperation() const { return _dropOperation; }
    // The line that shows where dragged rows land; hidden when they cannot.
    QWidget* dropIndicator() const;

    // Escape: ends the drag under way.
    bool cancelOperation() override;

    void visibleRectDidChange(const QRectF& visibleRect) override;
    void contentWidthDidChange(double width) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class DraggingSession;
    friend class TableColumn;

    struct RowEntry {
        QPointer<TableRowView> rowView;
        std::vector<QPointer<TableCellView>> cells;
        QRectF placedFrame;
    };

    struct Press {
        QPointF point;
        int row = -1;
        Qt::KeyboardModifiers modifiers;
        IndexSet selectionAtPress;
        bool mayChangeSelection = true;
        bool dragChecked = false;
        bool selecting = false;
        bool deferredSelect = false;
        bool afterDoubleClick = false;
    };

    // Layout.
    double askHeight(int row);
    // The delegate's estimate for the row, none when it gives none.
    std::optional<double> askEstimate(int row);
    // The visible rectangle with the overscan: where rows have views.
    QRectF sightArea() const;
    // Measures those of the rows that stand on an estimate; when their heights
    // change, the rows below move and the scroll position follows the first
    // row in sight. Whether any height changed.
    bool measure(int first, int last);
    // Measures the rows near sight until the rows near sight are all measured.
    void measureRowsInSight();
    void rebuildOffsets(int fromRow = 0);
    void updateFrame();
    double tableWidth() const;
    QRectF visibleRect() const;
    std::pair<int, int> rowsInRect(const QRectF& rect) const;
    void tile();
    // The rows in sight get views, those out of sight give theirs back; a
    // row that gets one starts at the frame given and moves to its own.
    void tileRows(const std::function<QRectF(int row)>& startFrame);
    RowEntry makeEntry(int row);
    void placeEntry(int row, RowEntry& entry);
    void recycle(RowEntry& entry);
    void enqueue(TableReusableView* view);
    TableRowView* makeDefaultRowView();
    QRectF cellFrame(std::size_t column, double rowHeight) const;
    void columnDidResize();
    // Sets the new frames, within a nested group when one animates.
    void placeVisibleRows(const std::map<int, QRectF>& startFrames = {});

    // Selection.
    IndexSet filterProposal(IndexSet proposed);
    // Whether the change was allowed; notifies the delegate when anything changed.
    bool proposeSelection(const IndexSet& proposed, bool changing);
    void setSelection(IndexSet rows, bool changing);
    void updateRowSelection();
    void moveSelection(int step, int start, bool extend);
    IndexSet rangeOfRows(int from, int to) const;

    // Updates.
    void beginRowChanges();
    void finishRowChanges();

    // Drag and drop, for the session.
    DragOperation draggingUpdated(DraggingSession& session);
    // Keeping the drop target for the drop that follows, or clearing it.
    void draggingExited(bool keepTarget);
    bool performDragOperation(DraggingSession& session);
    void showDropIndicator();
    void autoscroll();

    // Hover.
    void updateHover();
    void sendLeave();

    TableViewDataSource* _dataSource = nullptr;
    TableViewDelegate* _delegate = nullptr;
    std::vector<std::unique_ptr<TableColumn>> _columns;
    double _rowHeight = defaultRowHeight;
    SelectionHighlightStyle _highlightStyle = SelectionHighlightStyle::Regular;
    bool _allowsMultipleSelection = false;

    std::vector<double> _heights;
    // Per row: whether its height is still the delegate's estimate.
    std::vector<char> _estimated;
    // _offsets[row] is the top of the row; the last entry is the height of all rows.
    std::vector<double> _offsets{0};
    std::optional<double> _contentWidth;
    std::optional<QRectF> _visibleRect;
    std::map<int, RowEntry> _visible;
    std::map<QString, std::vector<QPointer<TableReusableView>>> _pools;
    std::map<QString, std::function<TableReusableView*()>> _factories;
    QPointer<TableRowView> _preparingRowView;
    // Set while the table changes its rows, so that the scroll view's echo does not tile in between.
    bool _busy = false;

    IndexSet _selected;
    int _anchorRow = -1;
    int _cursorRow = -1;
    int _clickedRow = -1;
    std::optional<Press> _press;
    std::function<void(TableView&)> _action;
    std::function<void(TableView&)> _doubleAction;

    int _updateDepth = 0;
    bool _updatesAnimate = false;
    // Row tops as they were at the first beginUpdates, and for each row now the row it was then.
    std::vector<double> _offsetsBefore;
    std::vector<int> _originBefore;
    std::vector<RowEntry> _leaving;

    QStringList _draggedTypes;
    std::unique_ptr<DraggingSession> _session;
    int _dropRow = -1;
    DropOperation _dropOperation = DropOperation::Above;
    TableDropIndicator* _dropIndicator;
    std::unique_ptr<QTimer> _autoscrollTimer;

    QPointer<TableCellView> _hovered;
};

} // namespace platform::ui
