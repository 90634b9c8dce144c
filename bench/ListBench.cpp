// The list screen on 5,000 reminders on the offscreen platform: opening it to
// its rows drawn, one search keystroke to its rows applied, a scroll step and
// a resize step, each beside the raw fetch plus grouping of the same
// reminders in the same process.
#include "list/KTListGrouping.h"
#include "list/KTListViewController.h"
#include "list/KTSearchBar.h"
#include "model/KTDatabase.h"
#include "platform/calendar/Calendar.h"
#include "platform/core/Bundle.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/table/TableView.h"
#include "platform/ui/view/View.h"
#include "service/KTDateStrings.h"
#include "service/KTNoAccountCloudKitManager.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTSearchTextField.h"
#include "toolkit/KTView.h"
#include "toolkit/KTWindow.h"

#include "bench/support/GuiBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr QSize kWindowSize(1000, 700);
constexpr int kBand = 80;
constexpr int kReminders = 5000;
constexpr std::int64_t kHourMilliseconds = 60 * 60 * 1000;
constexpr double kScrollStep = 40;
constexpr int kResizeStep = 10;
constexpr int kTimeoutMilliseconds = 10000;

// 5,000 reminders: a tenth undated, the rest due hourly over the coming months.
class Scene {
public:
    Scene()
        : _database(std::make_unique<KTDatabase>(_directory.filePath(QStringLiteral("Quenlow.sqlite")),
                                                 QStringLiteral(TARN_MODEL_PATH)))
        , _manager(std::make_unique<KTReminderManager>(*_database, std::make_shared<KTNoAccountCloudKitManager>()))
    {
        KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeLarge);
        const std::int64_t now = KTDate::now().milliseconds();
        for (int i = 0; i < kReminders; ++i) {
            auto reminder = std::make_shared<KTReminderObject>();
            reminder->setTitle(QStringLiteral("Reminder %1 %2")
                                   .arg(i)
                                   .arg(i % 7 == 0 ? QStringLiteral("café") : QStringLiteral("tea")));
            if (i % 10 != 0) {
                const KTDate due(now + (i + 1) * kHourMilliseconds);
                reminder->onSetStartDate(due);
                reminder->setDue_date(due);
                reminder->onSetFireDate(due);
            }
            _manager->saveReminder(reminder, false);
        }
        _manager->fetchAllIncompleteReminders();
        _window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        _window.resize(kWindowSize);
        _window.show();
    }

    KTReminderManager& manager() { return *_manager; }
    KTWindow& window() { return _window; }

    std::unique_ptr<KTListViewController> open()
    {
        auto list = std::make_unique<KTListViewController>(KTListTableTypeUpcoming, *_manager);
        KTView& root = *list->view();
        platform::ui::View::of(*_window.contentView()).addSubview(root);
        root.setFrame(QRectF(kBand, 0, _window.width() - kBand, _window.height()));
        list->updateViewsForWindowResize();
        return list;
    }

private:
    QTemporaryDir _directory;
    std::unique_ptr<KTDatabase> _database;
    std::unique_ptr<KTReminderManager> _manager;
    KTWindow _window;
};

Scene& scene()
{
    static Scene* shared = new Scene();
    return *shared;
}

