// The constraint layout of a window of 500 views against the bare solver
// doing the same work, in one run: laying the tree out from scratch, and
// laying it out again after one constant changed. Prints each pair's ratio
// and each figure as a share of a 60 Hz animation frame (16.7 ms).
#include "platform/ui/layout/Solver.h"
#include "platform/ui/view/View.h"

#include "bench/support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::layout::Constraint;
using platform::layout::Solver;
using platform::layout::Variable;
using platform::ui::ConstraintPtr;
using platform::ui::LayoutConstraint;
using platform::ui::View;

// Builds the same two-level layout twice, once as widgets with anchors and once as bare solver
// variables, and times both. Each tree goes through constrain() and then layout(), and the
// constant-change runs afterwards edit the first row's top constraint and lay out again. Rows hang
// from one another in a chain, so that single edit moves the whole tree. The constants here feed
// both trees, which must state the same geometry for the ratios to mean anything. main() hands the
// timings to a reporter that prints the ratios and frame shares.
constexpr int kRows = 20;
constexpr int kCellsPerRow = 24;
constexpr double kWindowWidth = 1200;
constexpr double kWindowHeight = 800;
constexpr double kInset = 10;
constexpr double kRowHeight = 30;
constexpr double kRowGap = 4;
constexpr double kCellGap = 2;
// A row is 1200 - 2 * 10 = 1180 wide, so a cell is 47.2 wide. With a gap before each one, 24 cells
// reach 24 * 49.2 = 1180.8. Nothing ties the last cell to the row's trailing edge; such a
// constraint would contradict the others.
constexpr double kCellWidthShare = 0.04;
constexpr double kCellHeightShare = 0.5;
// The 1000.0 keeps this a floating-point division; integers would give 16.
constexpr double kFrameMilliseconds = 1000.0 / 60;

// QWidget comes first in the base list, so the widget is already constructed when View receives
// this.
class BenchView : public QWidget, public View {
public:
    explicit BenchView(QWidget* parent = nullptr)
        : QWidget(parent)
        , View(this)
    {
    }
};

// 20 rows stacked in the window, each with 24 cells side by side: 500
// constrained views, every one with four constraints.
class ViewTree {
public:
    ViewTree()
    {
        _window.setFrame(QRectF(0, 0, kWindowWidth, kWindowHeight));
        _window.show();
        for (int row = 0; row < kRows; ++row) {
            auto* rowView = new BenchView;
            _window.addSubview(*rowView);
            _rows.push_back(rowView);
            for (int cell = 0; cell < kCellsPerRow; ++cell) {
                auto* cellView = new BenchView;
                rowView->addSubview(*cellView);
                // Cells are stored row by row, and constrain() finds them by that order: cell 3 of
                // row 2 is at 2 * 24 + 3 = 51.
                _cells.push_back(cellView);
            }
        }
    }

    void constrain()
    {
        View* above = nullptr;
        for (int row = 0; row < kRows; ++row) {
            BenchView& rowView = *_rows[static_cast<std::size_t>(row)];
            // The first row has nothing above it and hangs from the window at 10; the next ones
            // start at 44, 78 and so on, 30 + 4 further down each time.
            const ConstraintPtr top = above ? rowView.topAnchor() == above->bottomAnchor() + kRowGap
                                            : rowView.topAnchor() == _window.topAnchor() + kInset;
            // Kept on the view so that firstRowTop() can find the constraint again after
            // activation.
            rowView.setTopConstraint(top);
            LayoutConstraint::activate({top, rowView.leadingAnchor() == _window.leadingAnchor() + kInset,
                                        rowView.trailingAnchor() == _window.trailingAnchor() - kInset,
                                        rowView.heightAnchor() == kRowHeight});
            View* previous = nullptr;
            for (int cell = 0; cell < kCellsPerRow; ++cell) {
                BenchView& cellView = *_cells[static_cast<std::size_t>(row * kCellsPerRow + cell)];
                LayoutConstraint::activate({previous ? cellView.leadingAnchor() == previous->trailingAnchor() + kCellGap
                                                     : cellView.leadingAnchor() == rowView.leadingAnchor() + kCellGap,
                                            cellView.centerYAnchor() == rowView.centerYAnchor(),
                                            cellView.widthAnchor() == kCellWidthShare * rowView.widthAnchor(),
                                            cellView.heightAnchor() == kCellHeightShare * rowView.heightAnchor()});
                previous = &cellView;
            }
            above = &rowView;
        }
    }

    void layout() { _window.layoutSubtreeIfNeeded(); }
    // Valid only after constrain(), which sets the constraint.
    LayoutConstraint& firstRowTop() { return *_rows.front()->topConstraint(); }
    // Adds the cell's position within its row to the row's position in the window. The constraints
    // put the last row at 10 + 19 * 34 = 656 and its cells 7.5 lower, at 663.5.
    double lastCellTop() const { return _cells.back()->frame().y() + _rows.back()->frame().y(); }

private:
    BenchView _window;
    std::vector<BenchView*> _rows;
    std::vector<BenchView*> _cells;
};

