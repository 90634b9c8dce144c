// The view-based table on 5,000 rows of mixed heights, each a cell of two
// labels laid out by constraints, in a 400 x 600 scroll view, beside the
// same rows' layout alone (heights from the height cache, running sums,
// the rows in sight found): a scroll step (a wheel notch, the layout of the
// rows that came into sight and a repaint of the window), a reload, and a
// height re-note of every row after a resize. The scroll step also reports
// its median and 99th percentile, the cell views it made, and stands beside
// a repaint of the window alone, the share of it that is painting.
#include "platform/ui/animation/AnimationContext.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/table/RowHeightCache.h"
#include "platform/ui/table/TableCellView.h"
#include "platform/ui/table/TableView.h"
#include "platform/ui/table/TableViewDataSource.h"
#include "platform/ui/table/TableViewDelegate.h"
#include "platform/ui/view/View.h"

#include "bench/support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using platform::ui::IndexSet;
using platform::ui::RowHeightCache;
using platform::ui::ScrollView;
using platform::ui::TableView;
using platform::ui::View;

// makeRecords() produces exactly this many records, and RowLayout and the re-note's index set
// count up to the same number instead of asking the vector for its size.
constexpr int kRows = 5000;
constexpr double kViewWidth = 400;
constexpr double kViewHeight = 600;
// The resize benchmarks alternate between this width and kViewWidth, so the text width goes from
// 376 to 356 and back, and long titles can wrap differently.
constexpr double kResizedWidth = 380;
// The insets and paddings from here on are used twice, by BenchCell's constraints and by
// RowHeights::height(). Both must use the same values, or the measured row height no longer fits
// the cell laid out in it.
constexpr double kTextInset = 12;
constexpr double kTopPadding = 8;
constexpr double kLineGap = 2;
constexpr double kBottomPadding = 10;
constexpr int kScrollSteps = 3000;
constexpr double kAngleDeltaPerNotch = 120;

const char* const kWords[] = {"Buy", "milk", "call", "the", "dentist", "about", "next", "week's", "appointment",
                              "and", "water", "plants", "before", "leaving", "for", "the", "long", "weekend"};

struct Record {
    QString title;
    QString subtitle;
};

// The texts depend on the row number alone, so each run measures the same rows. The title length
// runs from 2 to 24 words, and as 7 and 23 share no factor, 23 successive rows go through all the
// lengths.
std::vector<Record> makeRecords()
{
    std::vector<Record> records;
    for (int row = 0; row < kRows; ++row) {
        QStringList words;
        // From one to a few lines of title at the view's width.
        const int count = 2 + (row * 7) % 23;
        for (int word = 0; word < count; ++word) {
            // A stride of 5 through the 18 words reaches each of them before repeating. Row 1
            // takes indexes 1, 6, 11, 16 and then 21 % 18 = 3.
            words << QString::fromLatin1(kWords[(row + word * 5) % std::size(kWords)]);
        }
        records.push_back({words.join(QLatin1Char(' ')), QStringLiteral("Tomorrow at %1:00").arg(row % 24)});
    }
    return records;
}

// A row: title and date line, one under the other, placed by constraints.
class BenchCell : public platform::ui::TableCellView {
public:
    // The title hangs from the cell's top and the subtitle from the title's bottom, so a title
    // that wraps onto more lines pushes the subtitle down. Nothing is pinned to the cell's bottom:
    // the row height comes from the delegate, which adds kBottomPadding itself.
    BenchCell()
    {
        _title = new QLabel;
        _title->setWordWrap(true);
        _subtitle = new QLabel;
        View& title = View::of(*_title);
        View& subtitle = View::of(*_subtitle);
        addSubview(title);
        addSubview(subtitle);
        title.setPlacedByFrame(false);
        subtitle.setPlacedByFrame(false);
        title.pin(platform::ui::Attribute::Top, *this, kTopPadding);
        title.pin(platform::ui::Attribute::Leading, *this, kTextInset);
        // The constant is negative because the title's trailing edge lies inside the cell's. With
        // the leading inset, a 400 wide cell leaves 376 for text, the same width RowHeights
        // measures with.
        title.pin(platform::ui::Attribute::Trailing, *this, -kTextInset);
        (subtitle.topAnchor() == title.bottomAnchor() + kLineGap)->setActive(true);
        subtitle.pin(platform::ui::Attribute::Leading, *this, kTextInset);
        subtitle.pin(platform::ui::Attribute::Trailing, *this, -kTextInset);
    }

