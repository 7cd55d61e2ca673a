/*
 * Tests the projection supervisor by giving it a shell script as its program and calling check()
 * by hand, with hooks that record what it reports. ProjectionSupervisor::start launches the
 * program for a screen index and window mode. Each check() looks at the process and may act
 * through the Hooks: it hands a new pipe to restarted, sends a reason to gave_up, and asks wanted
 * whether the window backend should run at all. Scripts append their arguments to a starts file
 * beside themselves, so a test can count launches and read their flags. The cases are a killed
 * process being replaced, three quick failures ending the retries, nothing replaced after stop(),
 * and a backend switched off and on three times without any of it counting as failure.
 */
#include "output/projection_supervisor.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace vormelle::testing {
namespace {

    using namespace std::chrono_literals;

    // A stand-in for the projection program: a script that ignores its arguments.
    std::filesystem::path script(const ScratchDir& dir, const std::string& name, const std::string& body)
    {
        const std::filesystem::path path = dir / name;
        // The temporary ofstream is destroyed at the end of this statement, which flushes and
        // closes the file before chmod makes it executable and before anything launches it.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        return path;
    }

    // Collects what the supervisor reports through its hooks. The lambdas capture this, so a
    // Recorded must outlive every check() call made with its hooks.
    struct Recorded {
        std::vector<std::shared_ptr<ipc::MessagePipe>> pipes;
        std::vector<std::string> reasons;
        // The window backend's running state, as the console reports it.
        bool wanted = true;

        ProjectionSupervisor::Hooks hooks()
        {
            // Designated initializers must follow the member order declared in Hooks: restarted,
            // gave_up, wanted.
            return { .restarted = [this](std::shared_ptr<ipc::MessagePipe> pipe) { pipes.push_back(std::move(pipe)); },
                .gave_up = [this](const std::string& reason) { reasons.push_back(reason); },
                .wanted = [this] { return wanted; } };
        }
    };

    // Checks a few times a second, as the console does, until `done` or five seconds.
    template <typename Done> void check_until(ProjectionSupervisor& supervisor, Recorded& recorded, Done done)
    {
        // At most 100 rounds of 50 ms, about five seconds. done is tested before each round, so a
        // condition that is already met costs no check() call.
        for (int attempt = 0; attempt < 100 && !done(); ++attempt) {
            supervisor.check(recorded.hooks());
            std::this_thread::sleep_for(50ms);
        }
    }

    TEST(ProjectionSupervisor, AKilledProcessIsReplacedOnTheSameDisplayWithAFreshPipe)
    {
        const ScratchDir dir;
        // The script logs its arguments and then execs sleep, so the supervised pid becomes the
        // sleep process itself and killing that pid ends the program.
        const auto program = script(dir, "projection", "echo \"$@\" >> \"$(dirname \"$0\")/starts\"; exec sleep 30");
        const auto supervisor = ProjectionSupervisor::start(2, ProjectionWindow::windowed, program);
        // Kept so they can be compared after the restart: the new pipe and the new pid must both
        // differ from these.
        const std::shared_ptr<ipc::MessagePipe> first_pipe = supervisor->pipe();
        const pid_t first = supervisor->pid();
        Recorded recorded;
        // Three checks while the process is still running must report nothing.
        for (int i = 0; i < 3; ++i)
            supervisor->check(recorded.hooks());
        EXPECT_TRUE(recorded.pipes.empty()) << "a running projection is left alone";

        // Killed once it has started for good (its shell has written its line), not while it is still starting.
        for (int attempt = 0; attempt < 100 && !std::filesystem::exists(dir / "starts"); ++attempt)
            std::this_thread::sleep_for(50ms);
        ::kill(first, SIGKILL);
        // Polls until restarted fires. Exactly one pipe must arrive, and it must be the same
        // shared object the supervisor now returns from pipe().
        check_until(*supervisor, recorded, [&] { return !recorded.pipes.empty(); });
        ASSERT_EQ(recorded.pipes.size(), 1u);
        EXPECT_EQ(recorded.pipes[0], supervisor->pipe());
        EXPECT_NE(recorded.pipes[0], first_pipe);
        EXPECT_NE(supervisor->pid(), first);
        EXPECT_TRUE(first_pipe->peer_closed()) << "the old pipe is closed once the new one is handed over";
        EXPECT_TRUE(recorded.reasons.empty());
        supervisor->stop();
        std::ifstream starts(dir / "starts");
        std::string line;
        std::vector<std::string> lines;
        // Each line is cut at --pipe-fd so only the screen and window flags are compared. The
        // first launch and the restart must both carry --screen 2 --windowed.
        while (std::getline(starts, line))
            lines.push_back(line.substr(0, line.find(" --pipe-fd")));
        EXPECT_EQ(lines, (std::vector<std::string> { "--screen 2 --windowed", "--screen 2 --windowed" }));
    }

