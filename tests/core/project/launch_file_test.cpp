/*
 * Tests classify_launch_file, which decides from a path whether a launched file opens as a
 * project, is imported as a script, or is refused with a message. Projects are recognised by their
 * content as well as their name. JSON carrying the project keys, grouped ORIG/TRANS blocks and the
 * flat export with its header all open under any extension. Other text, broken JSON, RTF and the
 * document fixture are imported. A missing path, a folder and an unreadable file are refused.
 */
#include "core/project/launch_file.h"

#include "support/fixtures.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace vormelle {
namespace {
    namespace fs = std::filesystem;
    using testing::ScratchDir;

    struct LaunchCase {
        const char* name;
        const char* file_name;
        std::string content;
        LaunchAction expected;
    };

    class LaunchFileKind : public ::testing::TestWithParam<LaunchCase> { };

    TEST_P(LaunchFileKind, OpensProjectsAndImportsScripts)
    {
        const auto& example = GetParam();
        ScratchDir scratch;
        const fs::path path = scratch.write(example.file_name, example.content);
        // Every accepted file keeps the path it was given and has an empty problem.
        const LaunchFile launch = classify_launch_file(path);
        EXPECT_EQ(launch.action, example.expected);
        EXPECT_EQ(launch.path, path);
        EXPECT_TRUE(launch.problem.empty()) << launch.problem;
    }

    const std::string json_project = R"({
  "schema": 2,
  "app": "Vormelle",
  "originals": ["Hello"]
})";

    // The cases mix names and contents. The .backup and .txt JSON files open by content alone,
    // while "{ not json" and the RTF text start like JSON but are imported as scripts.
    INSTANTIATE_TEST_SUITE_P(Files, LaunchFileKind,
        ::testing::Values(LaunchCase { "JsonProject", "show.sproj", json_project, LaunchAction::open_project },
            LaunchCase { "JsonProjectUnderAnotherName", "show.backup", json_project, LaunchAction::open_project },
            // A JSON project larger than the first bytes read is still known by its content.
            LaunchCase { "LongJsonProjectUnderAnotherName", "show.txt",
                R"({"schema": 2, "app": "Vormelle", "originals": [")" + std::string(100000, 'a') + R"("]})",
                LaunchAction::open_project },
            LaunchCase { "GroupedText", "show.sur.txt",
                "ORIG:\nHello\nTRANS:\nBonjour\n@@@\nORIG:\nBye\nTRANS:\nSalut\n", LaunchAction::open_project },
            LaunchCase { "FlatPairText", "pair.txt", "# Vormelle export v2\n=== ORIGINAL\nHello\n=== TRANSLATION\nHi\n",
                LaunchAction::open_project },
            LaunchCase { "PlainScript", "play.txt", "HAMLET\nWho's there?\n", LaunchAction::import_script },
            LaunchCase { "BrokenJsonIsAScript", "notes.txt", "{ not json at all", LaunchAction::import_script },
            LaunchCase { "RtfScript", "play.rtf", "{\\rtf1\\ansi Hello\\par}", LaunchAction::import_script }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST(LaunchFile, ImportsADocumentByItsFormat)
    {
        // A document in a word-processor format takes the import path.
        const LaunchFile launch = classify_launch_file(testing::import_fixture("play.odt"));
        EXPECT_EQ(launch.action, LaunchAction::import_script);
    }

    TEST(LaunchFile, RefusesWhatCannotBeOpenedWithAReason)
    {
        ScratchDir scratch;
        const fs::path unreadable = scratch.write("locked.sproj", "{}");
        // With every permission removed, the read fails for any user except root, and the check
        // below allows for that.
        fs::permissions(unreadable, fs::perms::none);
        struct Refusal {
            const char* name;
            fs::path path;
            const char* mentions;
        };
        std::vector<Refusal> refusals { { "Missing", scratch / "gone.sproj", "not found" },
            { "Folder", scratch.path(), "folder" } };
        // Root reads any file whatever its permissions.
        if (geteuid() != 0)
            refusals.push_back({ "Unreadable", unreadable, "Cannot read" });
        for (const auto& refusal : refusals) {
            SCOPED_TRACE(refusal.name);
            const LaunchFile launch = classify_launch_file(refusal.path);
            EXPECT_EQ(launch.action, LaunchAction::refuse);
            // Each refusal names both its reason and the path, so the message alone says which
            // file failed.
            EXPECT_NE(launch.problem.find(refusal.mentions), std::string::npos) << launch.problem;
            EXPECT_NE(launch.problem.find(refusal.path.string()), std::string::npos) << launch.problem;
        }
        // Restores owner permissions, so the file is readable and removable again after the loop.
        fs::permissions(unreadable, fs::perms::owner_all);
    }

} // namespace
} // namespace vormelle
