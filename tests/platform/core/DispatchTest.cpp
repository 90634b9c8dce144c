#include "platform/core/Dispatch.h"
#include "platform/core/SerialQueue.h"

#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace platform::dispatch;
using namespace std::chrono_literals;

TEST(Dispatch, MainAsyncRunsLaterOnTheMainThreadInOrder)
{
    std::vector<int> order;
    std::atomic<int> fromBackground{0};
    mainAsync([&] { order.push_back(1); });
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
            if (i == 0) {
                first = std::this_thread::get_id();
            } else if (std::this_thread::get_id() != first) {
                sameThread = false;
            }
            order.push_back(i);
        });
    }
    bool nestedRanInline = false;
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

TEST(Dispatch, DetachedBlocksRunConcurrently)
{
    // Each block waits for the other: they can only both finish when they run at once.
    std::atomic<int> arrived{0};
    std::atomic<int> finished{0};
    for (int i = 0; i < 2; ++i) {
        detached([&] {
            ++arrived;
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