    void fill(const Record& record)
    {
        _title->setText(record.title);
        _subtitle->setText(record.subtitle);
    }

private:
    QLabel* _title;
    QLabel* _subtitle;
};

// Heights measured from the texts at the text width, cached per record.
class RowHeights {
public:
    explicit RowHeights(const std::vector<Record>& records)
        : _records(records)
        , _font(QApplication::font())
        , _metrics(_font)
        , _fontKey(_font.toString())
    {
    }

    // Adds up the same parts that BenchCell stacks, counting the subtitle as a single line. With a
    // line height of 16 and a title of two lines this gives 8 + 32 + 2 + 16 + 10 = 68. The row
    // must be a valid index into the records.
    double height(int row, double width)
    {
        const Record& record = _records[static_cast<std::size_t>(row)];
        const double textWidth = width - 2 * kTextInset;
        // The key names what the height depends on: the record, its text, the text width and the
        // font. The record is identified by its address, so the vector must not grow or move its
        // elements while the cache is in use.
        return _cache.height({&record, record.title, textWidth, _fontKey}, [&] {
            // The practically unlimited height lets the title wrap to as many lines as it needs,
            // and the width alone decides where it breaks.
            const QRectF title = _metrics.boundingRect(QRectF(0, 0, textWidth, INT_MAX), Qt::TextWordWrap,
                                                       record.title);
            return std::ceil(kTopPadding + title.height() + kLineGap + _metrics.height() + kBottomPadding);
        });
    }

private:
    const std::vector<Record>& _records;
    // Must stay declared before _metrics and _fontKey, which are initialized from it; members are
    // initialized in declaration order.
    QFont _font;
    QFontMetricsF _metrics;
    QString _fontKey;
    RowHeightCache _cache;
};

// Answers the table both as data source and as delegate, so that the heights and the cells come
// from the same records.
class BenchSource : public platform::ui::TableViewDataSource, public platform::ui::TableViewDelegate {
public:
    BenchSource(const std::vector<Record>& records, RowHeights& heights)
        : _records(records)
        , _heights(heights)
    {
    }

    // The width heightOfRow() measures for. It does not follow the view by itself: whoever resizes
    // the scroll view has to set it too, as TableReNoteAfterResize does.
    double width = kViewWidth;
    // Counts over the whole life of the shared screen, the first display included, and is never
    // reset.
    int cellsMade = 0;

    int numberOfRowsInTableView(TableView&) override { return static_cast<int>(_records.size()); }
    double heightOfRow(TableView&, int row) override { return _heights.height(row, width); }
    platform::ui::TableCellView* viewForTableColumn(TableView& table, platform::ui::TableColumn*, int row) override
    {
        // The cast is unchecked and relies on BenchCell being the one kind of view that carries
        // the identifier "cell".
        auto* cell = static_cast<BenchCell*>(table.makeView(QStringLiteral("cell")));
        if (!cell) {
            cell = new BenchCell;
            // Without the identifier, makeView() could not match this cell to a later request
            // under the same name.
            cell->setIdentifier(QStringLiteral("cell"));
            ++cellsMade;
        }
        // Runs for new and reused cells alike, since a reused one still shows the texts of its
        // former row.
        cell->fill(_records[static_cast<std::size_t>(row)]);
        return cell;
    }

private:
    const std::vector<Record>& _records;
    RowHeights& _heights;
};

// QWidget comes first in the base list so that the widget is constructed before View receives a
// pointer to it.
class BenchWindow : public QWidget, public View {
public:
    BenchWindow()
        : View(this)
    {
    }
};

// The table in its scroll view, shown, scrolled to the top.
class TableScreen {
public:
    TableScreen()
        : records(makeRecords())
        , heights(records)
        , source(records, heights)
    {
        window.setFrame(QRectF(0, 0, kViewWidth, kViewHeight));
        scrollView = new ScrollView;
        window.addSubview(*scrollView);
        scrollView->setFrame(QRectF(0, 0, kViewWidth, kViewHeight));
        table = new TableView;
        // Source and delegate are set before reloadData(), which needs them for the row count, the
        // heights and the cells.
        table->setDataSource(&source);
        table->setDelegate(&source);
        scrollView->setDocumentView(table);
        table->reloadData();
        window.show();
        // The window is exposed, and so painted, once the platform's events have been handled.
        QCoreApplication::processEvents();
        // Finishes the outstanding layout and paints once here, so that this first work is not
        // charged to a benchmark.
        window.layoutSubtreeIfNeeded();
        window.repaint();
    }

