/*
 * Turns the Qt event loop by hand in short slices on the calling thread, so a test can wait
 * without handing control to exec().
 */
#include "tests/support/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace tests {

namespace {

constexpr int kSliceMilliseconds = 5;
constexpr int kDrainPasses = 8;

} // namespace

bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // The condition is tested before the time-out, so one that already holds, or comes true in the
    // last slice, still returns true.
    while (!condition()) {
        if (elapsed.elapsed() > timeout.count()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, kSliceMilliseconds);
        QThread::msleep(1);
    }
    return true;
}

void runFor(std::chrono::milliseconds duration)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < duration.count()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, kSliceMilliseconds);
        QThread::msleep(1);
    }
}

void drainMainQueue()
{
    // A fixed number of passes ends even when handlers keep queueing work.
    for (int pass = 0; pass < kDrainPasses; ++pass) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace tests
