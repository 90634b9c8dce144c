#pragma once

#include <chrono>
#include <functional>

namespace platform::dispatch {

using Block = std::function<void()>;

// Whether the calling thread is the main thread: the thread of the Qt
// application object's event loop.
bool isMainThread();

// Queues a block on the main queue, which the Qt event loop drains in
// submission order. Never runs the block before returning, even when called
// on the main thread. Callable from any thread.
void mainAsync(Block block);

// Queues a block on the main queue once the delay has passed (a delay of zero
// or less: on a later turn of the event loop). Callable from any thread.
void mainAfter(std::chrono::nanoseconds delay, Block block);

// Runs a block on a thread of its own, created for this call alone and gone
// once the block has run.
void detached(Block block);

} // namespace platform::dispatch
