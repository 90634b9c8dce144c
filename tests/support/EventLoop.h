#pragma once

#include <chrono>
#include <functional>

namespace tests {

// Runs the main event loop until the condition holds or the time-out passes;
// returns whether the condition held.
bool runUntil(const std::function<bool()>& condition,
              std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Runs the main event loop for the given time.
void runFor(std::chrono::milliseconds duration);

// Runs everything already queued on the main queue, and what that queues in turn.
void drainMainQueue();

} // namespace tests
