#include "support/run_program.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <sstream>

namespace vormelle::testing {
namespace {

    const char* kPlay = "Alice: Bonjour tout le monde.\n\n# SON: pluie\n\nBob: Salut Alice.\n\n#BLACK\n\n"
                        "Alice: Très bien.\n";

    std::vector<nlohmann::json> state_lines(const std::string& output)
    {
        std::vector<nlohmann::json> lines;
        std::istringstream stream(output);
        for (std::string line; std::getline(stream, line);)
            lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    TEST(ToolRun, DrivesTheShowFromStandardInputWithoutAWindow)
    {
        ScratchDir dir;
        const auto play = dir.write("play.txt", kPlay);
        const ProgramResult result = run_program("vormelle-tool", { "run", play.string(), "--no-window" }, {},
            "next\nnext\ngoto 2\nblackout\nnext\nresume\nbogus\ngoto x\nlock\npause\nprev\nsend\nlast\nunlock\npanic\n"
            "quit\nnext\n");
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        const auto lines = state_lines(result.standard_output);
        ASSERT_EQ(lines.size(), 17U) << result.standard_output;
        EXPECT_EQ(lines[0]["slide"], 1);
        EXPECT_EQ(lines[0]["slide_count"], 5);
        EXPECT_EQ(lines[0]["projected_text"], "Alice: Bonjour tout le monde.");
        EXPECT_EQ(lines[1]["slide"], 2);
        EXPECT_EQ(lines[1]["projected_text"], "") << "a sound cue stays off the projection";
        EXPECT_EQ(lines[2]["slide"], 3);
        EXPECT_EQ(lines[3]["slide"], 2);
        EXPECT_EQ(lines[4]["output_state"], "blackout");
        EXPECT_EQ(lines[5]["slide"], 3);
        EXPECT_EQ(lines[5]["projected_text"], "");
        EXPECT_EQ(lines[6]["output_state"], "normal");
        EXPECT_EQ(lines[6]["projected_text"], "Bob: Salut Alice.");
        EXPECT_EQ(lines[6]["text_role"], "normal");
        EXPECT_EQ(lines[7]["error"], "Unknown command: bogus");
        EXPECT_TRUE(lines[8].contains("error"));
        EXPECT_EQ(lines[9]["live_lock"], true);
        EXPECT_EQ(lines[10]["output_state"], "paused");
        EXPECT_EQ(lines[11]["slide"], 2);
        EXPECT_EQ(lines[11]["projected_text"], "Bob: Salut Alice.") << "paused holds the slide";
        EXPECT_EQ(lines[12]["output_state"], "normal");
        EXPECT_EQ(lines[13]["slide"], 5);
        EXPECT_EQ(lines[13]["projected_text"], "Alice: Très bien.");
        EXPECT_EQ(lines[14]["live_lock"], false);
        EXPECT_EQ(lines[15]["output_state"], "panic_black");
        EXPECT_EQ(lines[16]["output_state"], "panic_black") << "quit ends the run: the last next is not read";
    }

    TEST(ToolRun, EndOfInputStopsAndAMissingFileIsAnError)
    {
        ScratchDir dir;
        const auto play = dir.write("play.txt", kPlay);
        const ProgramResult ended = run_program("vormelle-tool", { "run", play.string(), "--no-window" }, {}, "next");
        EXPECT_EQ(ended.exit_status, 0);
        EXPECT_EQ(state_lines(ended.standard_output).size(), 2U);
        const ProgramResult missing
            = run_program("vormelle-tool", { "run", (dir / "nothing.odt").string(), "--no-window" }, {}, "");
        EXPECT_EQ(missing.exit_status, 1);
        EXPECT_NE(missing.standard_error.find("Cannot import"), std::string::npos);
        EXPECT_EQ(missing.standard_output, "");
    }

    TEST(ToolRun, RunsTheRealProjectionWindow)
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display (scripts/with-display)";
        ScratchDir dir;
        ScratchAppDir app;
        const auto play = dir.write("play.txt", kPlay);
        const ProgramResult result = run_program("vormelle-tool", { "run", play.string(), "--screen", "0" },
            { { "SDL_VIDEODRIVER", "x11" } }, "next\ngoto 3\nblackout\nresume\nquit\n");
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        const auto lines = state_lines(result.standard_output);
        ASSERT_EQ(lines.size(), 6U) << result.standard_output << result.standard_error;
        EXPECT_EQ(lines[2]["projected_text"], "Bob: Salut Alice.");
        EXPECT_EQ(lines[5]["projected_text"], "Bob: Salut Alice.");
        EXPECT_NE(result.standard_error.find("Projection process started with PID"), std::string::npos);
        EXPECT_EQ(result.standard_error.find("Could not stop projection process"), std::string::npos)
            << result.standard_error;
    }

} // namespace
} // namespace vormelle::testing
