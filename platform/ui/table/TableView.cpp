/*
 * Lays out rows from running sums of their heights and keeps views for the rows in or near the
 * visible rectangle. New data, changed heights and scrolling end in tile(), which measures
 * estimated rows, recycles the views that left and makes those that came. _busy marks a layout
 * under way, so a tile() reached from within it returns at once. Mouse and keys propose selections
 * that pass the delegate before they are stored. During a drag the table picks the gap for the
 * drop, shows the indicator and scrolls near an edge.
 */
#include "platform/ui/table/TableView.h"

#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/scroll/ClipView.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/table/TableCellView.h"
#include "platform/ui/table/TableColumn.h"
#include "platform/ui/table/TableDropIndicator.h"
#include "platform/ui/table/TableViewDataSource.h"
#include "platform/ui/table/TableViewDelegate.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform::ui {

namespace {

// The drop indicator and the leaving rows stand in front of and behind the rows.
constexpr double kDropIndicatorZPosition = 2;
constexpr double kLeavingRowZPosition = -1;
// Within this distance of the visible rectangle's top or bottom a drag scrolls, by the step, every interval.
constexpr double kAutoscrollMargin = 24;
constexpr double kAutoscrollStep = 12;
constexpr int kAutoscrollIntervalMilliseconds = 40;

bool sameRect(const QRectF& left, const QRectF& right)
{
    return left == right && left.size() == right.size();
}

} // namespace

const QString TableView::defaultRowViewIdentifier = QStringLiteral("TableView.defaultRowView");

TableView::TableView(QWidget* parent)
    : QWidget(parent)
    , View(this)
    , _dropIndicator(new TableDropIndicator)
    , _autoscrollTimer(std::make_unique<QTimer>())
{
    setFocusPolicy(Qt::StrongFocus);
    View::addSubview(*_dropIndicator);
    _dropIndicator->setZPosition(kDropIndicatorZPosition);
    _dropIndicator->setHidden(true);
    _autoscrollTimer->setInterval(kAutoscrollIntervalMilliseconds);
    // The timer repeats: once started it runs autoscroll() every interval until autoscroll(),
    // draggingUpdated() or draggingExited() stops it.
    QObject::connect(_autoscrollTimer.get(), &QTimer::timeout, this, [this] { autoscroll(); });
}

TableView::~TableView()
{
    // The back pointers are cleared before the members go, so a width set on a column from here on
    // no longer calls into the table.
    for (auto& column : _columns) {
        column->_tableView = nullptr;
    }
}

void TableView::addTableColumn(std::unique_ptr<TableColumn> column)
{
    column->_tableView = this;
    _columns.push_back(std::move(column));
    // Rows in sight keep the cells they were made with and are only placed again. A cell for the
    // new column comes when the row is made anew, as reloadData() does.
    columnDidResize();
}

TableColumn* TableView::tableColumnWithIdentifier(const QString& identifier) const
{
    for (const auto& column : _columns) {
        // Of columns with the same identifier, the one added first is found.
        if (column->identifier() == identifier) {
            return column.get();
        }
    }
    return nullptr;
}

void TableView::setRowHeight(double height)
{
    // Rows already measured keep their heights until reloadData() or a note of changed heights
    // asks again, and askHeight() reads this value only when there is no delegate.
    _rowHeight = std::max(0.0, height);
}

void TableView::setSelectionHighlightStyle(SelectionHighlightStyle style)
{
    _highlightStyle = style;
    // Rows out of sight have no view to tell; makeEntry() passes them the stored style later.
    for (auto& [row, entry] : _visible) {
        if (entry.rowView) {
            entry.rowView->setSelectionHighlightStyle(style);
        }
    }
}

// Layout

void TableView::reloadData()
{
    // updateFrame() below can resize and scroll the table, which may lead back to tile(). The flag
    // holds that off until heights, offsets and selection fit the new rows.
    _busy = true;
    // The pools hand out the view given back last: given back from the last
    // row up, the views go to the rows they stood in while those stay in
    // sight, with their cells, and so change as little as the rows do.
    for (auto entry = _visible.rbegin(); entry != _visible.rend(); ++entry) {
        recycle(entry->second);
    }
    _visible.clear();
    // No data source, or a negative count, gives an empty table.
    const int count = _dataSource ? std::max(0, _dataSource->numberOfRowsInTableView(*this)) : 0;
    _heights.assign(static_cast<std::size_t>(count), 0);
    _estimated.assign(static_cast<std::size_t>(count), 0);
    for (int row = 0; row < count; ++row) {
        const auto index = static_cast<std::size_t>(row);
        const std::optional<double> estimate = askEstimate(row);
        _estimated[index] = estimate.has_value();
        // An estimate stands in as the row's height, flagged in _estimated, until measure()
        // replaces it. A row without one is measured right here, in sight or not.
        _heights[index] = estimate ? *estimate : askHeight(row);
    }
    rebuildOffsets();
    const std::size_t before = _selected.size();
    // The selection is kept by index, not by record: with rows 2, 5 and 9 selected and 6 rows
    // left, 9 goes while 2 and 5 stay.
    _selected.erase(_selected.lower_bound(count), _selected.end());
    if (_anchorRow >= count) {
        _anchorRow = -1;
    }
    if (_cursorRow >= count) {
        _cursorRow = -1;
    }
    updateFrame();
    _busy = false;
    tile();
    // The trim above can only shrink the set, so comparing sizes is enough. The delegate hears of
    // it last, when the rows are laid out and can be queried.
    if (_selected.size() != before && _delegate) {
        _delegate->tableViewSelectionDidChange(*this);
    }
}

void TableView::noteHeightOfRowsWithIndexesChanged(const IndexSet& rows)
{
    const auto first = rows.lower_bound(0);
    // The set ascends, so if the first index from 0 on is past the end, no index in it names a
    // row.
    if (first == rows.end() || *first >= numberOfRows()) {
        return;
    }
    // Rows near sight are measured now; the others may wait on an estimate until they come near.
    const auto [firstInSight, lastInSight] = rowsInRect(sightArea());
    for (auto row = first; row != rows.end() && *row < numberOfRows(); ++row) {
        const auto index = static_cast<std::size_t>(*row);
        const bool inSight = *row >= firstInSight && *row <= lastInSight;
        const std::optional<double> estimate = inSight ? std::nullopt : askEstimate(*row);
        _estimated[index] = estimate.has_value();
        _heights[index] = estimate ? *estimate : askHeight(*row);
    }
    _busy = true;
    // Offsets up to the first noted row still hold, so the sum restarts there: for rows 4 and 7,
    // _offsets[0] to _offsets[4] stay as they were.
    rebuildOffsets(*first);
    updateFrame();
    _busy = false;
    tile();
}