bool runUntil(const std::function<bool()>& done)
{
    QElapsedTimer timeout;
    timeout.start();
    while (!done()) {
        if (timeout.elapsed() > kTimeoutMilliseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The baseline: the raw fetch and the grouping of the same reminders.
void RawFetchAndGroup(benchmark::State& state)
{
    Scene& stage = scene();
    for (auto _ : state) {
        const KTReminderArray reminders = stage.manager().fetchAllIncompleteReminders();
        auto sections = KTListGrouping::upcomingSections(reminders, KTDate::now(), KTDateStrings::oneWeekFromToday(),
                                                         platform::Calendar::current());
        benchmark::DoNotOptimize(sections);
    }
}

// A new list screen to its rows drawn: fetch, grouping, rows applied, the rows in sight painted.
void OpenToRowsDrawn(benchmark::State& state)
{
    Scene& stage = scene();
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        auto list = stage.open();
        if (!runUntil([&] { return list->upcomingTableView()->numberOfRows() > 0; })) {
            state.SkipWithError("the rows never came");
            return;
        }
        list->view()->repaint();
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        list.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

// One keystroke into the search to its rows applied; "main_ms" is the part spent on the main thread.
void SearchKeystroke(benchmark::State& state)
{
    Scene& stage = scene();
    auto list = stage.open();
    runUntil([&] { return list->upcomingTableView()->numberOfRows() > 0; });
    list->onLeftButtonPress();
    KTSearchTextField& field = *list->searchBar()->searchField();
    const QStringList texts{QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("caf"), QStringLiteral("cafe")};
    double mainSeconds = 0;
    int step = 0;
    for (auto _ : state) {
        // Every grouping applied installs a new array of rows.
        const KTListRow* before = list->rows().data();
        QElapsedTimer elapsed;
        elapsed.start();
        QElapsedTimer main;
        main.start();
        field.setText(texts[step++ % texts.size()]);
        double busy = double(main.nsecsElapsed()) / 1e9;
        // The grouping runs off the main thread: only the passes that apply its rows count as the main thread's.
        bool applied = false;
        while (!applied && elapsed.elapsed() < kTimeoutMilliseconds) {
            QElapsedTimer pass;
            pass.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            applied = list->rows().data() != before;
            if (applied) {
                busy += double(pass.nsecsElapsed()) / 1e9;
            }
        }
        mainSeconds += busy;
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
        if (step % texts.size() == 0) {
            state.PauseTiming();
            field.setText(QString());
            runUntil([&] { return list->rows().size() > kReminders; });
            state.ResumeTiming();
        }
    }
    state.counters["main_ms"] = benchmark::Counter(mainSeconds * 1000 / double(state.iterations()));
}

// One scroll step of 40 points down the rows, back to the top at the end; "p99_ms" the 99th percentile.
void ScrollStep(benchmark::State& state)
{
    Scene& stage = scene();
    auto list = stage.open();
    runUntil([&] { return list->upcomingTableView()->numberOfRows() > 0; });
    platform::ui::ScrollView& scroll = *list->upcomingScrollView();
    std::vector<double> steps;
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        // A negative delta moves down the document.
        scroll.scrollBy(-kScrollStep);
        list->view()->repaint();
        const double seconds = double(elapsed.nsecsElapsed()) / 1e9;
        steps.push_back(seconds);
        state.SetIterationTime(seconds);
        if (scroll.documentVisibleRect().bottom() >= list->upcomingTableView()->height() - 1) {
            scroll.scrollPoint(QPointF(0, 0));
        }
    }
    std::sort(steps.begin(), steps.end());
    if (!steps.empty()) {
        state.counters["median_ms"] = steps[steps.size() / 2] * 1000;
        state.counters["p99_ms"] = steps[std::min(steps.size() - 1, steps.size() * 99 / 100)] * 1000;
    }
}

// One resize step of the window by 10 points, widths, insets and row heights laid out again.
void ResizeStep(benchmark::State& state)
{
    Scene& stage = scene();
    auto list = stage.open();
    runUntil([&] { return list->upcomingTableView()->numberOfRows() > 0; });
    int direction = 1;
    for (auto _ : state) {
        QElapsedTimer elapsed;
        elapsed.start();
        const QSize size(stage.window().width() + direction * kResizeStep, stage.window().height());
        stage.window().resize(size);
        list->view()->setFrame(QRectF(kBand, 0, size.width() - kBand, size.height()));
        list->updateViewsForWindowResize();
        list->view()->repaint();
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
        direction = -direction;
    }
    stage.window().resize(kWindowSize);
}

} // namespace

BENCHMARK(RawFetchAndGroup)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(OpenToRowsDrawn)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(SearchKeystroke)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(ScrollStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(400);
BENCHMARK(ResizeStep)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

int main(int argc, char** argv)
{
    return bench::runGuiBenchmarks(argc, argv,
                                   {{"OpenToRowsDrawn", "RawFetchAndGroup"},
                                    {"SearchKeystroke", "RawFetchAndGroup"},
                                    {"ScrollStep", "RawFetchAndGroup"},
                                    {"ResizeStep", "RawFetchAndGroup"}});
}
