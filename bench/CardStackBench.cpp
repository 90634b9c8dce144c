// The card screen's fly-out on the offscreen platform, driven by real time:
// how many frames a second the animation gets while a completed card flies
// out and the cards behind move up (the frames of the animation driver, each
// started when the one before has been laid out and painted), and how long it
// takes from the swipe's decision to the next card at rest, in the smallest
// and the largest layout. Both stand beside a plain repaint of the same
// window in the same process.
#include "cards/KTCardViewController.h"
#include "cards/KTStackView.h"
#include "model/KTDatabase.h"
#include "platform/core/Bundle.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/animation/TimerAnimationDriver.h"
#include "platform/ui/view/View.h"
#include "service/KTNoAccountCloudKitManager.h"
#include "service/KTReminderManager.h"
#include "service/KTSettingsObject.h"
#include "toolkit/KTView.h"
#include "toolkit/KTWindow.h"

#include "bench/support/GuiBenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr QSize kSmallWindowSize(400, 478);
constexpr QSize kExtraLargeWindowSize(1100, 760);
constexpr int kBand = 80;
constexpr int kRefill = 8;
constexpr int kMinimumCards = 3;
constexpr std::int64_t kHourMilliseconds = 60 * 60 * 1000;
constexpr int kRestTimeoutMilliseconds = 5000;
// A frame that comes more than half a 60 Hz frame after its time was dropped.
constexpr double kLateFrameMilliseconds = 1.5 * 1000 / 60;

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

// The time the calling thread has run on a processor.
double mainThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The real timer-driven frames, with the time of each taken down.
class FrameRecorder : public platform::ui::AnimationDriver {
public:
    FrameRecorder() { _clock.start(); }

    void start(Frame frame) override
    {
        _driver.start([this, frame = std::move(frame)] {
            _frames.push_back(_clock.nsecsElapsed());
            frame();
        });
    }
    void stop() override { _driver.stop(); }
    bool isRunning() const override { return _driver.isRunning(); }

    // The times of the frames since the last call, in nanoseconds.
    std::vector<qint64> takeFrames() { return std::exchange(_frames, {}); }

private:
    platform::ui::TimerAnimationDriver _driver;
    QElapsedTimer _clock;
    std::vector<qint64> _frames;
};

FrameRecorder& frameRecorder()
{
    static FrameRecorder* recorder = [] {
        auto owned = std::make_unique<FrameRecorder>();
        FrameRecorder* raw = owned.get();
        platform::ui::Animator::shared().setDriver(std::move(owned));
        return raw;
    }();
    return *recorder;
}

// The card screen in the main window of the layout mode's size, on a store in a temporary file.
class Scene {
public:
    explicit Scene(KTWindowLayoutMode mode)
        : _database(std::make_unique<KTDatabase>(_directory.filePath(QStringLiteral("Quenlow.sqlite")),
                                                 QStringLiteral(TARN_MODEL_PATH)))
        , _manager(std::make_unique<KTReminderManager>(*_database, std::make_shared<KTNoAccountCloudKitManager>()))
        , _screen(std::make_unique<KTCardViewController>(*_manager, std::make_shared<KTNoAccountCloudKitManager>(),
                                                         KTSettingsObject::sharedSettings()))
    {
        KTSettingsObject::sharedSettings().setWindowLayoutMode(mode);
        const QSize size = mode == KTWindowLayoutModeSmall ? kSmallWindowSize : kExtraLargeWindowSize;
        KTView& root = *_screen->view();
        platform::ui::View::of(*_window.contentView()).addSubview(root);
        _window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        _window.resize(size);
        _window.show();
        root.setFrame(QRectF(kBand, 0, size.width() - kBand, size.height()));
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

// One scene at a time, made again when the benchmark asks for another mode.
Scene& scene(KTWindowLayoutMode mode)
{
    static std::unique_ptr<Scene> shared;
    static KTWindowLayoutMode sharedMode = KTWindowLayoutModeSmall;
    if (!shared || sharedMode != mode) {
        shared.reset();
        shared = std::make_unique<Scene>(mode);
        sharedMode = mode;
    }
    return *shared;
}

// One complete, from the decision to the next card at rest; the time of an
// iteration is the mean time from one frame of the animation to the next.
void FlyOutFrame(benchmark::State& state, KTWindowLayoutMode mode)
{
    Scene& stage = scene(mode);
    FrameRecorder& recorder = frameRecorder();
    double intervals = 0;
    double seconds = 0;
    double late = 0;
    double repaints = 0;
    double busy = 0;
    for (auto _ : state) {
        stage.refill();
        const std::size_t before = stage.screen().reminders().size();
        const int startCount = stage.repaints().count;
        recorder.takeFrames();
        const double busyBefore = mainThreadSeconds();
        stage.screen().shouldCompleteTopCard();
        if (!stage.waitForRest(before)) {
            state.SkipWithError("the stack did not come to rest");
            return;
        }
        busy += mainThreadSeconds() - busyBefore;
        const std::vector<qint64> frames = recorder.takeFrames();
        if (frames.size() < 2) {
            state.SkipWithError("the fly-out was not animated");
            return;
        }
        const double span = double(frames.back() - frames.front()) / 1e9;
        for (std::size_t i = 1; i < frames.size(); ++i) {
            late += double(frames[i] - frames[i - 1]) / 1e6 > kLateFrameMilliseconds ? 1 : 0;
        }
        intervals += double(frames.size() - 1);
        seconds += span;
        repaints += stage.repaints().count - startCount;
        state.SetIterationTime(span / double(frames.size() - 1));
    }
    state.counters["fps"] = intervals / seconds;
    state.counters["late"] = late;
    state.counters["repaints"] = repaints / double(state.iterations());
    // The main thread's work per frame, against the 16.7 ms of a 60 Hz frame.
    state.counters["busy_ms"] = 1000 * busy / intervals;
}

// The same completes, timed as a whole: the swipe's decision to the next card at rest.
void SwipeToRest(benchmark::State& state, KTWindowLayoutMode mode)
{
    Scene& stage = scene(mode);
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
void PlainRepaint(benchmark::State& state, KTWindowLayoutMode mode)
{
    Scene& stage = scene(mode);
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

BENCHMARK_CAPTURE(PlainRepaint, mode0, KTWindowLayoutModeSmall)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FlyOutFrame, mode0, KTWindowLayoutModeSmall)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(SwipeToRest, mode0, KTWindowLayoutModeSmall)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(PlainRepaint, mode3, KTWindowLayoutModeExtraLarge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FlyOutFrame, mode3, KTWindowLayoutModeExtraLarge)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);
BENCHMARK_CAPTURE(SwipeToRest, mode3, KTWindowLayoutModeExtraLarge)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(20);

int main(int argc, char** argv)
{
    return bench::runGuiBenchmarks(argc, argv,
                                   {{"FlyOutFrame/mode0", "PlainRepaint/mode0"},
                                    {"SwipeToRest/mode0", "PlainRepaint/mode0"},
                                    {"FlyOutFrame/mode3", "PlainRepaint/mode3"},
                                    {"SwipeToRest/mode3", "PlainRepaint/mode3"}});
}