double TableView::askHeight(int row)
{
    // A negative height counts as 0, because the binary searches over _offsets need values that do
    // not fall from one row to the next.
    return std::max(0.0, _delegate ? _delegate->heightOfRow(*this, row) : _rowHeight);
}

std::optional<double> TableView::askEstimate(int row)
{
    const std::optional<double> estimate = _delegate ? _delegate->estimatedHeightOfRow(*this, row) : std::nullopt;
    // Clamped like a measured height, since an estimate goes into the same sums. No estimate means
    // that the caller measures.
    return estimate ? std::optional<double>(std::max(0.0, *estimate)) : std::nullopt;
}

QRectF TableView::sightArea() const
{
    // The margin above and below lets rows be measured and given views shortly before they scroll
    // into sight.
    return visibleRect().adjusted(0, -overscan, 0, overscan);
}

// Replaces the estimates in a range of rows by measured heights and scrolls so that the first row
// in sight stays where it was. The result tells whether a height changed, not whether anything was
// measured, because only a changed height can bring other rows near sight.
bool TableView::measure(int first, int last)
{
    first = std::max(0, first);
    last = std::min(last, numberOfRows() - 1);
    // The first row in sight and how far the visible rectangle's top stands below its own.
    const QRectF visible = visibleRect();
    const int anchor = rowsInRect(visible).first;
    // With no row in sight the anchor is 0, whose offset rebuildOffsets() writes even for an empty
    // table.
    const double anchorOffset = visible.top() - _offsets[static_cast<std::size_t>(anchor)];
    int changedFrom = -1;
    for (int row = first; row <= last; ++row) {
        const auto index = static_cast<std::size_t>(row);
        if (!_estimated[index]) {
            continue;
        }
        // Cleared whatever height comes back, so the row is not measured again until a reload or a
        // note puts a new estimate in its place.
        _estimated[index] = 0;
        const double height = askHeight(row);
        if (height != _heights[index]) {
            _heights[index] = height;
            // Rows are visited in ascending order, so the first change is the lowest row from
            // which the offsets must be summed again.
            changedFrom = changedFrom < 0 ? row : changedFrom;
        }
    }
    if (changedFrom < 0) {
        return false;
    }
    // This runs inside tileRows(), with the flag already up, as well as from rowViewAtRow() and
    // scrollRowToVisible(). Putting back the old value keeps an outer layout protected.
    const bool wasBusy = std::exchange(_busy, true);
    rebuildOffsets(changedFrom);
    updateFrame();
    // Say the visible top is 105 and the anchor row starts at 100, so anchorOffset is 5. If rows
    // above it turn out 30 higher, the row now starts at 130 and the shift is 130 + 5 - 105 = 30.
    // Scrolling by that keeps the same content at the top.
    const double shift = _offsets[static_cast<std::size_t>(anchor)] + anchorOffset - visible.top();
    ScrollView* scrollView = ScrollView::enclosingScrollView(this);
    if (shift != 0 && scrollView && _visibleRect) {
        ClipView* clip = scrollView->contentView();
        clip->scrollToPoint(clip->boundsOrigin() + QPointF(0, shift));
    }
    _busy = wasBusy;
    return true;
}

void TableView::measureRowsInSight()
{
    // Each pass that changes a height measured a row for good, so the passes end.
    for (;;) {
        // The range is taken anew on each pass: rows lower than their estimates let further rows
        // into the area, and those may still be unmeasured.
        const auto [first, last] = rowsInRect(sightArea());
        if (!measure(first, last)) {
            return;
        }
    }
}

// _offsets holds one value more than there are rows: a row reaches from its own entry to the next,
// and the last entry is the table's height. Heights 20, 30 and 10 give 0, 20, 50 and 60. Starting
// at a later row needs the entries up to and including that row to be right already.
void TableView::rebuildOffsets(int fromRow)
{
    const std::size_t count = _heights.size();
    _offsets.resize(count + 1);
    _offsets[0] = 0;
    for (std::size_t row = static_cast<std::size_t>(std::max(0, fromRow)); row < count; ++row) {
        _offsets[row + 1] = _offsets[row] + _heights[row];
    }
}

double TableView::tableWidth() const
{
    // A width told through contentWidthDidChange() goes before the frame's own, since
    // updateFrame() derives the frame from it.
    return _contentWidth ? *_contentWidth : frame().width();
}

void TableView::updateFrame()
{
    const QRectF target(frame().topLeft(), QSizeF(tableWidth(), _offsets.back()));
    // An unchanged frame is left alone, which spares a resize and a scroll on each layout that
    // alters nothing.
    if (sameRect(target, frame())) {
        return;
    }
    setFrame(target);
    // A shorter table keeps the scroll position in range, also before its window shows.
    if (ScrollView* scrollView = ScrollView::enclosingScrollView(this)) {
        ClipView* clip = scrollView->contentView();
        clip->scrollToPoint(clip->boundsOrigin());
    }
}

QRectF TableView::visibleRect() const
{
    if (_visibleRect) {
        return *_visibleRect;
    }
    // Before its scroll view first reports, what the scroll view shows, not every row.
    const ScrollView* scrollView = ScrollView::enclosingScrollView(this);
    return scrollView ? scrollView->documentVisibleRect() : bounds();
}

// Gives the first and last row the rectangle touches, both inclusive. For none it gives {0, -1},
// so a loop from first to last runs zero times and tileRows() recycles every view.
std::pair<int, int> TableView::rowsInRect(const QRectF& rect) const
{
    const int count = numberOfRows();
    if (count == 0 || rect.bottom() < 0 || rect.top() >= _offsets.back()) {
        return {0, -1};
    }
    const auto rowAt = [this, count](double y) {
        // The search finds the first offset greater than y, and the row is the one before it. With
        // offsets 0, 20, 50 and 60, a y of 20 finds index 2 and so row 1. The clamp serves a y
        // above the first row or at or below the table's end.
        const auto above = std::upper_bound(_offsets.begin(), _offsets.end(), y);
        return std::clamp(static_cast<int>(above - _offsets.begin()) - 1, 0, count - 1);
    };
    return {rowAt(rect.top()), rowAt(rect.bottom())};
}

