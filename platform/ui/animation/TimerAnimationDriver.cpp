/*
 * Drives frames from a QTimer that is created on the first start and reused after a stop.
 */
#include "platform/ui/animation/TimerAnimationDriver.h"

#include <QTimer>

namespace platform::ui {

namespace {

constexpr int kFrameIntervalMilliseconds = 16;

} // namespace

TimerAnimationDriver::TimerAnimationDriver() = default;

TimerAnimationDriver::~TimerAnimationDriver() = default;

void TimerAnimationDriver::start(Frame frame)
{
    _frame = std::move(frame);
    if (!_timer) {
        _timer = std::make_unique<QTimer>();
        _timer->setTimerType(Qt::PreciseTimer);
        _timer->setInterval(kFrameIntervalMilliseconds);
        // The member is read at each timeout, so a later start() with another function needs no
        // new connection.
        QObject::connect(_timer.get(), &QTimer::timeout, [this] {
            if (_frame) {
                _frame();
            }
        });
    }
    _timer->start();
}

void TimerAnimationDriver::stop()
{
    if (_timer) {
        // The frame function is kept, since the animator may stop the driver from inside it.
        _timer->stop();
    }
}

bool TimerAnimationDriver::isRunning() const
{
    return _timer && _timer->isActive();
}

} // namespace platform::ui
