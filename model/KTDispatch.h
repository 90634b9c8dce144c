#pragma once

#include <functional>

// Moving work between threads. These live with the data model, the lowest
// layer of the application, because the service, the sync and every screen
// use them alike.

using KTBlock = std::function<void()>;

// Runs the block on the main thread: at once when called there, else queued
// on the main queue. An empty block does nothing.
void KTRunOnMainThread(KTBlock block);

// Runs the block on the main thread once the delay (seconds) has passed;
// never before returning, also with a delay of 0. An empty block does nothing.
void KTRunOnMainThreadAfterDelay(KTBlock block, double delay);

// Runs the block on a new serial queue of its own; blocks of different calls
// are not ordered with each other. An empty block does nothing.
void KTRunOnNewSerialQueue(KTBlock block);