void TableView::tile()
{
    if (_busy) {
        return;
    }
    // Outside of row updates a new row starts at its final place, so it appears there without
    // travelling.
    tileRows([this](int row) { return rectOfRow(row); });
    updateHover();
}

void TableView::tileRows(const std::function<QRectF(int row)>& startFrame)
{
    _busy = true;
    // Measuring comes before the range is read, because it can change offsets and scroll position
    // and with them which rows are near sight.
    measureRowsInSight();
    const auto [first, last] = rowsInRect(sightArea());
    // Views that left go to the pools before new entries are made, so makeView() can hand them
    // straight to the rows coming in.
    for (auto it = _visible.begin(); it != _visible.end();) {
        if (it->first < first || it->first > last) {
            recycle(it->second);
            it = _visible.erase(it);
        } else {
            ++it;
        }
    }
    std::map<int, QRectF> startFrames;
    for (int row = first; row <= last; ++row) {
        if (!_visible.count(row)) {
            _visible.emplace(row, makeEntry(row));
            startFrames.emplace(row, startFrame(row));
        }
    }
    placeVisibleRows(startFrames);
    _busy = false;
}

void TableView::placeVisibleRows(const std::map<int, QRectF>& startFrames)
{
    // New rows start where they stand (or stood before an update) without
    // animating, and move with the rest from there.
    if (AnimationContext::animatesChanges() && !startFrames.empty()) {
        AnimationContext::runAnimationGroup([&](AnimationContext& context) {
            context.setDuration(0);
            for (const auto& [row, start] : startFrames) {
                RowEntry& entry = _visible.at(row);
                entry.rowView->setFrame(start);
                // Recording the start lets placeEntry() below compare with it: a row whose target
                // differs moves from here, and one that is already in place is left alone.
                entry.placedFrame = start;
                for (std::size_t column = 0; column < entry.cells.size(); ++column) {
                    if (entry.cells[column]) {
                        entry.cells[column]->setProposedFrame(cellFrame(column, start.height()));
                    }
                }
            }
        });
    }
    for (auto& [row, entry] : _visible) {
        placeEntry(row, entry);
    }
}

TableView::RowEntry TableView::makeEntry(int row)
{
    RowEntry entry;
    // The delegate may return null, and the row then gets a default view, so an entry made here
    // has a row view in any case.
    TableRowView* rowView = _delegate ? _delegate->rowViewForRow(*this, row) : nullptr;
    if (!rowView) {
        rowView = makeDefaultRowView();
    }
    // A pooled view is still the table's child, as enqueue() only hides it; a new one is added
    // here.
    if (rowView->parentWidget() != this) {
        View::addSubview(*rowView);
    }
    // A pooled view still carries the style and selection of its last row, so both are set again
    // for this one.
    rowView->setSelectionHighlightStyle(_highlightStyle);
    rowView->setSelected(isRowSelected(row));
    entry.rowView = rowView;
    // While the delegate fills this row, makeView() reads the pointer to prefer pooled cells that
    // already stand in the same row view.
    _preparingRowView = rowView;
    // Without columns the delegate is still asked once per row, with a null column, and
    // cellFrame() gives that cell the table's whole width.
    const std::size_t columns = std::max<std::size_t>(1, _columns.size());
    for (std::size_t column = 0; column < columns; ++column) {
        TableColumn* tableColumn = _columns.empty() ? nullptr : _columns[column].get();
        TableCellView* cell = _delegate ? _delegate->viewForTableColumn(*this, tableColumn, row) : nullptr;
        if (cell && cell->parentWidget() != rowView) {
            rowView->addSubview(*cell);
        }
        if (cell) {
            cell->setHidden(false);
        }
        // A missing cell is stored as null, so that the position in the list stays the column's
        // index.
        entry.cells.emplace_back(cell);
    }
    _preparingRowView = nullptr;
    // enqueue() hid a pooled view; it shows again only once its cells are in place within it.
    rowView->setHidden(false);
    return entry;
}

void TableView::placeEntry(int row, RowEntry& entry)
{
    if (!entry.rowView) {
        return;
    }
    const QRectF target = rectOfRow(row);
    // Both are compared: placedFrame is the place the table last gave, frame() the one the view
    // has now. A difference in either places the row and its cells again.
    if (sameRect(target, entry.placedFrame) && sameRect(target, entry.rowView->frame())) {
        return;
    }
    entry.placedFrame = target;
    entry.rowView->setFrame(target);
    for (std::size_t column = 0; column < entry.cells.size(); ++column) {
        if (entry.cells[column]) {
            entry.cells[column]->setProposedFrame(cellFrame(column, target.height()));
        }
    }
}

QRectF TableView::cellFrame(std::size_t column, double rowHeight) const
{
    double left = 0;
    for (std::size_t before = 0; before < column && before < _columns.size(); ++before) {
        left += _columns[before]->width();
    }
    // A column without a width, or the single cell of a table without columns, takes what is left.
    // With widths 80 and 0 in a table 300 wide, the second cell starts at 80 and is 220 wide.
    const double width =
        column < _columns.size() && _columns[column]->width() > 0 ? _columns[column]->width() : tableWidth() - left;
    return {left, 0, std::max(0.0, width), rowHeight};
}

void TableView::columnDidResize()
{
    for (auto& [row, entry] : _visible) {
        // The emptied placedFrame makes placeEntry() see a difference, so cells are placed again
        // even where the row's own frame stays the same.
        entry.placedFrame = QRectF();
    }
    placeVisibleRows();
}

void TableView::recycle(RowEntry& entry)
{
    for (const QPointer<TableCellView>& cell : entry.cells) {
        // The cell under the pointer is told of the leave before it is hidden and pooled, while it
        // still shows the row the pointer was on.
        if (cell && cell == _hovered) {
            sendLeave();
        }
        enqueue(cell);
    }
    enqueue(entry.rowView);
}

void TableView::enqueue(TableReusableView* view)
{
    if (!view) {
        return;
    }
    view->setHidden(true);
    if (view->identifier().isEmpty()) {
        // Deletion waits for the event loop, as this can run while one of the view's own event
        // handlers is still on the stack.
        view->deleteLater();
        return;
    }
    auto& pool = _pools[view->identifier()];
    // A view pooled twice could be handed to two rows at once.
    if (std::find(pool.begin(), pool.end(), view) == pool.end()) {
        pool.emplace_back(view);
    }
}

