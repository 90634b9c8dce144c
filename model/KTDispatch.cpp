#include "model/KTDispatch.h"

#include "platform/core/Dispatch.h"

#include <chrono>
#include <cmath>

namespace {

constexpr double kNanosecondsPerSecond = 1'000'000'000.0;

} // namespace

void KTRunOnMainThread(KTBlock block)
{
    if (!block) {
        return;
    }
    if (platform::dispatch::isMainThread()) {
        block();
    } else {
        platform::dispatch::mainAsync(std::move(block));
    }
}

void KTRunOnMainThreadAfterDelay(KTBlock block, double delay)
{
    if (!block) {
        return;
    }
    const double nanoseconds = delay * kNanosecondsPerSecond;
    // A delay too large to count (or not a number) waits as long as it can be
    // told to, instead of wrapping into the past.
    const auto wait = std::isfinite(nanoseconds) && nanoseconds < static_cast<double>(INT64_MAX)
                          ? std::chrono::nanoseconds(static_cast<std::int64_t>(nanoseconds))
                          : std::chrono::nanoseconds(INT64_MAX);
    if (platform::dispatch::isMainThread()) {
        platform::dispatch::mainAfter(wait, std::move(block));
    } else {
        // Scheduled from elsewhere, the block goes round the main queue once
        // more when its time comes.
        platform::dispatch::mainAfter(
            wait, [block = std::move(block)]() mutable { platform::dispatch::mainAsync(std::move(block)); });
    }
}

void KTRunOnNewSerialQueue(KTBlock block)
{
    if (block) {
        platform::dispatch::detached(std::move(block));
    }
}
