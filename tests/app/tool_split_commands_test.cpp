#include "support/run_program.h"
#include "support/scratch_dir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace vormelle {
namespace {
    using testing::run_program;
    using testing::ScratchDir;

    const char* const kScript = "\xEF\xBB\xBF"
                                "ACT ONE\r\n"
                                "\r\n"
                                "[Enter Romeo]\r\n"
                                "ROMEO\r\n"
                                "Who goes there ?\r\n"
                                "JULIET : It is I\u2026 Juliet.\r\n"
                                "[NOIR]\r\n";

    class ToolSplitCommands : public ::testing::Test {
    protected:
        ScratchDir m_dir;
    };

    TEST_F(ToolSplitCommands, PreparePrintsThePreparedScript)
    {
        const auto result = run_program("vormelle-tool", { "prepare", m_dir.write("play.txt", kScript).string() });
        EXPECT_EQ(result.exit_status, 0) << result.standard_error;
        EXPECT_EQ(result.standard_output,
            "ACT ONE\n\n# Enter Romeo\nRomeo: Who goes there?\nJuliet: It is I... Juliet.\n#BLACK\n");
        EXPECT_EQ(result.standard_error, "");
    }

    TEST_F(ToolSplitCommands, PrepareListsTheProtectedTerms)
    {
        const auto result
            = run_program("vormelle-tool", { "prepare", "--terms", m_dir.write("play.txt", kScript).string() });
        EXPECT_EQ(result.exit_status, 0) << result.standard_error;
        EXPECT_EQ(result.standard_output, "Juliet\nRomeo\n");
    }

    TEST_F(ToolSplitCommands, SplitReadsAFileAndPrintsJson)
    {
        const auto path = m_dir.write("prepared.txt", "Who? Me? Never.\n\nMARIE:\nBonjour.\n# SON\nThunder");
        const auto result = run_program("vormelle-tool", { "split", path.string() });
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        EXPECT_EQ(nlohmann::json::parse(result.standard_output),
            nlohmann::json({ "Who?", "Me?", "Never.", "MARIE: Bonjour.", "# SON: Thunder" }));
    }

    TEST_F(ToolSplitCommands, SplitReadsStandardInputWithOptions)
    {
        const std::string text = "The storm grows louder over the harbour tonight.\nCome here";
        const auto merged = run_program("vormelle-tool", { "split", "-" }, {}, text);
        ASSERT_EQ(merged.exit_status, 0) << merged.standard_error;
        EXPECT_EQ(nlohmann::json::parse(merged.standard_output),
            nlohmann::json({ "The storm grows louder over the harbour tonight. Come here" }));

        const auto apart = run_program("vormelle-tool", { "split", "--no-merge-orphans", "-" }, {}, text);
        EXPECT_EQ(nlohmann::json::parse(apart.standard_output),
            nlohmann::json({ "The storm grows louder over the harbour tonight.", "Come here" }));

        const auto dialogue = run_program(
            "vormelle-tool", { "split", "--no-preserve-dialogue", "-" }, {}, "MARIE: Bonjour. Tu vas bien?");
        EXPECT_EQ(
            nlohmann::json::parse(dialogue.standard_output), nlohmann::json({ "MARIE: Bonjour.", "Tu vas bien?" }));

        const auto balanced
            = run_program("vormelle-tool", { "split", "--profile", "balanced", "-" }, {}, "Who? Me? Never.");
        EXPECT_EQ(nlohmann::json::parse(balanced.standard_output), nlohmann::json({ "Who? Me? Never." }));

        const std::string words = "one two three four five six seven eight nine ten eleven twelve";
        const auto narrow = run_program("vormelle-tool",
            { "split", "--chars", "10", "--lines", "1", "--target", "8", "--soft-min", "0", "-" }, {}, words);
        EXPECT_EQ(nlohmann::json::parse(narrow.standard_output),
            nlohmann::json({ "one two", "three four", "five six", "seven", "eight nine", "ten eleven", "twelve" }));
    }

    TEST_F(ToolSplitCommands, OutOfRangeNumbersAreBroughtWithinTheShowBounds)
    {
        const std::string word(12, 'x');
        const auto result = run_program(
            "vormelle-tool", { "split", "--chars", "0", "--lines", "0", "-" }, {}, word + " " + word + " " + word);
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        EXPECT_EQ(nlohmann::json::parse(result.standard_output), nlohmann::json({ word, word, word }))
            << "5 characters and 1 line: each long word is a slide of its own";
    }

    TEST_F(ToolSplitCommands, EmptyInputGivesAnEmptyArray)
    {
        const auto result = run_program("vormelle-tool", { "split", "-" }, {}, " \n\n ");
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(nlohmann::json::parse(result.standard_output), nlohmann::json::array());
    }

    TEST_F(ToolSplitCommands, ErrorsGoToStandardErrorWithStatusOne)
    {
        const std::string missing = (m_dir / "missing.txt").string();
        for (const auto& arguments : std::vector<std::vector<std::string>> {
                 { "prepare", missing }, { "split", missing }, { "split", m_dir.path().string() } }) {
            const auto result = run_program("vormelle-tool", arguments);
            EXPECT_EQ(result.exit_status, 1) << arguments[0];
            EXPECT_EQ(result.standard_output, "");
            EXPECT_TRUE(result.standard_error.starts_with("Cannot read "));
            EXPECT_NE(result.standard_error.find(arguments[1]), std::string::npos) << result.standard_error;
        }
        const auto usage = run_program("vormelle-tool", { "split", "--chars", "many", "-" });
        EXPECT_EQ(usage.exit_status, 1);
        EXPECT_NE(usage.standard_error.find("--chars"), std::string::npos);
        EXPECT_EQ(run_program("vormelle-tool", { "prepare" }).exit_status, 1) << "FILE is required";
    }

} // namespace
} // namespace vormelle
