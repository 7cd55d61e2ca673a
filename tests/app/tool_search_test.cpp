/*
 * Runs the vormelle-tool program's search command as a child process against a two-slide project
 * saved into a scratch directory, and checks its printed matches, its replace-and-save path and
 * its failures. Each test rebuilds the project through project(), so each call starts from the
 * same originals and translations.
 */
#include "core/project/project_io.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    namespace fs = std::filesystem;
    using testing::run_program;
    using testing::ScratchDir;

    class ToolSearch : public ::testing::Test {
    protected:
        // Points XDG_CONFIG_HOME into the scratch directory, so any configuration the tool reads
        // or writes stays inside this test's own folder.
        testing::ProgramResult tool(const std::vector<std::string>& arguments)
        {
            return run_program("vormelle-tool", arguments, { { "XDG_CONFIG_HOME", (m_dir / "config").string() } });
        }

        fs::path project()
        {
            // Slide 1 has a translation and slide 2 has none. The newline in slide 2 is what lets
            // the replace test below tell a space from a line break.
            return save_project(m_dir / "show.sproj", { "Bonjour Marie", "Salut\nMariette" },
                std::vector<std::string> { "Hello Marie", "" }, {}, ProjectSaveOptions { true, false, false });
        }

        ScratchDir m_dir;
    };

    TEST_F(ToolSearch, ListsOccurrencesWithTheirContext)
    {
        // The lowercase pattern finds "Marie" in both originals and in the translation, and also
        // inside "Mariette", giving three hits. The newline of slide 2 is printed as a space in
        // the context line, and only the matched part is bracketed.
        const auto result = tool({ "search", project().string(), "marie" });
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        EXPECT_EQ(result.standard_output,
            "Slide 1 (orig): Bonjour [Marie]\n"
            "Slide 1 (tr): Hello [Marie]\n"
            "Slide 2 (orig): Salut [Marie]tte\n"
            "3 occurrence(s)\n");
        // --word drops "Mariette" and --field orig drops the translation, so of the three hits
        // only the first remains.
        const auto words = tool({ "search", project().string(), "marie", "--word", "--field", "orig" });
        EXPECT_EQ(words.standard_output, "Slide 1 (orig): Bonjour [Marie]\n1 occurrence(s)\n");
        // An empty pattern counts nothing rather than matching everywhere.
        EXPECT_EQ(tool({ "search", project().string(), "" }).standard_output, "0 occurrence(s)\n");
    }

    TEST_F(ToolSearch, ReplacesAndSavesWithGroupReferences)
    {
        const fs::path out = m_dir / "out.sproj";
        // The regex needs a literal space between the two groups. "Bonjour Marie" therefore
        // becomes "Marie Bonjour" through the swapped references, while slide 2, where a line
        // break stands before "Mariette", is left as it was.
        const auto result = tool({ "search", project().string(), R"((\w+) (Marie))", "--regex", "--replace", R"(\2 \1)",
            "-o", out.string() });
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        const LoadedProject saved = load_project(out);
        EXPECT_EQ(saved.originals[0], "Marie Bonjour");
        EXPECT_EQ(saved.translations[0], "") << "a changed original loses its translations";
        EXPECT_EQ(saved.originals[1], "Salut\nMariette");
    }

    TEST_F(ToolSearch, BadPatternsAndUsageExitOne)
    {
        // An unbalanced group is a pattern error, and the message reports its position.
        const auto bad = tool({ "search", project().string(), "(", "--regex" });
        EXPECT_EQ(bad.exit_status, 1);
        EXPECT_TRUE(bad.standard_error.starts_with("Invalid pattern at position")) << bad.standard_error;
        EXPECT_EQ(tool({ "search", project().string(), "x", "--replace", "y" }).exit_status, 1) << "--replace needs -o";
        // "both" is not among the accepted field names, while the orig field used above is.
        EXPECT_EQ(tool({ "search", project().string(), "x", "--field", "both" }).exit_status, 1);
    }

} // namespace
} // namespace vormelle