// Gives a pooled view for the identifier or has the registered factory make one; null when there
// is neither. A pooled view comes hidden and with its old content, apart from what
// prepareForReuse() resets.
TableReusableView* TableView::makeView(const QString& identifier)
{
    auto& pool = _pools[identifier];
    // Views can be deleted while they wait here, for instance cells inside a row view that is not
    // reused and takes its children with it. Their pointers have become null.
    std::erase_if(pool, [](const QPointer<TableReusableView>& view) { return !view; });
    if (!pool.empty()) {
        // The cell that stood in the row view being filled stays in it: no move between row views.
        auto found = std::find_if(pool.begin(), pool.end(), [this](const QPointer<TableReusableView>& view) {
            return _preparingRowView && view->parentWidget() == _preparingRowView;
        });
        if (found == pool.end()) {
            // Otherwise the view given back last is taken, the order that reloadData() counts on
            // when it recycles from the last row up.
            found = std::prev(pool.end());
        }
        TableReusableView* view = *found;
        pool.erase(found);
        view->prepareForReuse();
        return view;
    }
    const auto factory = _factories.find(identifier);
    if (factory == _factories.end()) {
        return nullptr;
    }
    TableReusableView* view = factory->second();
    if (view) {
        // This is what leads the view back to the same pool in enqueue(); with an empty identifier
        // it would be deleted instead.
        view->setIdentifier(identifier);
    }
    return view;
}

void TableView::registerViewFactory(const QString& identifier, std::function<TableReusableView*()> factory)
{
    // A later registration replaces the earlier one, but views already pooled under the identifier
    // are still handed out first.
    _factories[identifier] = std::move(factory);
}

TableRowView* TableView::makeDefaultRowView()
{
    // makeView() also asks the factories, so one registered under this identifier can supply the
    // row views used by default.
    if (auto* view = qobject_cast<TableRowView*>(makeView(defaultRowViewIdentifier))) {
        return view;
    }
    auto* view = new TableRowView;
    view->setIdentifier(defaultRowViewIdentifier);
    return view;
}

TableCellView* TableView::viewAtColumn(int column, int row, bool makeIfNecessary)
{
    TableRowView* rowView = rowViewAtRow(row, makeIfNecessary);
    if (!rowView || column < 0) {
        return nullptr;
    }
    // rowViewAtRow() has just returned a view for this row, so its entry exists and at() finds it.
    const RowEntry& entry = _visible.at(row);
    return static_cast<std::size_t>(column) < entry.cells.size() ? entry.cells[static_cast<std::size_t>(column)].data()
                                                                 : nullptr;
}

TableRowView* TableView::rowViewAtRow(int row, bool makeIfNecessary)
{
    if (row < 0 || row >= numberOfRows()) {
        return nullptr;
    }
    auto found = _visible.find(row);
    if (found == _visible.end()) {
        if (!makeIfNecessary) {
            return nullptr;
        }
        // The real height is needed before the view is placed. The entry may lie far out of sight;
        // it then stays until the next tileRows() recycles it, so the returned view is not one to
        // hold on to.
        measure(row, row);
        found = _visible.emplace(row, makeEntry(row)).first;
        placeEntry(row, found->second);
    }
    return found->second.rowView;
}

QRectF TableView::rectOfRow(int row) const
{
    if (row < 0 || row >= numberOfRows()) {
        return {};
    }
    const auto index = static_cast<std::size_t>(row);
    return {0, _offsets[index], tableWidth(), _heights[index]};
}

int TableView::rowAtPoint(const QPointF& point) const
{
    if (point.x() < 0 || point.x() >= tableWidth() || point.y() < 0 || point.y() >= _offsets.back()) {
        return -1;
    }
    // A point on the border of two rows belongs to the lower one: with offsets 0, 20 and 50, a y
    // of 20 gives row 1.
    const auto above = std::upper_bound(_offsets.begin(), _offsets.end(), point.y());
    const int row = static_cast<int>(above - _offsets.begin()) - 1;
    return row < numberOfRows() ? row : -1;
}

void TableView::scrollRowToVisible(int row)
{
    ScrollView* scrollView = ScrollView::enclosingScrollView(this);
    if (scrollView && row >= 0 && row < numberOfRows()) {
        // Measured first, so that the scroll brings the row's real height into view and not an
        // estimated one.
        measure(row, row);
        scrollView->scrollRectToVisible(rectOfRow(row));
        // The rows measured as they came into sight may have moved it again.
        scrollView->scrollRectToVisible(rectOfRow(row));
    }
}

void TableView::visibleRectDidChange(const QRectF& visibleRect)
{
    // Stored even while _busy holds tile() off, so a layout under way reads the new rectangle in
    // its next step.
    _visibleRect = visibleRect;
    tile();
}

void TableView::contentWidthDidChange(double width)
{
    if (_contentWidth && *_contentWidth == width) {
        return;
    }
    _contentWidth = width;
    // updateFrame() resizes the table, and the flag keeps that from tiling before the cells are
    // placed for the new width. Heights are not asked again here; rows whose height depends on the
    // width have to be noted.
    _busy = true;
    updateFrame();
    _busy = false;
    columnDidResize();
}

void TableView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Until a visible rectangle is reported, the table's own size may decide which rows are in
    // sight. Afterwards the reports drive the tiling.
    if (!_visibleRect) {
        tile();
    }
}

// Selection

int TableView::selectedRow() const
{
    // Of several selected rows this is the one with the highest index.
    return _selected.empty() ? -1 : *_selected.rbegin();
}

// Turns a selection wished for by mouse or keys into the one the delegate allows, without storing
// it. Indexes outside the table go before the delegate sees any.
IndexSet TableView::filterProposal(IndexSet proposed)
{
    std::erase_if(proposed, [this](int row) { return row < 0 || row >= numberOfRows(); });
    if (!_delegate) {
        return proposed;
    }
    std::erase_if(proposed, [this](int row) { return !_delegate->shouldSelectRow(*this, row); });
    IndexSet result = _delegate->selectionIndexesForProposedSelection(*this, proposed);
    // The delegate may answer with other rows than those proposed, so the bounds are checked
    // again. Its answer is otherwise final: rows it adds are not put to shouldSelectRow().
    std::erase_if(result, [this](int row) { return row < 0 || row >= numberOfRows(); });
    if (!_allowsMultipleSelection && result.size() > 1) {
        result = {*result.rbegin()};
    }
    return result;
}

