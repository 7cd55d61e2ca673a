// "vormelle-tool run --osc" with the real projection window under X: a datagram sent as a show-control desk sends it
// changes what the projection draws, read back from the screen.

#include "core/project/project_io.h"
#include "support/osc_sender.h"
#include "support/running_program.h"
#include "support/scratch_dir.h"
#include "x_screen.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <regex>

namespace vormelle::testing {
namespace {

    using namespace std::chrono_literals;

    TEST(ToolOscEndToEnd, NextOverOscAdvancesWhatTheProjectionDraws)
    {
        if (std::getenv("DISPLAY") == nullptr || std::system("xdpyinfo >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs an X display (run under scripts/with-display)";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs xdotool";
        const ScratchAppDir app;
        const ScopedEnvironment renderer("SDL_RENDER_DRIVER", "software");
        const ScopedEnvironment video("SDL_VIDEODRIVER", "x11");
        const ScratchDir dir;
        const std::string long_slide = "Voici une replique tres longue qui remplit le cadre de projection de mots "
                                       "nombreux afin que son dessin allume bien plus de points que la premiere";
        const auto show = save_project(dir / "show.sproj", { "Oui.", long_slide }, std::vector<std::string> { "", "" },
            nlohmann::ordered_json::object(), ProjectSaveOptions { true, false, false });
        const int port = free_udp_port();

        RunningProgram run("vormelle-tool",
            { "run", show.string(), "--screen", "0", "--osc", "127.0.0.1:" + std::to_string(port) },
            dir / "stderr.txt");
        const auto first = run.read_line(60s);
        ASSERT_TRUE(first) << read_file(dir / "stderr.txt");
        EXPECT_EQ(nlohmann::json::parse(*first)["slide"], 1);
        std::smatch pid;
        const std::string log = read_file(dir / "stderr.txt");
        ASSERT_TRUE(std::regex_search(log, pid, std::regex("started with PID (\\d+)"))) << log;
        const std::string projection = wait_for_window("--pid " + pid[1].str());
        ASSERT_FALSE(projection.empty()) << log;
        // The window maps a moment before it draws its first slide.
        long first_slide = lit_pixels_of_projection(projection);
        for (int attempt = 0; attempt < 20 && first_slide <= 0; ++attempt)
            first_slide = lit_pixels_of_projection(projection);
        ASSERT_GT(first_slide, 0) << "the first slide's text is drawn";

        ASSERT_TRUE(send_udp(port, osc_message("/vormelle/next")));
        const auto moved = run.read_line(20s);
        ASSERT_TRUE(moved);
        EXPECT_EQ(nlohmann::json::parse(*moved)["slide"], 2);
        // Two lines of text light a few thousand more of the sampled pixels than one short word.
        constexpr long kLongerTextPixels = 1500;
        long next_slide = first_slide;
        for (int attempt = 0; attempt < 20 && next_slide < first_slide + kLongerTextPixels; ++attempt)
            next_slide = lit_pixels_of_projection(projection);
        EXPECT_GT(next_slide, first_slide + kLongerTextPixels) << "the long second slide is drawn after /next";

        run.write_line("quit");
        EXPECT_EQ(run.finish(20s), 0);
    }

} // namespace
} // namespace vormelle::testing
