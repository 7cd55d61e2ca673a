/*
 * Runs the vormelle-tool program's update command end to end and checks what it writes. The
 * fixture imports a scene fixture into a project, then edits the project's JSON so every slide
 * carries a validated translation. The tests run update against a revised draft of the same scene.
 * One test checks the printed counts, the translations and statuses carried into the new project,
 * and the CSV report. The other checks that each failure exits with 1, prints an error and creates
 * no output file; every run points XDG_CONFIG_HOME into the test's scratch folder.
 */
#include "core/text/csv.h"
#include "support/fixtures.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>

namespace vormelle {
namespace {

    namespace fs = std::filesystem;
    using testing::read_file;
    using testing::revision_fixture;
    using testing::run_program;
    using testing::ScratchDir;

    class ToolUpdateCommand : public ::testing::Test {
    protected:
        // Runs the tool with XDG_CONFIG_HOME set to a config folder inside m_dir, so whatever the
        // tool reads or writes there belongs to this test alone.
        testing::ProgramResult tool(const std::vector<std::string>& arguments)
        {
            return run_program("vormelle-tool", arguments, { { "XDG_CONFIG_HOME", (m_dir / "config").string() } });
        }

        // The scene imported and every slide given a validated translation naming its original.
        fs::path translated_scene()
        {
            const fs::path project = m_dir / "scene.sproj";
            // EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions
            // returning void; a failed import is still reported, and the parse below then fails on
            // its own.
            EXPECT_EQ(
                tool({ "import", revision_fixture("scene.txt").string(), "-o", project.string() }).exit_status, 0);
            // Ordered JSON keeps the keys in the order the importer wrote them when the file is
            // dumped back.
            auto root = nlohmann::ordered_json::parse(read_file(project));
            auto& state = root["state"];
            for (std::size_t i = 0; i < state["subtitles"].size(); ++i) {
                // Each translation is the original with "FR " in front, so "Olivia: Where is..."
                // becomes "FR Olivia: Where is...", which the first test looks for after the
                // update.
                state["translations"][i] = "FR " + state["subtitles"][i].get<std::string>();
                state["translation_status_1"][i] = "validated";
            }
            // The top-level translations list gets the same values as the state's.
            root["translations"] = state["translations"];
            // The reader takes the statuses from the cache's lists, which the writer keeps beside the state's.
            root["cache"]["translation_status_1"] = state["translation_status_1"];
            // Overwrites the imported project in place, indented by two.
            m_dir.write("scene.sproj", root.dump(2));
            return project;
        }

        ScratchDir m_dir;
    };

    TEST_F(ToolUpdateCommand, WritesTheUpdatedProjectTheReportAndTheCounts)
    {
        const fs::path project = translated_scene();
        const fs::path output = m_dir / "updated.sproj";
        const fs::path report = m_dir / "report.csv";
        // The revised draft is a .docx fixture, and --report asks for the CSV of changes next to
        // the new project.
        const auto result = tool({ "update", project.string(), revision_fixture("scene-revised.docx").string(), "-o",
            output.string(), "--report", report.string() });
        ASSERT_EQ(result.exit_status, 0) << result.standard_error;
        // The counts line is compared whole: 4 kept, 1 changed and 1 added make the 6 slides of
        // the new project, and 1 old slide is removed.
        EXPECT_EQ(result.standard_output, "Kept 4, changed 1, moved 0, split 0, merged 0, added 1, removed 1\n");

        const auto state = nlohmann::json::parse(read_file(output))["state"];
        // Keyed by subtitle text so the checks hold whatever order the slides end up in; each
        // value is the pair (translation, status).
        std::map<std::string, std::pair<std::string, std::string>> by_text;
        for (std::size_t i = 0; i < state["subtitles"].size(); ++i)
            by_text[state["subtitles"][i]] = { state["translations"][i], state["translation_status_1"][i] };
        // A kept slide keeps both its translation and its validated status.
        EXPECT_EQ(by_text["Olivia: Where is the letter you spoke of, Maria?"],
            std::make_pair(
                std::string("FR Olivia: Where is the letter you spoke of, Maria?"), std::string("validated")));
        // A changed slide is sent back for review.
        EXPECT_EQ(by_text["Maria: Here, madam, sealed with thine own hand and ring."].second, "to_review");
        // An added slide has no translation yet.
        EXPECT_EQ(by_text["Sebastian: Is this the house of the lady Olivia?"].first, "");

        const auto rows = csv::parse(read_file(report));
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows.front(), (csv::Record { "change", "old_slide", "new_slide", "old_text", "new_text" }));
        // One header row, 6 rows for the new slides (4 + 1 + 1 from the counts) and 1 for the
        // removed slide make 8 rows.
        EXPECT_EQ(rows.size(), 1U + 6U + 1U) << "a row per new slide and one per removed slide";
    }

    TEST_F(ToolUpdateCommand, FailuresExitWithOneAndWriteNothing)
    {
        const fs::path project = translated_scene();
        struct Case {
            const char* name;
            std::vector<std::string> arguments;
        };
        // All cases share one output path, so the existence check after each run shows that no
        // case created it.
        const fs::path output = m_dir / "out.sproj";
        const std::vector<Case> cases {
            { "missing draft",
                { "update", project.string(), (m_dir / "missing.docx").string(), "-o", output.string() } },
            { "draft that is no document",
                { "update", project.string(), testing::import_fixture("garbage.docx").string(), "-o",
                    output.string() } },
            { "missing project",
                { "update", (m_dir / "none.sproj").string(), revision_fixture("scene-revised.docx").string(), "-o",
                    output.string() } },
            { "no output", { "update", project.string(), revision_fixture("scene-revised.docx").string() } },
        };
        for (const auto& c : cases) {
            const auto result = tool(c.arguments);
            EXPECT_EQ(result.exit_status, 1) << c.name;
            EXPECT_FALSE(result.standard_error.empty()) << c.name;
            // A failing run must leave no file at the output path.
            EXPECT_FALSE(fs::exists(output)) << c.name;
        }
    }

} // namespace
} // namespace vormelle