bool TableView::proposeSelection(const IndexSet& proposed, bool changing)
{
    setSelection(filterProposal(proposed), changing);
    return true;
}

void TableView::setSelection(IndexSet rows, bool changing)
{
    // An unchanged selection stops here, so the delegate hears nothing of, say, mouse moves within
    // one row.
    if (rows == _selected) {
        return;
    }
    _selected = std::move(rows);
    // The row views are brought up to date before the delegate is told, so it finds the table
    // consistent.
    updateRowSelection();
    if (_delegate) {
        changing ? _delegate->tableViewSelectionIsChanging(*this) : _delegate->tableViewSelectionDidChange(*this);
    }
}

void TableView::updateRowSelection()
{
    for (auto& [row, entry] : _visible) {
        if (entry.rowView) {
            entry.rowView->setSelected(isRowSelected(row));
        }
    }
}

void TableView::selectRowIndexes(const IndexSet& rows, bool byExtendingSelection)
{
    // Selecting from code checks the bounds here but does not ask the delegate, unlike
    // proposeSelection().
    IndexSet selection = byExtendingSelection ? _selected : IndexSet();
    for (int row : rows) {
        if (row >= 0 && row < numberOfRows()) {
            selection.insert(row);
        }
    }
    if (!rows.empty()) {
        // The highest row given becomes the fixed end for Shift and the row from which the arrow
        // keys go on.
        _anchorRow = _cursorRow = *rows.rbegin();
    }
    setSelection(std::move(selection), false);
}

void TableView::deselectRow(int row)
{
    IndexSet selection = _selected;
    // Erasing a row that is not selected changes nothing, and setSelection() then tells no one.
    selection.erase(row);
    setSelection(std::move(selection), false);
}

void TableView::deselectAll()
{
    setSelection({}, false);
}

IndexSet TableView::rangeOfRows(int from, int to) const
{
    IndexSet rows;
    // The ends may come in either order and both are included: 5 and 2 give rows 2 to 5. Parts
    // outside the table are cut off, so an empty table gives an empty set.
    for (int row = std::max(0, std::min(from, to)); row <= std::max(from, to) && row < numberOfRows(); ++row) {
        rows.insert(row);
    }
    return rows;
}

// Walks from start in steps of 1 or -1 until the delegate accepts a row, so the keys pass over
// rows that cannot be selected. If none is accepted, the selection stays as it was.
void TableView::moveSelection(int step, int start, bool extend)
{
    if (_delegate && !_delegate->selectionShouldChangeInTableView(*this)) {
        return;
    }
    extend = extend && _allowsMultipleSelection;
    for (int row = start; row >= 0 && row < numberOfRows(); row += step) {
        // When extending, the range always runs from the anchor: with anchor 3 and cursor 5, Shift
        // and Down give 3 to 6, while Shift and Up give 3 to 4, so the range also shrinks.
        const int anchor = extend && _anchorRow >= 0 ? _anchorRow : row;
        const IndexSet accepted = filterProposal(extend ? rangeOfRows(anchor, row) : IndexSet{row});
        // The row itself must be accepted, not just some part of the range, or the cursor would
        // land on an unselected row.
        if (accepted.count(row)) {
            if (!extend) {
                _anchorRow = row;
            }
            _cursorRow = row;
            setSelection(accepted, false);
            scrollRowToVisible(row);
            return;
        }
    }
}

// Updates

void TableView::beginUpdates()
{
    // Calls nest, and the outermost one takes the snapshot, so the changes made in between move
    // together from the layout before the first of them.
    if (_updateDepth++ == 0) {
        beginRowChanges();
    }
}

void TableView::endUpdates()
{
    // An end without a begin is ignored and cannot push the depth below zero.
    if (_updateDepth == 0) {
        return;
    }
    if (--_updateDepth == 0) {
        finishRowChanges();
    }
}

void TableView::beginRowChanges()
{
    // Copied because finishRowChanges() sums _offsets anew, while the rows still have to start
    // from their old places.
    _offsetsBefore = _offsets;
    _originBefore.resize(_heights.size());
    for (std::size_t row = 0; row < _originBefore.size(); ++row) {
        // Each entry holds the index its row had before the updates. Removals and moves edit the
        // list alongside _heights, so it keeps leading from a new index to the old one.
        _originBefore[row] = static_cast<int>(row);
    }
    _updatesAnimate = false;
}

void TableView::removeRowsAtIndexes(const IndexSet& rows, RowAnimation animation)
{
    beginUpdates();
    const IndexSet selectedBefore = _selected;
    // From the highest index down, so a removal does not shift the ones still to come: for rows 2
    // and 5, 5 goes first and 2 still names the same row.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        const int index = *row;
        if (index < 0 || index >= numberOfRows()) {
            continue;
        }
        _heights.erase(_heights.begin() + index);
        _estimated.erase(_estimated.begin() + index);
        _originBefore.erase(_originBefore.begin() + index);
        if (const auto found = _visible.find(index); found != _visible.end()) {
            if (animation == RowAnimation::SlideUp) {
                // The entry keeps its views, so the row can be seen sliding out;
                // finishRowChanges() recycles them when the animation ends.
                _leaving.push_back(std::move(found->second));
                _updatesAnimate = true;
            } else {
                recycle(found->second);
            }
            _visible.erase(found);
        }
        // Keys of a map cannot be changed in place, so the entries move into a new one, with those
        // after the removed row one index lower.
        std::map<int, RowEntry> shifted;
        for (auto& [visibleRow, entry] : _visible) {
            shifted.emplace(visibleRow > index ? visibleRow - 1 : visibleRow, std::move(entry));
        }
        _visible = std::move(shifted);
        IndexSet selection;
        for (int selected : _selected) {
            if (selected != index) {
                // The selection follows the rows: with 1, 4 and 6 selected, removing 4 leaves 1
                // and 5.
                selection.insert(selected > index ? selected - 1 : selected);
            }
        }
        _selected = std::move(selection);
        for (int* marker : {&_anchorRow, &_cursorRow, &_clickedRow}) {
            *marker = *marker == index ? -1 : (*marker > index ? *marker - 1 : *marker);
        }
    }
    endUpdates();
    // Shifted indexes count as a change too, so the delegate is also told when the selected rows
    // are the same but stand at other indexes.
    if (_selected != selectedBefore && _delegate) {
        _delegate->tableViewSelectionDidChange(*this);
    }
}

