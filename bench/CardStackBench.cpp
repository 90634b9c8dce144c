// The card screen's fly-out on the offscreen platform, driven by real time:
// how often the window repaints while a completed card flies out and the
// cards behind move up, and how long it takes from the swipe's decision to
// the next card at rest. Both stand beside a plain repaint of the same
// window in the same process.
#include "cards/KTCardViewController.h"
#include "cards/KTStackView.h"
#include "model/KTDatabase.h"
#include "platform/core/Bundle.h"
#include "platform/ui/view/View.h"
#include "service/KTNoAccountCloudKitManager.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTView.h"
#include "toolkit/KTWindow.h"

#include "bench/support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

constexpr QSize kWindowSize(400, 478);
constexpr int kBand = 80;
constexpr int kRefill = 8;
constexpr int kMinimumCards = 3;
constexpr std::int64_t kHourMilliseconds = 60 * 60 * 1000;
constexpr int kRestTimeoutMilliseconds = 5000;

// Counts the window's repaints: each is one update request of the top-level widget.
class RepaintCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest) {
            ++count;
        }
        return false;
    }
};

// The card screen in the main window, on a store in a temporary file.
class Scene {
public:
    Scene()
        : _database(std::make_unique<KTDatabase>(_directory.filePath(QStringLiteral("Quenlow.sqlite")),
                                                 QStringLiteral(TARN_MODEL_PATH)))
        , _manager(std::make_unique<KTReminderManager>(*_database, std::make_shared<KTNoAccountCloudKitManager>()))
        , _screen(std::make_unique<KTCardViewController>(*_manager, std::make_shared<KTNoAccountCloudKitManager>(),
                                                         KTSettingsObject::sharedSettings()))
    {
        KTSettingsObject::sharedSettings().setWindowLayoutMode(KTWindowLayoutModeSmall);
        KTView& root = *_screen->view();
        platform::ui::View::of(*_window.contentView()).addSubview(root);
        _window.resize(kWindowSize);
        _window.show();
        root.setFrame(QRectF(kBand, 0, kWindowSize.width() - kBand, kWindowSize.height()));
        _window.installEventFilter(&_repaints);
        refill();
    }

    ~Scene()
    {
        _screen.reset();
        QCoreApplication::processEvents();
    }

    // Enough due reminders for the next fly-out, the stack at rest.
    void refill()
    {
        if (_screen->reminders().size() >= kMinimumCards) {
            return;
        }
        const KTDate due(KTDate::now().milliseconds() - kHourMilliseconds);
        for (int i = 0; i < kRefill; ++i) {
            auto reminder = std::make_shared<KTReminderObject>();
            reminder->setTitle(QStringLiteral("Check mail %1").arg(++_made));
            reminder->onSetStartDate(due);
            reminder->setDue_date(due);
            reminder->onSetFireDate(due);
            _manager->saveReminder(reminder, false);
        }
        _screen->fetchData();
        waitForRest(0);
    }

    // Runs the event loop until the stack takes actions again and no render
    // animates, and the completed reminder has left the list.
    bool waitForRest(std::size_t cards)
    {
        QElapsedTimer timeout;
        timeout.start();
        KTStackView& stack = *_screen->stackView();
        while (!(stack.shouldRespondToActions() && !stack.isAnimating() &&
                 (cards == 0 || _screen->reminders().size() < cards))) {
            if (timeout.elapsed() > kRestTimeoutMilliseconds) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    KTCardViewController& screen() { return *_screen; }
    KTView& view() { return *_screen->view(); }
    RepaintCounter& repaints() { return _repaints; }

private:
    QTemporaryDir _directory;
    std::unique_ptr<KTDatabase> _database;
    std::unique_ptr<KTReminderManager> _manager;
    std::unique_ptr<KTCardViewController> _screen;
    KTWindow _window;
    RepaintCounter _repaints;
    int _made = 0;
};

Scene& scene()
{
    static Scene* shared = new Scene();
    return *shared;
}

// One complete, from the decision to the next card at rest; the time of an
// iteration is the time per repaint of the window during it.
void FlyOutFrame(benchmark::State& state)
{
    Scene& stage = scene();
    double frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        stage.refill();
        const std::size_t before = stage.screen().reminders().size();
        const int startCount = stage.repaints().count;
        QElapsedTimer elapsed;
        elapsed.start();
        stage.screen().shouldCompleteTopCard();
        if (!stage.waitForRest(before)) {
            state.SkipWithError("the stack did not come to rest");
            return;
        }
        const double duration = double(elapsed.nsecsElapsed()) / 1e9;
        const int repaints = std::max(1, stage.repaints().count - startCount);
        frames += repaints;
        seconds += duration;
        state.SetIterationTime(duration / repaints);
    }
    state.counters["fps"] = frames / seconds;
}

// The same completes, timed as a whole: the swipe's decision to the next card at rest.
void SwipeToRest(benchmark::State& state)
{
    Scene& stage = scene();
    for (auto _ : state) {
        stage.refill();
        const std::size_t before = stage.screen().reminders().size();
        QElapsedTimer elapsed;
        elapsed.start();
        stage.screen().shouldCompleteTopCard();
        if (!stage.waitForRest(before)) {
            state.SkipWithError("the stack did not come to rest");
            return;
        }
        state.SetIterationTime(double(elapsed.nsecsElapsed()) / 1e9);
    }
}

// The baseline: one repaint of the whole screen at rest, through the same
// update path the animation's frames take.
void PlainRepaint(benchmark::State& state)
{
    Scene& stage = scene();
    stage.refill();
    for (auto _ : state) {
        const int before = stage.repaints().count;
        stage.view().update();
        while (stage.repaints().count == before) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(PlainRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(FlyOutFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(SwipeToRest)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    // Whatever the screen keeps in settings stays out of the user's own.
    QTemporaryDir home;
    ::setenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))).constData(), 1);
    ::setenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))).constData(), 1);
    QApplication application(argc, argv);
    platform::Bundle::overrideMainBundlePath(QDir::cleanPath(QStringLiteral(TARN_RESOURCES_PATH "/../..")));
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter({{"FlyOutFrame", "PlainRepaint"}, {"SwipeToRest", "PlainRepaint"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
