/*
 * Runs vormelle-tool's prepare and split commands as child processes and checks what they print.
 * prepare turns a raw play script into the prepared cue format, or with --terms lists the speaker
 * names it protects. split cuts prepared text, read from a file or from standard input given as
 * "-", into slides printed as a JSON array of strings, shaped by options for orphans, dialogue,
 * profile and size limits. The last tests cover errors: unreadable paths, bad options, documents
 * and binary data end with status 1, nothing on standard output and a message on standard error.
 */
#include "support/run_program.h"
#include "support/scratch_dir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace vormelle {
namespace {
    using testing::run_program;
    using testing::ScratchDir;

    // The raw script mixes CRLF line endings, three leading bytes, a stage direction in brackets,
    // a speaker name on its own line, a "NAME :" speaker with a space before the colon and an
    // ellipsis character, so one input exercises several of prepare's rules at once.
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
        // Tracing the expected output: the leading bytes and carriage returns disappear, and
        // "ROMEO" on its own line is joined with the next line as "Romeo:" and loses the space
        // before "?". "JULIET :" becomes "Juliet:" with the ellipsis written as three dots, and
        // "[NOIR]" becomes "#BLACK".
        EXPECT_EQ(result.standard_output,
            "# ACT ONE\n\n# DIDASCALIE: Enter Romeo\nRomeo: Who goes there?\nJuliet: It is I... Juliet.\n#BLACK\n")
            << "the act heading and the direction are cues, never projected";
        EXPECT_EQ(result.standard_error, "");
    }

    TEST_F(ToolSplitCommands, PrepareListsTheProtectedTerms)
    {
        const auto result
            = run_program("vormelle-tool", { "prepare", "--terms", m_dir.write("play.txt", kScript).string() });
        EXPECT_EQ(result.exit_status, 0) << result.standard_error;
        // The names come from the two speakers, listed with Juliet before Romeo although Romeo
        // speaks first.
        EXPECT_EQ(result.standard_output, "Juliet\nRomeo\n");
    }

    TEST_F(ToolSplitCommands, SplitReadsAFileAndPrintsJson)
    {
        // Line breaks alone do not decide the slides. The three short questions become three
        // slides, "MARIE:" takes the reply from the next line, and the cue "# SON" takes "Thunder"
        // after a colon.
        const auto path = m_dir.write("prepared.txt", "Who? Me? Never.\n\nMARIE:\nBonjour.\n# SON\nThunder");
        const auto result = run_program("vormelle-tool", { "split", path.string() });
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        EXPECT_EQ(nlohmann::json::parse(result.standard_output),
            nlohmann::json({ "Who?", "Me?", "Never.", "MARIE: Bonjour.", "# SON: Thunder" }));
    }

    TEST_F(ToolSplitCommands, SplitReadsStandardInputWithOptions)
    {
        const std::string text = "The storm grows louder over the harbour tonight.\nCome here";
        // By default the short trailing "Come here" is merged into the sentence before it.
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
        // Worked trace at a 10-character, one-line limit: "one two" (7) stops because adding
        // "three" would make 13, "three four" is exactly 10, and "five six" is 8. "seven" stands
        // alone because "seven eight" would be 11, "eight nine" and "ten eleven" are 10 each, and
        // "twelve" is left over.
        const auto narrow = run_program("vormelle-tool",
            { "split", "--chars", "10", "--lines", "1", "--target", "8", "--soft-min", "0", "-" }, {}, words);
        EXPECT_EQ(nlohmann::json::parse(narrow.standard_output),
            nlohmann::json({ "one two", "three four", "five six", "seven", "eight nine", "ten eleven", "twelve" }));
    }

    TEST_F(ToolSplitCommands, OutOfRangeNumbersAreBroughtWithinTheShowBounds)
    {
        const std::string word(12, 'x');
        // Zero for both limits is not an error. Per the expected result, the values are raised to
        // the lowest accepted bounds, and each 12-character word, which is never broken, then
        // fills a slide alone.
        const auto result = run_program(
            "vormelle-tool", { "split", "--chars", "0", "--lines", "0", "-" }, {}, word + " " + word + " " + word);
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        EXPECT_EQ(nlohmann::json::parse(result.standard_output), nlohmann::json({ word, word, word }))
            << "5 characters and 1 line: each long word is a slide of its own";
    }

    TEST_F(ToolSplitCommands, EmptyInputGivesAnEmptyArray)
    {
        // Input made only of spaces and newlines yields no slides and still exits with status 0.
        const auto result = run_program("vormelle-tool", { "split", "-" }, {}, " \n\n ");
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_EQ(nlohmann::json::parse(result.standard_output), nlohmann::json::array());
    }

    TEST_F(ToolSplitCommands, ErrorsGoToStandardErrorWithStatusOne)
    {
        const std::string missing = (m_dir / "missing.txt").string();
        // Both commands fail the same way on a missing file, and split also fails on a directory.
        // In each case the message starts with "Cannot read " and contains the path as given.
        for (const auto& arguments : std::vector<std::vector<std::string>> {
                 { "prepare", missing }, { "split", missing }, { "split", m_dir.path().string() } }) {
            const auto result = run_program("vormelle-tool", arguments);
            EXPECT_EQ(result.exit_status, 1) << arguments[0];
            EXPECT_EQ(result.standard_output, "");
            EXPECT_TRUE(result.standard_error.starts_with("Cannot read "));
            EXPECT_NE(result.standard_error.find(arguments[1]), std::string::npos) << result.standard_error;
        }
        // A non-numeric size is a usage error, and the message names the offending option.
        const auto usage = run_program("vormelle-tool", { "split", "--chars", "many", "-" });
        EXPECT_EQ(usage.exit_status, 1);
        EXPECT_NE(usage.standard_error.find("--chars"), std::string::npos);
        EXPECT_EQ(run_program("vormelle-tool", { "prepare" }).exit_status, 1) << "FILE is required";
    }

    // Raw bytes never become slides: a document is named for what it is, binary data refused, both with status 1.
    TEST_F(ToolSplitCommands, SplitRefusesDocumentsAndBinaryData)
    {
        // VORMELLE_TEST_FIXTURES is a path supplied by the build, and its import subfolder holds
        // the sample documents used here.
        const std::filesystem::path fixtures = std::filesystem::path(VORMELLE_TEST_FIXTURES) / "import";
        struct Refusal {
            std::vector<std::string> arguments;
            std::string input;
            std::string message;
        };
        // The length is given explicitly because the bytes include zeros, and the const char*
        // constructor would stop at the first one.
        const std::string binary("PK\x03\x04\x14\x00\x00\x00", 8);
        // File cases pass an empty input, while the standard-input cases use "-" and carry the
        // bytes in the input field; the one with an embedded zero is again sized by hand. A .txt
        // name, or no extension at all, does not get binary content accepted, and prepare and read
        // refuse it too.
        const std::vector<Refusal> refusals {
            { { "split", (fixtures / "play.docx").string() }, "", "is a Word document, not a prepared script" },
            { { "split", (fixtures / "play.odt").string() }, "", "is an OpenDocument text, not a prepared script" },
            { { "split", (fixtures / "play.rtf").string() }, "", "is an RTF document, not a prepared script" },
            { { "split", m_dir.write("renamed.txt", binary).string() }, "", "holds binary data, not text" },
            { { "split", "-" }, std::string("text\0more", 9), "The standard input holds binary data, not text" },
            { { "split", "-" }, "{\\rtf1 {\\b MARIE:} Bonjour.}", "The standard input is an RTF document" },
            { { "prepare", m_dir.write("image.txt", binary).string() }, "", "holds binary data, not text" },
            { { "read", m_dir.write("script", binary).string() }, "", "holds binary data, not text" },
        };
        for (const Refusal& refusal : refusals) {
            const auto result = run_program("vormelle-tool", refusal.arguments, {}, refusal.input);
            // arguments[1] is the path or "-", which labels the failing case.
            EXPECT_EQ(result.exit_status, 1) << refusal.arguments[1];
            EXPECT_EQ(result.standard_output, "") << refusal.arguments[1];
            EXPECT_NE(result.standard_error.find(refusal.message), std::string::npos) << result.standard_error;
        }
        // The file holds two single high bytes that are not valid UTF-8. The test expects them
        // back as accented characters in the JSON, with status 0.
        const auto latin1
            = run_program("vormelle-tool", { "split", m_dir.write("latin1.txt", "Caf\xe9 cr\xe8me.").string() });
        EXPECT_EQ(latin1.exit_status, 0) << latin1.standard_error;
        EXPECT_EQ(nlohmann::json::parse(latin1.standard_output), nlohmann::json::array({ "Caf\u00e9 cr\u00e8me." }))
            << "a text in another code page is decoded as the import decodes plain text";
    }

} // namespace
} // namespace vormelle