void TableView::moveRowAtIndex(int from, int to)
{
    const int count = numberOfRows();
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) {
        return;
    }
    beginUpdates();
    // Gives the new index of any row after the move. From 1 to 3, row 1 becomes 3, 2 becomes 1, 3
    // becomes 2, and the others stay.
    const auto moveIndex = [from, to](int row) {
        if (row == from) {
            return to;
        }
        if (from < to && row > from && row <= to) {
            return row - 1;
        }
        if (to < from && row >= to && row < from) {
            return row + 1;
        }
        return row;
    };
    const double height = _heights[static_cast<std::size_t>(from)];
    _heights.erase(_heights.begin() + from);
    // Taking the row out before putting it in makes its target its final index, in agreement with
    // moveIndex. The estimate flag and the origin go the same way, or they would describe another
    // row.
    _heights.insert(_heights.begin() + to, height);
    const char estimated = _estimated[static_cast<std::size_t>(from)];
    _estimated.erase(_estimated.begin() + from);
    _estimated.insert(_estimated.begin() + to, estimated);
    const int origin = _originBefore[static_cast<std::size_t>(from)];
    _originBefore.erase(_originBefore.begin() + from);
    _originBefore.insert(_originBefore.begin() + to, origin);
    std::map<int, RowEntry> moved;
    for (auto& [row, entry] : _visible) {
        moved.emplace(moveIndex(row), std::move(entry));
    }
    _visible = std::move(moved);
    IndexSet selection;
    for (int row : _selected) {
        selection.insert(moveIndex(row));
    }
    _selected = std::move(selection);
    for (int* marker : {&_anchorRow, &_cursorRow, &_clickedRow}) {
        if (*marker >= 0) {
            *marker = moveIndex(*marker);
        }
    }
    _updatesAnimate = true;
    endUpdates();
}

void TableView::finishRowChanges()
{
    rebuildOffsets();
    // Shared with the finish callback, which can run after this method has returned.
    const auto leaving = std::make_shared<std::vector<RowEntry>>(std::move(_leaving));
    _leaving.clear();
    // Moved into locals before any delegate call below, so updates begun from such a call do not
    // disturb the snapshot in use here.
    const std::vector<double> before = std::move(_offsetsBefore);
    const std::vector<int> origins = std::move(_originBefore);
    _offsetsBefore.clear();
    _originBefore.clear();

    const auto changes = [&] {
        // Keeps the resize in updateFrame() from tiling with ordinary start frames; tileRows()
        // lowers the flag again at its end.
        _busy = true;
        updateFrame();
        for (RowEntry& entry : *leaving) {
            if (entry.rowView) {
                // Up by its own height, under the row above, while the rows below close the gap.
                entry.rowView->setZPosition(kLeavingRowZPosition);
                entry.rowView->setFrame(entry.placedFrame.translated(0, -entry.placedFrame.height()));
                entry.rowView->setAlpha(0);
            }
        }
        // Rows coming into sight start where they stood before the updates.
        tileRows([&](int row) {
            // If row 2 was removed, the row now at 9 has origin 10 and starts at the old offset of
            // 10. Its size is already the present one, so just its place animates.
            const int origin = origins[static_cast<std::size_t>(row)];
            return QRectF(QPointF(0, before[static_cast<std::size_t>(origin)]), rectOfRow(row).size());
        });
    };
    // The table may be deleted before the animation ends, and finish must then not recycle into
    // it.
    const QPointer<TableView> self(this);
    const auto finish = [self, leaving] {
        for (RowEntry& entry : *leaving) {
            if (entry.rowView) {
                // Put back before the views reach the pools, or the next row to use them would
                // come out transparent and behind the others.
                entry.rowView->setZPosition(0);
                entry.rowView->setAlpha(1);
            }
            if (self) {
                self->recycle(entry);
            }
        }
    };
    if (_updatesAnimate) {
        const AnimationContext* current = AnimationContext::current();
        // Within an animation group of the caller the rows take its duration, so they move in step
        // with the rest of it.
        const double duration = current ? current->duration() : rowAnimationDuration;
        AnimationContext::runAnimationGroup(
            [&](AnimationContext& context) {
                context.setDuration(duration);
                changes();
            },
            finish);
    } else {
        changes();
        finish();
    }
    // tileRows() does not look at the pointer as tile() does, so the cell now under it is found
    // here.
    updateHover();
}

// Mouse and keys

void TableView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const QPointF point = event->position();
    const int row = rowAtPoint(point);
    // Set before any callback, so that delegate and action can ask which row was clicked; -1
    // stands for a click outside the rows.
    _clickedRow = row;
    Press press;
    press.point = point;
    press.row = row;
    press.modifiers = event->modifiers();
    press.selectionAtPress = _selected;
    // Asked once per press; the answer also holds for a selection dragged out from it.
    press.mayChangeSelection = !_delegate || _delegate->selectionShouldChangeInTableView(*this);
    const bool toggle = press.modifiers & Qt::ControlModifier;
    // Without an anchor there is no range to extend, and a Shift click then acts as a plain one.
    const bool extend = (press.modifiers & Qt::ShiftModifier) && _allowsMultipleSelection && _anchorRow >= 0;
    if (press.mayChangeSelection) {
        if (row < 0) {
            if (!toggle && !extend) {
                proposeSelection({}, false);
            }
        } else if (toggle && _allowsMultipleSelection) {
            IndexSet proposed = _selected;
            // erase() returns 0 for a row that was not selected, and the row is added instead, so
            // a click flips its state.
            if (!proposed.erase(row)) {
                proposed.insert(row);
            }
            proposeSelection(proposed, false);
            // The delegate may have refused the row, and a click may have taken it out; the anchor
            // moves only to a row that is selected now.
            if (_selected.count(row)) {
                _anchorRow = row;
            }
            _cursorRow = row;
        } else if (extend) {
            // The range replaces the selection and the anchor stays, so a further Shift click
            // spans from the same row again.
            proposeSelection(rangeOfRows(_anchorRow, row), false);
            _cursorRow = row;
        } else if (_selected.count(row)) {
            // The whole selection may be about to be dragged; a plain click decides on the release.
            press.deferredSelect = true;
        } else {
            proposeSelection({row}, false);
            if (_selected.count(row)) {
                _anchorRow = _cursorRow = row;
            }
        }
    }
    _press = press;
    event->accept();
}

