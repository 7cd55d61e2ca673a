// "vormelle-tool run" with the real projection window under X: when the projection process is killed during the
// show, a new one comes up by itself and the audience sees what they saw before, read back from the screen.

#include "core/project/project_io.h"
#include "support/running_program.h"
#include "support/scratch_dir.h"
#include "x_screen.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <regex>
#include <thread>

namespace vormelle::testing {
namespace {

    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;

    // The PIDs of the projection processes the run has started so far, from its log.
    std::vector<std::string> projection_pids(const std::filesystem::path& log_file)
    {
        std::vector<std::string> pids;
        const std::string log = read_file(log_file);
        const std::regex started("Projection process started with PID (\\d+)");
        for (auto match = std::sregex_iterator(log.begin(), log.end(), started); match != std::sregex_iterator();
             ++match)
            pids.push_back((*match)[1].str());
        return pids;
    }

    // Kills the newest projection process and waits for the run to start the next one; its window.
    std::string kill_and_wait_for_the_next_window(const std::filesystem::path& log_file)
    {
        const std::vector<std::string> before = projection_pids(log_file);
        if (before.empty())
            return {};
        ::kill(std::stoi(before.back()), SIGKILL);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::vector<std::string> now = projection_pids(log_file);
            if (now.size() > before.size())
                return wait_for_window("--pid " + now.back());
            std::this_thread::sleep_for(50ms);
        }
        return {};
    }

    long lit_pixels_once_drawn(const std::string& window)
    {
        long lit = 0;
        for (int attempt = 0; attempt < 20 && lit <= 0; ++attempt)
            lit = lit_pixels_of_projection(window);
        return lit;
    }

    TEST(ToolProjectionRestart, AKilledProjectionComesBackWithTheSlideAndABlackoutStaysBlack)
    {
        if (std::getenv("DISPLAY") == nullptr || std::system("xdpyinfo >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs an X display (run under scripts/with-display)";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs xdotool";
        const ScratchAppDir app;
        const ScopedEnvironment renderer("SDL_RENDER_DRIVER", "software");
        const ScopedEnvironment video("SDL_VIDEODRIVER", "x11");
        const ScratchDir dir;
        const auto show = save_project(dir / "show.sproj",
            { "Premier.", "Une replique assez longue pour allumer bien des points sur l'ecran de projection." },
            std::vector<std::string> { "", "" }, nlohmann::ordered_json::object(),
            ProjectSaveOptions { true, false, false });
        const auto log_file = dir / "stderr.txt";

        RunningProgram run("vormelle-tool", { "run", show.string(), "--screen", "0" }, log_file);
        ASSERT_TRUE(run.read_line(60s)) << read_file(log_file);
        run.write_line("next");
        ASSERT_TRUE(run.read_line(20s));
        ASSERT_EQ(projection_pids(log_file).size(), 1u) << read_file(log_file);
        const std::string first = wait_for_window("--pid " + projection_pids(log_file).back());
        ASSERT_FALSE(first.empty());
        const long slide = lit_pixels_once_drawn(first);
        ASSERT_GT(slide, 0) << "the second slide is drawn";

        const auto killed = Clock::now();
        const std::string second = kill_and_wait_for_the_next_window(log_file);
        ASSERT_FALSE(second.empty()) << read_file(log_file);
        const long again = lit_pixels_once_drawn(second);
        const auto back_after = Clock::now() - killed;
        EXPECT_GT(again, slide / 2) << "the new window draws the current slide";
        // The reading itself waits 0.7 s for the window to come on top; the slide was back before it.
        EXPECT_LT(back_after, 3s + 700ms)
            << "back after " << std::chrono::duration_cast<std::chrono::milliseconds>(back_after).count() << " ms";

        run.write_line("blackout");
        ASSERT_TRUE(run.read_line(20s));
        const std::string third = kill_and_wait_for_the_next_window(log_file);
        ASSERT_FALSE(third.empty()) << read_file(log_file);
        EXPECT_EQ(lit_pixels_of_projection(third), 0) << "a blackout stays black in the new window";
        EXPECT_EQ(lit_pixels_of_projection(third), 0);

        run.write_line("quit");
        EXPECT_EQ(run.finish(20s), 0);
        EXPECT_NE(read_file(log_file).find("Projection process restarted on display 0"), std::string::npos);
    }

} // namespace
} // namespace vormelle::testing
