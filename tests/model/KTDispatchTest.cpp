/*
 * Checks which thread runs the blocks given to the dispatch functions, and whether they run before
 * the call returns. Worker threads are joined first, then tests::runUntil waits for queued blocks
 * while the locals they capture still exist.
 */
#include "model/KTDispatch.h"

#include "platform/core/Dispatch.h"

#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(KTDispatch, RunOnMainThreadIsImmediateThereAndQueuedElsewhere)
{
    bool ranInline = false;
    KTRunOnMainThread([&] { ranInline = true; });
    EXPECT_TRUE(ranInline);

    std::atomic<bool> returned{false};
    std::atomic<bool> ranOnMain{false};
    std::thread([&] {
        // The main thread sits in join() until returned is set, so a block queued for it finds
        // true, while one run inside the call would find false.
        KTRunOnMainThread([&] { ranOnMain = platform::dispatch::isMainThread() && returned; });
        returned = true;
    }).join();
    ASSERT_TRUE(tests::runUntil([&] { return ranOnMain.load(); }));
}

TEST(KTDispatch, AfterDelayNeverRunsBeforeReturningAndArrivesFromAnyThread)
{
    bool fromMain = false;
    KTRunOnMainThreadAfterDelay([&] { fromMain = true; }, 0);
    EXPECT_FALSE(fromMain);

    std::atomic<bool> fromBackground{false};
    std::thread([&] {
        KTRunOnMainThreadAfterDelay([&] { fromBackground = platform::dispatch::isMainThread(); }, 0.01);
    }).join();
    ASSERT_TRUE(tests::runUntil([&] { return fromMain && fromBackground; }));
}

TEST(KTDispatch, EmptyBlocksDoNothing)
{
    KTRunOnMainThread({});
    KTRunOnMainThreadAfterDelay({}, 0);
    KTRunOnNewSerialQueue({});
    tests::drainMainQueue();
    SUCCEED();
}

TEST(KTDispatch, NewSerialQueueRunsOffTheMainThread)
{
    std::atomic<int> offMain{0};
    for (int i = 0; i < 3; ++i) {
        // A run on the main thread adds 100, so two runs elsewhere and one there give 102 and fail
        // the equality check.
        KTRunOnNewSerialQueue([&] { offMain += platform::dispatch::isMainThread() ? 100 : 1; });
    }
    ASSERT_TRUE(tests::runUntil([&] { return offMain >= 3; }));
    EXPECT_EQ(offMain, 3);
}
