/*
 * Checks installed_data_root, which is handed the program's folder and returns the folder that
 * holds the data folder, or nothing. Each case builds a tree in a scratch folder: the program
 * folder, plus a data subfolder under each listed folder. A data folder beside the program is
 * expected to win. Otherwise share/vormelle under the parent of the program folder is used.
 */
#include "core/app/data_files.h"

#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <vector>

namespace vormelle {
namespace {
    namespace fs = std::filesystem;
    using testing::ScratchDir;

    struct DataLayoutCase {
        const char* name;
        std::vector<const char*> data_folders; // made below the scratch folder
        const char* program_folder;
        const char* expected; // relative to the scratch folder; nullptr when nothing is found
    };

    class DataLayout : public ::testing::TestWithParam<DataLayoutCase> { };

    TEST_P(DataLayout, FindsTheShippedDataFromTheProgramsFolder)
    {
        const auto& example = GetParam();
        ScratchDir scratch;
        fs::create_directories(scratch.path() / example.program_folder);
        for (const char* folder : example.data_folders)
            fs::create_directories(scratch.path() / folder / "data");
        const auto found = installed_data_root(scratch.path() / example.program_folder);
        if (example.expected == nullptr) {
            // The message after << is only streamed when the expectation fails, which is when
            // found holds a value. So *found is never read from an empty optional.
            EXPECT_FALSE(found.has_value()) << *found;
            return;
        }
        ASSERT_TRUE(found.has_value());
        // fs::equivalent compares the filesystem entries rather than how the two paths are
        // spelled.
        EXPECT_TRUE(fs::equivalent(*found, scratch.path() / example.expected)) << *found;
    }

    INSTANTIATE_TEST_SUITE_P(Layouts, DataLayout,
        ::testing::Values(DataLayoutCase { "BuildTree", { "build/bin" }, "build/bin", "build/bin" },
            DataLayoutCase { "InstalledUnderAPrefix", { "usr/share/vormelle" }, "usr/bin", "usr/share/vormelle" },
            DataLayoutCase { "MovedPrefix", { "opt/show/share/vormelle" }, "opt/show/bin", "opt/show/share/vormelle" },
            DataLayoutCase { "BesideTheProgramWins", { "p/bin", "p/share/vormelle" }, "p/bin", "p/bin" },
            DataLayoutCase { "NeitherHasData", { "elsewhere/share/vormelle" }, "usr/bin", nullptr }),
        [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vormelle
