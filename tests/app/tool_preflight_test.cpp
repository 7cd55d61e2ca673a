/*
 * Runs the tool's preflight command on projects saved in a scratch folder and checks its exit
 * status and its text and JSON reports. It exits 0 when every slide fits, 3 when a slide overflows
 * or autofit cannot fit it, and 1 for usage errors and unreadable files. The fixture keeps the
 * tool's configuration inside the scratch folder and writes every project to the same show.sproj
 * path.
 */
#include "core/project/project_io.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    namespace fs = std::filesystem;
    using testing::run_program;
    using testing::ScratchDir;

    class ToolPreflight : public ::testing::Test {
    protected:
        // Pointing XDG_CONFIG_HOME into the scratch folder keeps the user's configuration out of
        // the run.
        testing::ProgramResult tool(const std::vector<std::string>& arguments)
        {
            return run_program("vormelle-tool", arguments, { { "XDG_CONFIG_HOME", (m_dir / "config").string() } });
        }

        // Every call saves to show.sproj and overwrites the project of the previous call.
        fs::path project(const std::vector<std::string>& slides)
        {
            return save_project(
                m_dir / "show.sproj", slides, std::nullopt, {}, ProjectSaveOptions { true, false, false });
        }

        ScratchDir m_dir;
    };

    TEST_F(ToolPreflight, ExitsZeroWhenEverySlideFits)
    {
        const auto result = tool({ "preflight", project({ "Bonjour", "#BLACK" }).string() });
        EXPECT_EQ(result.exit_status, 0) << result.standard_error;
        // Both slides are counted, the "#BLACK" slide included.
        EXPECT_EQ(result.standard_output, "Preflight OK: 2 slides checked\n");
    }

    TEST_F(ToolPreflight, ListsEachFailingSlideAndExitsThree)
    {
        // 90 letters are about 1,940 px wide at 40 px: wider than the 1,680 px of the default frame's text area.
        const std::string wide(90, 'y');
        const fs::path file = project({ "Bonjour", wide });
        const auto text = tool({ "preflight", file.string() });
        EXPECT_EQ(text.exit_status, 3) << text.standard_error;
        // The text report numbers slides from 1, so the wide slide is slide 2.
        EXPECT_NE(text.standard_output.find("Slide 2 ["), std::string::npos) << text.standard_output;
        EXPECT_NE(text.standard_output.find("40 px: horizontal overflow: line wider than projection frame\n"),
            std::string::npos)
            << text.standard_output;
        EXPECT_TRUE(text.standard_output.ends_with("Preflight: 1 issue(s) over 2 slides\n"));

        // With --json the same project gives the same exit status and one issue, numbered 2 and
        // labelled only as horizontal overflow.
        const auto json = tool({ "preflight", file.string(), "--json" });
        EXPECT_EQ(json.exit_status, 3);
        const auto report = nlohmann::json::parse(json.standard_output);
        EXPECT_FALSE(report["ok"]);
        ASSERT_EQ(report["issues"].size(), 1U);
        EXPECT_EQ(report["issues"][0]["slide_number"], 2);
        EXPECT_EQ(report["issues"][0]["labels"], nlohmann::json({ "horizontal overflow" }));
    }

    TEST_F(ToolPreflight, AutofitSavesTheFittedProject)
    {
        const fs::path file = project({ std::string(90, 'y') });
        const fs::path fitted = m_dir / "fitted.sproj";
        const auto result = tool({ "preflight", file.string(), "--autofit", "-o", fitted.string(), "--json" });
        EXPECT_EQ(result.exit_status, 0) << result.standard_error << result.standard_output;
        const auto report = nlohmann::json::parse(result.standard_output);
        ASSERT_EQ(report["autofit"].size(), 1U);
        EXPECT_TRUE(report["autofit"][0]["solved"]);
        // The fitted copy passes while show.sproj still fails. This order matters, because the
        // next project() call overwrites show.sproj.
        EXPECT_EQ(tool({ "preflight", fitted.string() }).exit_status, 0) << "the saved project fits";
        EXPECT_EQ(tool({ "preflight", file.string() }).exit_status, 3) << "the original is left alone";

        // 300 letters cannot fit even at the 20 px floor. Autofit reports 20 as the new effective
        // size, and the command still exits 3.
        const auto floor = tool({ "preflight", project({ std::string(300, 'x') }).string(), "--autofit", "--min-size",
            "20", "-o", (m_dir / "floor.sproj").string(), "--json" });
        EXPECT_EQ(floor.exit_status, 3);
        EXPECT_EQ(nlohmann::json::parse(floor.standard_output)["autofit"][0]["new_effective_size"], 20);
    }

    TEST_F(ToolPreflight, UsageErrorsExitOne)
    {
        EXPECT_EQ(tool({ "preflight" }).exit_status, 1);
        EXPECT_EQ(tool({ "preflight", project({ "a" }).string(), "--min-size", "20" }).exit_status, 1)
            << "--min-size needs --autofit";
        // A file that does not exist exits 1 with a message on standard error.
        const auto missing = tool({ "preflight", (m_dir / "missing.sproj").string() });
        EXPECT_EQ(missing.exit_status, 1);
        EXPECT_FALSE(missing.standard_error.empty());
    }

} // namespace
} // namespace vormelle