void TableView::mouseMoveEvent(QMouseEvent* event)
{
    if (!_press || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF point = event->position();
    if (DraggingSession* session = draggingSession()) {
        session->update(*this, point);
        return;
    }
    Press& press = *_press;
    // Decided once per press, when the pointer first gets past the drag distance: the rows are
    // dragged, a selection is dragged out, or neither.
    if (!press.dragChecked && (point - press.point).manhattanLength() >= QApplication::startDragDistance()) {
        press.dragChecked = true;
        // With Ctrl or Shift held the move selects rows and does not drag them.
        const bool plain = !(press.modifiers & (Qt::ControlModifier | Qt::ShiftModifier));
        if (press.row >= 0 && plain && _dataSource) {
            const IndexSet rows = _selected.count(press.row) ? _selected : IndexSet{press.row};
            if (beginDraggingSession(rows, point)) {
                // The rows are being dragged, so the release must not reduce the selection to the
                // pressed row.
                press.deferredSelect = false;
                return;
            }
        }
        press.selecting = press.row >= 0 && press.mayChangeSelection && _allowsMultipleSelection;
        press.deferredSelect = press.deferredSelect && !press.selecting;
    }
    if (press.selecting) {
        const int count = numberOfRows();
        // Above the table the first row counts, below it the last, and an x of 0 lets the pointer
        // stray to either side.
        const int row = point.y() < 0 ? 0 : (point.y() >= _offsets.back() ? count - 1 : rowAtPoint({0, point.y()}));
        // Built anew from the pressed row at each move, so going back shrinks the range. With Ctrl
        // the selection from before the press is added.
        IndexSet proposed = rangeOfRows(press.row, row);
        if (press.modifiers & Qt::ControlModifier) {
            proposed.insert(press.selectionAtPress.begin(), press.selectionAtPress.end());
        }
        proposeSelection(proposed, true);
        _cursorRow = row;
        scrollRowToVisible(row);
    }
}

void TableView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!_press || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const Press press = *_press;
    // Ended before any callback runs, so whatever the delegate or the action does, it does not
    // meet a press still in progress.
    _press.reset();
    if (DraggingSession* session = draggingSession()) {
        session->drop();
        // A release that ends a drag is a drop and not a click, so no action runs.
        return;
    }
    if (press.selecting) {
        // The moves reported a selection still changing. The closing notice comes once, and only
        // if the selection differs from the one before the press.
        if (_selected != press.selectionAtPress && _delegate) {
            _delegate->tableViewSelectionDidChange(*this);
        }
    } else if (press.deferredSelect) {
        proposeSelection({press.row}, false);
        if (_selected.count(press.row)) {
            _anchorRow = _cursorRow = press.row;
        }
    }
    // The release that follows a double click does not count as another click.
    if (!press.afterDoubleClick && _action) {
        _action(*this);
    }
}

void TableView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    _clickedRow = rowAtPoint(event->position());
    // Qt sends the double click in place of the second press, so a press is recorded here for the
    // release to come. With dragChecked set, moving the pointer starts neither a drag nor a
    // selection.
    Press press;
    press.point = event->position();
    press.row = _clickedRow;
    press.selectionAtPress = _selected;
    press.dragChecked = true;
    press.afterDoubleClick = true;
    _press = press;
    if (_doubleAction) {
        _doubleAction(*this);
    }
}