    // Negative notches scroll down and positive ones up, following Qt's sign for the wheel's
    // angle: wheel(-1) sends a delta of -120. sendEvent() delivers directly, without passing
    // through the event queue.
    void wheel(int notches)
    {
        QWheelEvent event(QPointF(kViewWidth / 2, kViewHeight / 2), QPointF(kViewWidth / 2, kViewHeight / 2),
                          QPoint(), QPoint(0, static_cast<int>(notches * kAngleDeltaPerNotch)), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scrollView, &event);
    }

    // The declaration order matters. heights refers to records and source refers to both, so they
    // are built in this order, and the window with its views is destroyed before the source they
    // ask.
    std::vector<Record> records;
    RowHeights heights;
    BenchSource source;
    BenchWindow window;
    ScrollView* scrollView = nullptr;
    TableView* table = nullptr;
};

// The screen is built on the first call, inside a benchmark, because fonts and widgets need the
// QApplication that main() creates. Later benchmarks get the same screen, with the scroll
// position, width and cell count the earlier ones left.
TableScreen& screen()
{
    static TableScreen shared;
    return shared;
}

// The layout the table stands on, without views: every height, the running sums, the rows in a rectangle.
struct RowLayout {
    // Holds kRows + 1 running sums: offsets[row] is the row's top, offsets[row + 1] its bottom and
    // back() the total height. Heights of 60 and 80 give 0, 60, 140.
    std::vector<double> offsets;

    void build(RowHeights& heights, double width)
    {
        offsets.assign(kRows + 1, 0);
        for (int row = 0; row < kRows; ++row) {
            offsets[static_cast<std::size_t>(row) + 1] = offsets[static_cast<std::size_t>(row)] +
                                                        heights.height(row, width);
        }
    }

    std::pair<int, int> rowsBetween(double top, double bottom) const
    {
        // upper_bound() finds the first top beyond the position, and the row before it contains
        // the position. With offsets 0, 60, 140, position 60 gives index 2 and so row 1: a shared
        // edge belongs to the lower row.
        const auto first = std::upper_bound(offsets.begin(), offsets.end(), top) - offsets.begin() - 1;
        const auto last = std::upper_bound(offsets.begin(), offsets.end(), bottom) - offsets.begin() - 1;
        // A bottom edge at or past the total height yields kRows, which is the closing sum and not
        // a row, so it is cut back to the last row.
        return {static_cast<int>(first), static_cast<int>(std::min<long>(last, kRows - 1))};
    }
};

// Takes the values by copy, so sorting leaves the caller's list in order. The index is rounded
// down without interpolation: for 3000 values, 0.5 picks index 1499 and 0.99 picks 2969. The list
// must not be empty.
double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(share * static_cast<double>(values.size() - 1));
    return values[index];
}

void TableScrollStep(benchmark::State& state)
{
    TableScreen& table = screen();
    table.scrollView->scrollPoint(QPointF());
    int direction = -1;
    std::vector<double> steps;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        table.wheel(direction);
        table.window.layoutSubtreeIfNeeded();
        // repaint() paints before it returns, where update() would just queue the painting and let
        // it fall outside the measured time.
        table.window.repaint();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        steps.push_back(elapsed.count() * 1000);
        // Read after the clock has stopped, so that choosing the next direction costs the step
        // nothing.
        const QRectF visible = table.scrollView->documentVisibleRect();
        // Reverses at either end, going down from the top and up from the bottom. Between the ends
        // the direction stays as it was.
        if (visible.bottom() >= table.table->frame().height() || visible.top() <= 0) {
            direction = visible.top() <= 0 ? -1 : 1;
        }
    }
    state.counters["cells_made"] = table.source.cellsMade;
    state.counters["median_ms"] = percentile(steps, 0.5);
    state.counters["p99_ms"] = percentile(steps, 0.99);
    std::printf("scroll step: median %.3f ms, 99th percentile %.3f ms over %zu steps\n", percentile(steps, 0.5),
                percentile(steps, 0.99), steps.size());
}

// What painting alone takes of a step: the window repainted without scrolling.
void WindowRepaint(benchmark::State& state)
{
    TableScreen& table = screen();
    for (auto _ : state) {
        table.window.repaint();
    }
}

