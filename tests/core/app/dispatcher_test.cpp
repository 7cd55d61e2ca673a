/*
 * Checks the two dispatchers. InlineDispatcher runs a task during post. ManualDispatcher queues
 * tasks, posted from any thread, until drain runs them in posting order and returns how many ran.
 */
#include "core/app/dispatcher.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vormelle {
namespace {

    TEST(InlineDispatcher, RunsAtOnce)
    {
        InlineDispatcher dispatcher;
        int runs = 0;
        dispatcher.post([&runs] { ++runs; });
        // An empty task is accepted and runs nothing, so the count stays at one.
        dispatcher.post({});
        EXPECT_EQ(runs, 1);
    }

    TEST(ManualDispatcher, RunsQueuedTasksInOrderOnDrain)
    {
        ManualDispatcher dispatcher;
        std::vector<int> order;
        dispatcher.post([&] {
            order.push_back(1);
            dispatcher.post([&] { order.push_back(3); });
        });
        dispatcher.post([&] { order.push_back(2); });
        EXPECT_TRUE(order.empty());
        EXPECT_EQ(dispatcher.pending(), 2U);
        // drain reports three because the task posted from inside the first task runs in the same
        // drain, after the task that was already queued.
        EXPECT_EQ(dispatcher.drain(), 3U);
        EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 }));
        EXPECT_EQ(dispatcher.pending(), 0U);
    }

    TEST(ManualDispatcher, AcceptsPostsFromOtherThreads)
    {
        ManualDispatcher dispatcher;
        int runs = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 250; ++i)
                    dispatcher.post([&runs] { ++runs; });
            });
        for (auto& thread : threads)
            thread.join();
        // Four threads posting 250 tasks each make 1000.
        EXPECT_EQ(dispatcher.drain(), 1000U);
        EXPECT_EQ(runs, 1000);
    }

} // namespace
} // namespace vormelle