void TableView::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int count = numberOfRows();
    if (event->key() == Qt::Key_Escape) {
        // Accepted only if it ended a drag; otherwise Qt offers Escape to the parent widget.
        event->setAccepted(cancelOperation());
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        if (_allowsMultipleSelection && (!_delegate || _delegate->selectionShouldChangeInTableView(*this))) {
            proposeSelection(rangeOfRows(0, count - 1), false);
        }
        return;
    }
    switch (event->key()) {
    case Qt::Key_Down: {
        // Goes on from the cursor row, or else from the last selected one. With neither, -1 makes
        // the search begin at row 0.
        const int from = _cursorRow >= 0 ? _cursorRow : (_selected.empty() ? -1 : *_selected.rbegin());
        moveSelection(1, from + 1, shift);
        return;
    }
    case Qt::Key_Up: {
        // The mirror of Down: with neither a cursor nor a selection, the row count makes the
        // search begin at the last row.
        const int from = _cursorRow >= 0 ? _cursorRow : (_selected.empty() ? count : *_selected.begin());
        moveSelection(-1, from - 1, shift);
        return;
    }
    case Qt::Key_Home:
        // The search runs inward from the edge, so Home finds the first row the delegate accepts
        // and End the last.
        moveSelection(1, 0, shift);
        return;
    case Qt::Key_End:
        moveSelection(-1, count - 1, shift);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// Drag and drop

void TableView::registerForDraggedTypes(const QStringList& types)
{
    for (const QString& type : types) {
        if (!_draggedTypes.contains(type)) {
            _draggedTypes.append(type);
        }
    }
}

// Starts a drag of the given rows that lie in the table. Gives null when there are none, without a
// data source, or when the data source refuses. The table owns the session, so the pointer holds
// until another one replaces it.
DraggingSession* TableView::beginDraggingSession(const IndexSet& rows, const QPointF& location)
{
    IndexSet dragged;
    for (int row : rows) {
        if (row >= 0 && row < numberOfRows()) {
            dragged.insert(row);
        }
    }
    if (!_dataSource || dragged.empty()) {
        return nullptr;
    }
    if (_session && _session->isActive()) {
        _session->cancel();
    }
    std::unique_ptr<DraggingSession> session(new DraggingSession(*this, dragged));
    // The data source fills the pasteboard before the session becomes the current one; a refusal
    // simply lets the new session go.
    if (!_dataSource->writeRowsWithIndexes(*this, dragged, session->draggingPasteboard())) {
        return nullptr;
    }
    _session = std::move(session);
    _session->update(*this, location);
    return _session.get();
}

DraggingSession* TableView::draggingSession() const
{
    return _session && _session->isActive() ? _session.get() : nullptr;
}

void TableView::setDropRow(int row, DropOperation dropOperation)
{
    // A data source can call this from validateDrop() to redirect the drop: draggingUpdated()
    // stores its own proposal before asking, and what stands here afterwards is shown and used.
    _dropRow = row;
    _dropOperation = dropOperation;
}

QWidget* TableView::dropIndicator() const
{
    return _dropIndicator;
}

DragOperation TableView::draggingUpdated(DraggingSession& session)
{
    const QStringList types = session.draggingPasteboard().types();
    const bool accepts = _dataSource && std::any_of(types.begin(), types.end(), [this](const QString& type) {
                             return _draggedTypes.contains(type);
                         });
    const QPointF location = session.draggingLocation();
    DragOperation operation = DragOperation::None;
    if (accepts) {
        // The gap nearest the pointer: above the row under it, or below it in its lower half.
        const int count = numberOfRows();
        // The start value serves a pointer below the last row and an empty table: the gap after
        // all rows.
        int row = count;
        if (location.y() < 0) {
            row = 0;
        } else if (location.y() < _offsets.back()) {
            row = rowAtPoint({0, location.y()});
            const QRectF rect = rectOfRow(row);
            // A row from 20 to 50 has its middle at 35: a y of 30 keeps the gap above it, a y of
            // 40 takes the one below.
            if (location.y() > rect.center().y()) {
                ++row;
            }
        }
        _dropRow = row;
        _dropOperation = DropOperation::Above;
        operation = _dataSource->validateDrop(*this, session, row, DropOperation::Above);
    }
    if (operation == DragOperation::None) {
        // Without a target the indicator hides, and performDragOperation() refuses the drop.
        _dropRow = -1;
    }
    showDropIndicator();
    const QRectF visible = visibleRect();
    const bool nearEdge =
        location.y() < visible.top() + kAutoscrollMargin || location.y() > visible.bottom() - kAutoscrollMargin;
    if (nearEdge && ScrollView::enclosingScrollView(this)) {
        if (!_autoscrollTimer->isActive()) {
            // Started before the first step, because autoscroll() calls this method again; finding
            // the timer active, that inner call does not go round once more.
            _autoscrollTimer->start();
            autoscroll();
        }
    } else {
        _autoscrollTimer->stop();
    }
    return operation;
}

void TableView::autoscroll()
{
    // Scrolls only for an active session whose destination is this table; otherwise the timer
    // stops itself.
    DraggingSession* session =
        _session && _session->isActive() && _session->_destination == this ? _session.get() : nullptr;
    ScrollView* scrollView = ScrollView::enclosingScrollView(this);
    if (!session || !scrollView) {
        _autoscrollTimer->stop();
        return;
    }
    const QRectF visible = visibleRect();
    const double y = session->draggingLocation().y();
    const double step = y < visible.top() + kAutoscrollMargin ? kAutoscrollStep : -kAutoscrollStep;
    const double top = scrollView->documentVisibleRect().top();
    scrollView->scrollBy(step);
    // The distance is read back, since at the end of the range the scroll view may move by less
    // than the step or not at all.
    const double moved = scrollView->documentVisibleRect().top() - top;
    if (moved == 0) {
        return;
    }
    // The pointer stays where it is on screen while the rows pass under it.
    session->_location.ry() += moved;
    // The pointer sends no update while it stands still, so the target is worked out here for the
    // row now under it, and the session gets the result directly.
    session->_operation = draggingUpdated(*session);
}

void TableView::draggingExited(bool keepTarget)
{
    _autoscrollTimer->stop();
    _dropIndicator->setHidden(true);
    // With keepTarget the row stays stored, for performDragOperation() to read once the indicator
    // is gone.
    if (!keepTarget) {
        _dropRow = -1;
    }
}

bool TableView::performDragOperation(DraggingSession& session)
{
    const int row = _dropRow;
    const DropOperation operation = _dropOperation;
    // Cleared before the data source is called, as acceptDrop() may change the rows and make the
    // stored index stale.
    _dropRow = -1;
    return row >= 0 && _dataSource && _dataSource->acceptDrop(*this, session, row, operation);
}

void TableView::showDropIndicator()
{
    if (_dropRow < 0) {
        _dropIndicator->setHidden(true);
        return;
    }
    // A drop on a row needs an existing row; for the gap after the last one the line is drawn
    // instead.
    const bool on = _dropOperation == DropOperation::On && _dropRow < numberOfRows();
    _dropIndicator->setFramesRow(on);
    // The target can equal the row count, and the gap then lies at the table's lower edge. For a
    // gap at 50 the line's frame reaches from 46 to 54.
    const double gap = _dropRow < numberOfRows() ? rectOfRow(_dropRow).top() : _offsets.back();
    _dropIndicator->setFrame(
        on ? rectOfRow(_dropRow)
           : QRectF(0, gap - TableDropIndicator::lineHeight / 2, tableWidth(), TableDropIndicator::lineHeight));
    _dropIndicator->setHidden(false);
    // In Qt later siblings stack above earlier ones, so row views made since would cover the
    // indicator.
    _dropIndicator->raise();
}

bool TableView::cancelOperation()
{
    DraggingSession* session = draggingSession();
    if (!session) {
        return false;
    }
    session->cancel();
    // With the press dropped, the release still to come is neither a click nor a change of
    // selection.
    _press.reset();
    return true;
}

// Hover

void TableView::updateHover()
{
    TableCellView* target = nullptr;
    // In a hidden table or amid a layout no cell is the target, so one hovered before is told that
    // the pointer left.
    if (isVisible() && !_busy) {
        const QPointF point = mapFromGlobal(QCursor::pos());
        // Rows in the margin around the visible rectangle have views too, but the pointer cannot
        // be over them.
        const int row = visibleRect().contains(point) ? rowAtPoint(point) : -1;
        if (const auto found = _visible.find(row); found != _visible.end()) {
            for (const QPointer<TableCellView>& cell : found->second.cells) {
                // A cell's geometry is in its row view's coordinates, so the point is mapped there
                // first.
                if (cell && cell->geometry().contains(cell->parentWidget()->mapFrom(this, point.toPoint()))) {
                    target = cell;
                    break;
                }
            }
        }
    }
    if (target == _hovered) {
        return;
    }
    // The old cell hears of the leave before the new one hears of the enter, so two cells are not
    // hovered at once.
    sendLeave();
    if (target) {
        // Stored before the event is sent, so an updateHover() set off by its handler finds the
        // cell already current and does not send a second one.
        _hovered = target;
        const QPointF global = QCursor::pos();
        QEnterEvent enter(target->mapFromGlobal(global), target->window()->mapFromGlobal(global), global);
        QCoreApplication::sendEvent(target, &enter);
    }
}

void TableView::sendLeave()
{
    if (TableCellView* hovered = _hovered) {
        // Forgotten before the event is sent, so a handler that leads back here cannot cause a
        // second leave.
        _hovered = nullptr;
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(hovered, &leave);
    }
}

} // namespace platform::ui
