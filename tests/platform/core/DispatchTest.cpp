/*
 * Exercises the main-thread dispatch functions, the detached one and SerialQueue with real
 * threads. The main-thread tests submit blocks first, check that nothing has run yet, and then let
 * tests::runUntil wait for a condition. Several queue tests use sync as a barrier instead: once it
 * returns, everything queued earlier has finished, so plain variables written by the blocks can be
 * read without a lock.
 */
#include "platform/core/Dispatch.h"
#include "platform/core/SerialQueue.h"

#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace platform::dispatch;
using namespace std::chrono_literals;

TEST(Dispatch, MainAsyncRunsLaterOnTheMainThreadInOrder)
{
    std::vector<int> order;
    std::atomic<int> fromBackground{0};
    mainAsync([&] { order.push_back(1); });
    // The join makes sure the background submission has happened before the test goes on. The
    // block stores 1 or -1, which leaves 0 to mean that it has not run yet.
    std::thread([&] { mainAsync([&] { fromBackground = isMainThread() ? 1 : -1; }); }).join();
    mainAsync([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty()) << "nothing may run before the caller returns";
    ASSERT_TRUE(tests::runUntil([&] { return order.size() == 2 && fromBackground != 0; }));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(fromBackground, 1);
}

TEST(Dispatch, MainAfterWaitsForItsDelayAndNeverRunsSynchronously)
{
    bool zero = false;
    bool later = false;
    // Taken before either delay is requested, so the measured wait covers the whole 50 ms.
    const auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration waited{};
    mainAfter(0ns, [&] { zero = true; });
    mainAfter(50ms, [&] {
        later = true;
        waited = std::chrono::steady_clock::now() - start;
    });
    EXPECT_FALSE(zero);
    ASSERT_TRUE(tests::runUntil([&] { return zero && later; }));
    EXPECT_GE(waited, 50ms);
}

TEST(SerialQueue, RunsBlocksInOrderOnOneThreadAndSyncWaits)
{
    SerialQueue queue;
    std::vector<int> order;
    std::thread::id first;
    std::atomic<bool> sameThread{true};
    for (int i = 0; i < 100; ++i) {
        queue.async([&, i] {
            // Block 0 records its thread and the other 99 compare theirs with it. Neither first
            // nor order needs a lock, because the queue runs one block at a time.
            if (i == 0) {
                first = std::this_thread::get_id();
            } else if (std::this_thread::get_id() != first) {
                sameThread = false;
            }
            order.push_back(i);
        });
    }
    bool nestedRanInline = false;
    // The inner sync comes from a block of the same queue. Waiting for its turn would deadlock, so
    // it has to run at once.
    queue.sync([&] { queue.sync([&] { nestedRanInline = queue.isCurrent(); }); });
    ASSERT_EQ(order.size(), 100u) << "sync returns after everything queued before it";
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_TRUE(sameThread);
    EXPECT_TRUE(nestedRanInline);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, DestructionRunsWhatIsQueued)
{
    std::atomic<int> ran{0};
    {
        // The queue goes out of scope right after the submissions, so reaching 10 depends on its
        // destructor finishing the blocks that are left.
        SerialQueue queue;
        for (int i = 0; i < 10; ++i) {
            queue.async([&] {
                std::this_thread::sleep_for(1ms);
                ++ran;
            });
        }
    }
    EXPECT_EQ(ran, 10);
}

TEST(SerialQueue, SyncOnAnIdleQueueRunsOnTheCallerAndKeepsOrder)
{
    SerialQueue queue;
    SerialQueue other;
    std::mutex orderMutex;
    std::vector<int> order;
    const auto note = [&](int step) {
        std::lock_guard lock(orderMutex);
        order.push_back(step);
    };
    std::thread::id ranOn;
    bool reentered = false;
    queue.sync([&] {
        ranOn = std::this_thread::get_id();
        // Submitted while the block runs here, it waits for the block to end.
        queue.async([&] { note(3); });
        // Leaves time for the async block to run too early; its 3 would then land before the 1.
        std::this_thread::sleep_for(20ms);
        note(1);
        // Back to this queue through another one, it runs inline instead of waiting for itself.
        other.sync([&] { queue.sync([&] { reentered = queue.isCurrent() && other.isCurrent(); }); });
        note(2);
    });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(reentered);
    EXPECT_FALSE(queue.isCurrent());
    // Works as a barrier, so that the 3 is in the list before it is compared.
    queue.sync([] {});
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    // With blocks queued, sync waits for them on the queue's thread.
    std::atomic<bool> open{false};
    // Holds the queue's thread until the opener has noted 0, which is why 0 comes before 4 and 5
    // in the final order.
    queue.async([&] {
        while (!open) {
            std::this_thread::yield();
        }
    });
    queue.async([&] { note(4); });
    std::thread opener([&] {
        std::this_thread::sleep_for(20ms);
        note(0);
        open = true;
    });
    queue.sync([&] {
        ranOn = std::this_thread::get_id();
        note(5);
    });
    opener.join();
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 0, 4, 5}));
}

TEST(SerialQueue, BlocksNeverOverlapAndKeepEachSubmittersOrderUnderContention)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 400;
    SerialQueue queue;
    std::atomic<bool> inside{false};
    std::atomic<int> overlaps{0};
    // Unguarded: only the queue keeps the blocks apart.
    int count = 0;
    std::vector<int> lastRound(kThreads, -1);
    int outOfOrder = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                const auto block = [&, t, round] {
                    // exchange returns the previous value, so true means that another block is
                    // still between here and the reset at the end.
                    if (inside.exchange(true)) {
                        ++overlaps;
                    }
                    ++count;
                    // A submitter's rounds must rise strictly: 4 followed by 4 or 3 would count as
                    // out of order, while the initial -1 lets round 0 pass.
                    outOfOrder += lastRound[t] >= round ? 1 : 0;
                    lastRound[t] = round;
                    inside = false;
                };
                // About a third of the rounds go through async, and adding t shifts them for each
                // thread: with t = 1 they are rounds 2, 5, 8 and so on.
                if ((round + t) % 3 == 0) {
                    queue.async(block);
                } else {
                    queue.sync(block);
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // A thread's last round can be an async one (399 + 0 is divisible by 3), so the queue may
    // still hold blocks after the joins.
    queue.sync([] {});
    EXPECT_EQ(overlaps, 0);
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(count, kThreads * kRounds);
}

TEST(Dispatch, DetachedBlocksRunConcurrently)
{
    // Each block waits for the other: they can only both finish when they run at once.
    std::atomic<int> arrived{0};
    std::atomic<int> finished{0};
    for (int i = 0; i < 2; ++i) {
        detached([&] {
            ++arrived;
            // Bounds the spinning, so that a block whose partner never starts still ends.
            const auto deadline = std::chrono::steady_clock::now() + 5s;
            while (arrived < 2 && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::yield();
            }
            ++finished;
        });
    }
    ASSERT_TRUE(tests::runUntil([&] { return finished == 2; }));
    EXPECT_EQ(arrived, 2);
}
