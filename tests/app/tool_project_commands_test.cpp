/*
 * Runs the tool's import, info, convert, export and apply-corrections commands on a small play and
 * checks their outputs, exit statuses and files. The imported helper is the common first step: it
 * writes a three-block text play, imports it to the named path and returns that path, so each test
 * works on a fresh project. Failing commands are checked for exit status 1 and a message on
 * standard error. For import, the check also confirms that no output file was left.
 */
#include "core/project/project_io.h"
#include "core/text/csv.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    namespace fs = std::filesystem;
    using testing::read_file;
    using testing::run_program;
    using testing::ScratchDir;

    class ToolProjectCommands : public ::testing::Test {
    protected:
        // Runs the tool with the application directory inside the scratch folder.
        testing::ProgramResult tool(const std::vector<std::string>& arguments)
        {
            return run_program("vormelle-tool", arguments, { { "XDG_CONFIG_HOME", (m_dir / "config").string() } });
        }

        fs::path imported(const std::string& name)
        {
            // Two speeches and the "[NOIR]" block make three slides, and import prints that count.
            // Info below sees two normal slides and one black slide.
            const auto document = m_dir.write("play.txt", "ROMEO: Who goes there?\n\nJULIET: It is I.\n\n[NOIR]\n");
            const auto result = tool({ "import", document.string(), "-o", (m_dir / name).string() });
            EXPECT_EQ(result.exit_status, 0) << result.standard_error;
            EXPECT_EQ(result.standard_output, "3\n");
            return m_dir / name;
        }

        ScratchDir m_dir;
    };

    TEST_F(ToolProjectCommands, ImportSavesInTheFormatOfTheExtension)
    {
        // The ".sproj" extension selects the JSON format, whose text opens with schema 2.
        const fs::path json = imported("show.sproj");
        EXPECT_TRUE(read_file(json).starts_with("{\n  \"schema\": 2,"));
        // ".sur.txt" selects the grouped text format, where the speaker "ROMEO" comes out as
        // "Romeo".
        const fs::path grouped = imported("show.sur.txt");
        EXPECT_TRUE(read_file(grouped).starts_with("ORIG:\nRomeo: Who goes there?\nTRANS:\n"));
        const auto result = tool({ "import", (m_dir / "missing.docx").string(), "-o", (m_dir / "x.sproj").string() });
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_FALSE(result.standard_error.empty());
        // A failed import leaves no file at the -o path.
        EXPECT_FALSE(fs::exists(m_dir / "x.sproj"));
    }

    TEST_F(ToolProjectCommands, InfoSummarisesTheProject)
    {
        const auto result = tool({ "info", imported("show.sproj").string() });
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        const auto info = nlohmann::json::parse(result.standard_output);
        EXPECT_EQ(info["slide_count"], 3);
        EXPECT_EQ(info["slide_types"]["normal"], 2);
        EXPECT_EQ(info["slide_types"]["black"], 1);
        // No translation exists yet, so all 3 slides count as empty for translation_1.
        EXPECT_EQ(info["translation_status"]["translation_1"]["empty"], 3);
        // The project id is 32 characters long, and for a fresh import the show id equals it.
        EXPECT_EQ(info["project_id"].get<std::string>().size(), 32U);
        EXPECT_EQ(info["show_id"], info["project_id"]);
        EXPECT_TRUE(info["languages"].contains("translation_1"));
    }

    TEST_F(ToolProjectCommands, ConvertKeepsTheSlides)
    {
        const fs::path source = imported("show.sproj");
        const auto to_text = tool({ "convert", source.string(), (m_dir / "copy.sur.txt").string() });
        ASSERT_EQ(to_text.exit_status, 0) << to_text.standard_error;
        const auto back = tool({ "convert", (m_dir / "copy.sur.txt").string(), (m_dir / "again.json").string() });
        ASSERT_EQ(back.exit_status, 0) << back.standard_error;
        // A trip through the grouped text format and back to JSON keeps every slide's original
        // text.
        EXPECT_EQ(load_project(m_dir / "again.json").originals, load_project(source).originals);
        // A JSON array at the root is refused with exit 1 and exactly this message.
        const auto bad = tool({ "convert", m_dir.write("root.sproj", "[1]").string(), (m_dir / "o.sproj").string() });
        EXPECT_EQ(bad.exit_status, 1);
        EXPECT_EQ(bad.standard_error, "Project JSON root must be an object\n");
    }

    TEST_F(ToolProjectCommands, ExportsAndCorrectionsRoundTrip)
    {
        const fs::path project = imported("show.sproj");
        for (const char* flag : { "--csv", "--txt", "--html" }) {
            // The output name carries the flag, so the files are out--csv, out--txt and out--html.
            const auto result = tool({ "export", flag, project.string(), (m_dir / "out").string() + flag });
            EXPECT_EQ(result.exit_status, 0) << flag << result.standard_error;
        }
        EXPECT_TRUE(read_file(m_dir / "out--txt").starts_with("#1 [normal]\nRomeo: Who goes there?\n"));
        EXPECT_TRUE(read_file(m_dir / "out--html").starts_with("<!doctype html>"));
        EXPECT_EQ(tool({ "export", project.string(), (m_dir / "x").string() }).exit_status, 1) << "no format";

        // One correction row addresses slide 2 by number and leaves the stable id empty.
        const auto sheet = m_dir.write("fix.csv",
            csv::format_record({ "slide_number", "stable_id", "translation_1" })
                + csv::format_record({ "2", "", "C'est moi." }));
        const auto applied
            = tool({ "apply-corrections", project.string(), sheet.string(), "-o", (m_dir / "fixed.sproj").string() });
        ASSERT_EQ(applied.exit_status, 0) << applied.standard_error;
        // The tool prints how many corrections it applied: one here.
        EXPECT_EQ(applied.standard_output, "1\n");
        // Translations are indexed from zero, so index 1 holds slide 2's text.
        EXPECT_EQ(load_project(m_dir / "fixed.sproj").translations[1], "C'est moi.");
        EXPECT_EQ(load_project(project).translations[1], "") << "the source project stays as it was";
    }

} // namespace
} // namespace vormelle