// Makes the same wheel-sized steps on the sums alone. The sums are built before the loop, so a
// step consists of the two searches and a pass over the rows found.
void LayoutScrollStep(benchmark::State& state)
{
    TableScreen& table = screen();
    RowLayout layout;
    layout.build(table.heights, kViewWidth);
    double top = 0;
    double direction = 1;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The position stops at 0 and at the total height less one view height. Landing exactly on
        // a limit is what the test at the loop's end uses to turn round.
        top = std::clamp(top + direction * ScrollView::wheelStep, 0.0, layout.offsets.back() - kViewHeight);
        const auto [first, last] = layout.rowsBetween(top - TableView::overscan, top + kViewHeight + TableView::overscan);
        double sum = 0;
        for (int row = first; row <= last; ++row) {
            sum += layout.offsets[static_cast<std::size_t>(row)];
        }
        // Keeps the compiler from dropping the sum, and with it the loop, as unused.
        benchmark::DoNotOptimize(sum);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        if (top <= 0 || top >= layout.offsets.back() - kViewHeight) {
            direction = -direction;
        }
    }
}

void TableReload(benchmark::State& state)
{
    TableScreen& table = screen();
    for (auto _ : state) {
        table.table->reloadData();
        // Runs the layout still pending after the reload, so that it counts as part of it.
        // Painting is left out here.
        table.window.layoutSubtreeIfNeeded();
    }
}

void LayoutReload(benchmark::State& state)
{
    TableScreen& table = screen();
    RowLayout layout;
    for (auto _ : state) {
        layout.build(table.heights, kViewWidth);
        benchmark::DoNotOptimize(layout.rowsBetween(0, kViewHeight));
    }
}

// The list's answer to a window resize: a new width, then every row's height re-noted in a group of duration 0.
void TableReNoteAfterResize(benchmark::State& state)
{
    TableScreen& table = screen();
    IndexSet all;
    for (int row = 0; row < kRows; ++row) {
        all.insert(row);
    }
    // Flipped before use, so the first pass goes to 380 and each pass really changes the width
    // from the one before.
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        const double width = narrow ? kResizedWidth : kViewWidth;
        // Set before the frame changes, so that a height requested during the resize is already
        // measured for the new width.
        table.source.width = width;
        table.scrollView->setFrame(QRectF(0, 0, width, kViewHeight));
        table.window.layoutSubtreeIfNeeded();
        platform::ui::AnimationContext::runAnimationGroup([&](platform::ui::AnimationContext& context) {
            context.setDuration(0);
            table.table->noteHeightOfRowsWithIndexesChanged(all);
        });
        table.window.layoutSubtreeIfNeeded();
    }
    // Handles the events queued by the resizes after the loop, outside the measured time.
    QCoreApplication::processEvents();
}

void LayoutReNoteAfterResize(benchmark::State& state)
{
    TableScreen& table = screen();
    RowLayout layout;
    bool narrow = false;
    for (auto _ : state) {
        narrow = !narrow;
        layout.build(table.heights, narrow ? kResizedWidth : kViewWidth);
        benchmark::DoNotOptimize(layout.rowsBetween(0, kViewHeight));
    }
}

} // namespace

// Benchmarks run in the order registered unless flags say otherwise. The scroll step comes first,
// so its cell count is not raised by the reloads, and the re-note comes after the other table
// benchmarks because it changes the shared screen's width. Manual time makes the durations passed
// to SetIterationTime() the ones reported.
BENCHMARK(TableScrollStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kScrollSteps);
BENCHMARK(LayoutScrollStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kScrollSteps);
BENCHMARK(WindowRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(TableReload)->Unit(benchmark::kMillisecond);
BENCHMARK(LayoutReload)->Unit(benchmark::kMillisecond);
BENCHMARK(TableReNoteAfterResize)->Unit(benchmark::kMillisecond);
BENCHMARK(LayoutReNoteAfterResize)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Qt chooses its platform while QApplication is constructed, so the variable has to be set
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Each pair is the measured benchmark, then its baseline. The names must equal the registered
    // function names, without suffixes such as the iteration count; a pair with a name that did
    // not run prints no ratio.
    bench::RatioReporter reporter({{"TableScrollStep", "LayoutScrollStep"},
                                   {"TableScrollStep", "WindowRepaint"},
                                   {"TableReload", "LayoutReload"},
                                   {"TableReNoteAfterResize", "LayoutReNoteAfterResize"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