    TEST(ProjectionSupervisor, ThreeEndsWithinAMinuteStopTheRetries)
    {
        const ScratchDir dir;
        // The script exits with status 3 at once, so every launch ends almost immediately.
        const auto supervisor
            = ProjectionSupervisor::start(0, ProjectionWindow::full_screen, script(dir, "projection", "exit 3"));
        Recorded recorded;
        check_until(*supervisor, recorded, [&] { return !recorded.reasons.empty(); });
        // The first launch ends (failure 1) and restart 1 follows. It ends (failure 2) and restart
        // 2 follows. It ends (failure 3) and gave_up fires instead of a third restart. The result
        // is two pipes and one reason.
        EXPECT_EQ(recorded.pipes.size(), 2u) << "two restarts, then the third end stops them";
        EXPECT_EQ(
            recorded.reasons, (std::vector<std::string> { "Projection restarts stopped: 3 failures within a minute" }));
        EXPECT_TRUE(supervisor->gave_up());
        // Further checks after giving up must neither restart the program nor report the reason a
        // second time.
        for (int i = 0; i < 5; ++i) {
            supervisor->check(recorded.hooks());
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_EQ(recorded.pipes.size(), 2u) << "no restart after giving up";
        EXPECT_EQ(recorded.reasons.size(), 1u);
    }

    TEST(ProjectionSupervisor, AProcessThatEndsAfterStopIsNotReplaced)
    {
        const ScratchDir dir;
        const auto supervisor
            = ProjectionSupervisor::start(0, ProjectionWindow::full_screen, script(dir, "projection", "exec sleep 30"));
        // Stopped before any check, so however the process ends afterwards, no restart and no
        // reason may follow.
        supervisor->stop();
        Recorded recorded;
        for (int i = 0; i < 5; ++i) {
            supervisor->check(recorded.hooks());
            std::this_thread::sleep_for(20ms);
        }
        EXPECT_TRUE(recorded.pipes.empty());
        EXPECT_TRUE(recorded.reasons.empty());
    }

    TEST(ProjectionSupervisor, AStoppedWindowBackendEndsTheWindowWithoutRestartsUntilItIsStartedAgain)
    {
        const ScratchDir dir;
        // The stand-in ends as the real window does on the backend's quit.
        const auto program = script(dir, "projection", "echo start >> \"$(dirname \"$0\")/starts\"; exec sleep 30");
        const auto supervisor = ProjectionSupervisor::start(0, ProjectionWindow::full_screen, program);
        Recorded recorded;
        for (int attempt = 0; attempt < 100 && !std::filesystem::exists(dir / "starts"); ++attempt)
            std::this_thread::sleep_for(50ms);
        // Three stops and starts within a minute: each stop is asked for, so none counts as a failure.
        for (int round = 0; round < 3; ++round) {
            // wanted is cleared before the kill, so the check that sees the process gone already
            // finds the backend unwanted and leaves it down.
            recorded.wanted = false;
            ::kill(supervisor->pid(), SIGTERM);
            // The supervisor's pid() reads -1 once it has no running process.
            check_until(*supervisor, recorded, [&] { return supervisor->pid() == -1; });
            EXPECT_EQ(supervisor->pid(), -1) << "round " << round;
            for (int i = 0; i < 5; ++i) {
                supervisor->check(recorded.hooks());
                std::this_thread::sleep_for(20ms);
            }
            // pipes holds only the restarts of earlier rounds, so while wanted is false its size
            // still equals round.
            EXPECT_EQ(recorded.pipes.size(), static_cast<std::size_t>(round)) << "no restart while stopped";

            // With wanted true again, a later check relaunches the program. In round 0, pipes
            // grows from 0 to 1.
            recorded.wanted = true;
            check_until(
                *supervisor, recorded, [&] { return recorded.pipes.size() == static_cast<std::size_t>(round + 1); });
            ASSERT_EQ(recorded.pipes.size(), static_cast<std::size_t>(round + 1)) << "started again, round " << round;
            EXPECT_EQ(recorded.pipes.back(), supervisor->pipe());
            EXPECT_GT(supervisor->pid(), 0);
        }
        // Three stops well within a minute leave no reason and no give-up, unlike the three exits
        // in the earlier test.
        EXPECT_TRUE(recorded.reasons.empty());
        EXPECT_FALSE(supervisor->gave_up());
        supervisor->stop();
    }

} // namespace
} // namespace vormelle::testing
