/*
 * Checks FanOutPool, which splits a count of items into ranges and runs a callback on them across
 * the calling thread and its helper threads. One test covers several thread counts, sizes and
 * minimum range sizes. It reuses each pool for three runs and requires every item to be visited
 * exactly once. The other requires large work to run on two threads at once, one of them the
 * caller.
 */
#include "web/fan_out_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace vormelle::web {
namespace {

    TEST(FanOutPool, EveryItemIsWorkedOnExactlyOnce)
    {
        struct Case {
            std::size_t threads;
            std::size_t count;
            std::size_t minimum_per_thread;
        };
        const Case cases[] = {
            { 1, 0, 64 }, { 1, 1000, 64 }, { 2, 0, 64 }, { 2, 1, 64 },
            { 2, 127, 64 }, // below two threads' minimum: the caller alone
            { 2, 128, 64 }, { 3, 10001, 1 }, { 4, 5, 1 }, // more threads than items
        };
        for (const Case& one : cases) {
            const std::size_t threads = one.threads;
            const std::size_t count = one.count;
            SCOPED_TRACE(::testing::Message() << threads << " threads, " << count << " items");
            FanOutPool pool(threads, "test");
            EXPECT_EQ(pool.threads(), threads);
            // The same pool runs several times: helpers must neither miss a run nor repeat one.
            for (int run = 0; run < 3; ++run) {
                // Counters are atomic because ranges run on different threads at once. Any count
                // other than 1 means an item was missed or repeated.
                std::vector<std::atomic<int>> visits(count);
                pool.run(
                    count,
                    [&](std::size_t begin, std::size_t end) {
                        ASSERT_LE(begin, end);
                        ASSERT_LE(end, count);
                        for (std::size_t index = begin; index < end; ++index)
                            ++visits[index];
                    },
                    one.minimum_per_thread);
                for (std::size_t index = 0; index < count; ++index)
                    ASSERT_EQ(visits[index].load(), 1) << "item " << index << ", run " << run;
            }
        }
    }

    TEST(FanOutPool, LargeWorkRunsOnTheCallerAndTheHelpersAtOnce)
    {
        FanOutPool pool(2, "test");
        std::mutex mutex;
        std::set<std::thread::id> workers;
        std::atomic<int> inside { 0 };
        std::atomic<bool> overlapped { false };
        pool.run(1000, [&](std::size_t, std::size_t) {
            {
                std::lock_guard lock(mutex);
                workers.insert(std::this_thread::get_id());
            }
            // Both ranges wait here for each other: they meet only if they really run side by side.
            ++inside;
            // The deadline stops the test from hanging if the ranges run one after another. In
            // that case overlapped stays false and the test fails instead.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (inside.load() < 2 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            if (inside.load() >= 2)
                overlapped = true;
        });
        EXPECT_TRUE(overlapped);
        EXPECT_EQ(workers.size(), 2u);
        EXPECT_TRUE(workers.count(std::this_thread::get_id())) << "the caller takes a share";
    }

} // namespace
} // namespace vormelle::web
