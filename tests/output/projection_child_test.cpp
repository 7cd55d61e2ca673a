/*
 * Checks how the controller stops and starts the projection child process. graceful_shutdown is
 * run against real child processes joined by a pipe: one that never reads its pipe, so the wait
 * must run out before the child is ended, and one that has already exited, so no wait happens. A
 * default ProjectionChild with nothing in it must not throw. start_projection_process is run
 * against a small shell script that records its command line, to check the arguments each kind of
 * window gets.
 */
#include "output/projection_child.h"

#include "support/log_capture.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace vormelle::testing {
namespace {

    using Clock = std::chrono::steady_clock;

    TEST(GracefulShutdown, AChildThatIgnoresQuitIsTerminatedAfterTheWait)
    {
        // A child that never reads its pipe: the quit command goes unanswered.
        ipc::ChildWithPipe started = ipc::start_child_with_pipe("/bin/sh", { "-c", "exec sleep 30" });
        // Process and pipe move into the ProjectionChild, leaving `started` without them, so only
        // `child` is used from here on.
        ProjectionChild child { std::move(started.process),
            std::shared_ptr<ipc::MessagePipe>(std::move(started.pipe)) };
        ASSERT_TRUE(child.process->running());
        const auto begin = Clock::now();
        graceful_shutdown(child);
        const auto waited = Clock::now() - begin;
        EXPECT_FALSE(child.process->running());
        // A lower bound of 1400 ms shows that the shutdown waited for the child before ending it;
        // the next test uses the same bound from the other side.
        EXPECT_GE(waited, std::chrono::milliseconds(1400));
        // After shutdown the pipe reports its far end closed, so the child's end of the socket
        // pair is gone too.
        EXPECT_TRUE(child.pipe->peer_closed());
        // The console's close runs the sequence a second time: harmless.
        EXPECT_NO_THROW(graceful_shutdown(child));
        // The pipe object outlives both shutdowns: sending on it is still allowed and yields the
        // closed status rather than an exception.
        EXPECT_EQ(child.pipe->send(nlohmann::ordered_json("late")), ipc::SendStatus::closed);
    }

    TEST(GracefulShutdown, AChildThatEndsAtOnceIsNotWaitedFor)
    {
        ipc::ChildWithPipe started = ipc::start_child_with_pipe("/bin/sh", { "-c", "exit 0" });
        ProjectionChild child { std::move(started.process),
            std::shared_ptr<ipc::MessagePipe>(std::move(started.pipe)) };
        // Waiting here first makes sure the child has already exited, so the time measured below
        // belongs to graceful_shutdown alone.
        ASSERT_TRUE(child.process->wait_for(std::chrono::seconds(5)).has_value());
        const auto begin = Clock::now();
        graceful_shutdown(child);
        // Staying under the 1400 ms that the ignoring child needed shows that an exited child is
        // not given the full wait.
        EXPECT_LT(Clock::now() - begin, std::chrono::milliseconds(1400));
    }

    TEST(StartProjectionProcess, TheChildIsToldTheDisplayAndWhetherToOpenAMovableWindow)
    {
        struct Case {
            const char* name;
            ProjectionWindow window;
            const char* expected_arguments;
        };
        // Both cases use display 1 and change only the window kind; the windowed case adds
        // --windowed between the screen number and the pipe descriptor.
        const Case cases[] {
            { "full screen", ProjectionWindow::full_screen, "--screen 1 --pipe-fd" },
            { "movable window", ProjectionWindow::windowed, "--screen 1 --windowed --pipe-fd" },
        };
        for (const Case& test : cases) {
            SCOPED_TRACE(test.name);
            // A fresh directory for each case, so one case's arguments file can't satisfy the
            // next.
            ScratchDir dir;
            // Stands in for the projection program: writes down how it was started.
            const std::filesystem::path program
                = dir.write("projection", "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/arguments\"\n");
            // The script has to be executable to be started; owner_all gives the owner read, write
            // and execute.
            std::filesystem::permissions(program, std::filesystem::perms::owner_all);
            ProjectionChild child = start_projection_process(1, test.window, program);
            // The script exits right after writing, so waiting for it ensures the arguments file
            // is complete before it is read.
            ASSERT_TRUE(child.process->wait_for(std::chrono::seconds(10)).has_value());
            // rfind with position 0 is a prefix test: it returns 0 only when the file begins with
            // the expected text, which leaves room for the descriptor number after --pipe-fd.
            EXPECT_EQ(read_file(dir / "arguments").rfind(test.expected_arguments, 0), 0u)
                << read_file(dir / "arguments");
            graceful_shutdown(child);
        }
    }

    TEST(GracefulShutdown, NothingToStopIsFine)
    {
        // A default-built ProjectionChild that was never started.
        ProjectionChild nothing;
        EXPECT_NO_THROW(graceful_shutdown(nothing));
    }

} // namespace
} // namespace vormelle::testing
