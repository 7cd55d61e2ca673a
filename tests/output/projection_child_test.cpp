#include "output/projection_child.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <chrono>

namespace vormelle::testing {
namespace {

    using Clock = std::chrono::steady_clock;

    TEST(GracefulShutdown, AChildThatIgnoresQuitIsTerminatedAfterTheWait)
    {
        // A child that never reads its pipe: the quit command goes unanswered.
        ipc::ChildWithPipe started = ipc::start_child_with_pipe("/bin/sh", { "-c", "exec sleep 30" });
        ProjectionChild child { std::move(started.process),
            std::shared_ptr<ipc::MessagePipe>(std::move(started.pipe)) };
        ASSERT_TRUE(child.process->running());
        const auto begin = Clock::now();
        graceful_shutdown(child);
        const auto waited = Clock::now() - begin;
        EXPECT_FALSE(child.process->running());
        EXPECT_GE(waited, std::chrono::milliseconds(1400));
        EXPECT_TRUE(child.pipe->peer_closed());
        // The console's close runs the sequence a second time: harmless.
        EXPECT_NO_THROW(graceful_shutdown(child));
        EXPECT_EQ(child.pipe->send(nlohmann::ordered_json("late")), ipc::SendStatus::closed);
    }

    TEST(GracefulShutdown, AChildThatEndsAtOnceIsNotWaitedFor)
    {
        ipc::ChildWithPipe started = ipc::start_child_with_pipe("/bin/sh", { "-c", "exit 0" });
        ProjectionChild child { std::move(started.process),
            std::shared_ptr<ipc::MessagePipe>(std::move(started.pipe)) };
        ASSERT_TRUE(child.process->wait_for(std::chrono::seconds(5)).has_value());
        const auto begin = Clock::now();
        graceful_shutdown(child);
        EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(1400));
    }

    TEST(GracefulShutdown, NothingToStopIsFine)
    {
        ProjectionChild nothing;
        EXPECT_NO_THROW(graceful_shutdown(nothing));
    }

} // namespace
} // namespace vormelle::testing