// The same constraints on bare variables, as the view layer writes them in
// the window's coordinates: the solver's share of the work.
class SolverTree {
public:
    void constrain()
    {
        const Variable windowLeft;
        const Variable windowTop;
        const Variable windowWidth;
        const Variable windowHeight;
        // The variables are locals, those of rows and cells ending with each loop pass, so copies
        // are kept for the life of the tree.
        keep({windowLeft, windowTop, windowWidth, windowHeight});
        // The view tree gets its window size from setFrame(); here four constraints have to pin
        // it.
        add(windowLeft == 0);
        add(windowTop == 0);
        add(windowWidth == kWindowWidth);
        add(windowHeight == kWindowHeight);
        // Empty means there is no row above yet, the part the null pointer plays in ViewTree.
        std::optional<platform::layout::Expression> aboveBottom;
        for (int row = 0; row < kRows; ++row) {
            const Variable left;
            const Variable top;
            const Variable width;
            const Variable height;
            keep({left, top, width, height});
            const Constraint topConstraint = aboveBottom ? top == *aboveBottom + kRowGap : top == windowTop + kInset;
            if (row == 0) {
                _firstRowTop.emplace(topConstraint);
            }
            add(topConstraint);
            add(left == windowLeft + kInset);
            // With no variable for the right edge, it is written as left + width: 10 + width = 0 +
            // 1200 - 10 gives 1180.
            add(left + width == windowLeft + windowWidth - kInset);
            add(height == kRowHeight);
            std::optional<platform::layout::Expression> previousRight;
            for (int cell = 0; cell < kCellsPerRow; ++cell) {
                const Variable cellLeft;
                const Variable cellTop;
                const Variable cellWidth;
                const Variable cellHeight;
                keep({cellLeft, cellTop, cellWidth, cellHeight});
                add(previousRight ? cellLeft == *previousRight + kCellGap : cellLeft == left + kCellGap);
                // Equal centres, spelled out from top and height: in the first row cellTop + 7.5 =
                // 10 + 15, so cellTop is 17.5.
                add(cellTop + 0.5 * cellHeight == top + 0.5 * height);
                add(cellWidth == kCellWidthShare * width);
                add(cellHeight == kCellHeightShare * height);
                previousRight.emplace(cellLeft + cellWidth);
            }
            aboveBottom.emplace(top + height);
        }
    }

    void layout() { _solver.updateVariables(); }
    // Dereferences an optional that is empty until constrain() has run.
    Constraint& firstRowTop() { return *_firstRowTop; }

private:
    void keep(std::initializer_list<Variable> variables) { _variables.insert(_variables.end(), variables); }
    void add(const Constraint& constraint) { _solver.addConstraint(constraint); }

    Solver _solver;
    std::vector<Variable> _variables;
    std::optional<Constraint> _firstRowTop;
};

void ViewsFromScratch(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<ViewTree>();
        state.ResumeTiming();
        tree->constrain();
        tree->layout();
        state.PauseTiming();
        benchmark::DoNotOptimize(tree->lastCellTop());
        // Destroyed while the clock is stopped; left to the end of the scope, the teardown would
        // fall after ResumeTiming() and be counted.
        tree.reset();
        state.ResumeTiming();
    }
}

void SolverFromScratch(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<SolverTree>();
        state.ResumeTiming();
        tree->constrain();
        tree->layout();
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
}

void ViewsConstantChange(benchmark::State& state)
{
    ViewTree tree;
    tree.constrain();
    tree.layout();
    double top = kInset;
    for (auto _ : state) {
        // Alternates between 12 and 10, so every pass sets a value different from the last. The
        // exact comparison holds because top is only ever assigned these two values.
        top = top == kInset ? kInset + 2 : kInset;
        tree.firstRowTop().setConstant(top);
        tree.layout();
        benchmark::DoNotOptimize(tree.lastCellTop());
    }
}

void SolverConstantChange(benchmark::State& state)
{
    SolverTree tree;
    // Building and the first layout happen before the loop and are not timed.
    tree.constrain();
    tree.layout();
    double top = kInset;
    for (auto _ : state) {
        top = top == kInset ? kInset + 2 : kInset;
        tree.firstRowTop().setConstant(top);
        tree.layout();
    }
}

} // namespace

// The function names double as benchmark names, and FrameReporter's pairs repeat them as strings,
// so a rename must be made in both places.
BENCHMARK(ViewsFromScratch)->Unit(benchmark::kMillisecond);
BENCHMARK(SolverFromScratch)->Unit(benchmark::kMillisecond);
BENCHMARK(ViewsConstantChange)->Unit(benchmark::kMicrosecond);
BENCHMARK(SolverConstantChange)->Unit(benchmark::kMicrosecond);

// The ratios, then each benchmark as a share of one frame at 60 Hz.
class FrameReporter : public bench::RatioReporter {
public:
    FrameReporter()
        : RatioReporter({{"ViewsFromScratch", "SolverFromScratch"}, {"ViewsConstantChange", "SolverConstantChange"}})
    {
    }

    void Finalize() override
    {
        // The base class goes first, which puts the ratios above the frame lines.
        RatioReporter::Finalize();
        // The call in the range still means the inherited method; the binding of the same name
        // exists only inside the loop body.
        for (const auto& [name, milliseconds] : milliseconds()) {
            std::printf("frame %-20s %8.3f ms = %6.2f%% of a 60 Hz frame\n", name.c_str(), milliseconds,
                        100 * milliseconds / kFrameMilliseconds);
        }
    }
};

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this must come before it.
    // Offscreen lets the widgets be shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
