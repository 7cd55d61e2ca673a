// The project store on its own: the identity, saving with a backup, the autosave file and the autosave cadence,
// fed with a show as the controller would copy it.
#include "show/project_store.h"

#include "core/app/app_paths.h"
#include "core/project/project_error.h"
#include "core/project/project_io.h"
#include "core/slides/history.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace vormelle::testing {
namespace {

    namespace fs = std::filesystem;

    // The project and show ids are the same, as for a show that has not been given a show id of
    // its own.
    ProjectCacheInputs show_of(const std::vector<std::string>& texts)
    {
        ProjectCacheInputs inputs;
        inputs.project_id = "project-1";
        inputs.show_id = "project-1";
        inputs.show = snapshot_of_texts(texts);
        return inputs;
    }

    // File names only, so comparisons do not depend on where the scratch folder lies.
    std::vector<fs::path> files_in(const fs::path& folder)
    {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename());
        return found;
    }

    TEST(ProjectStoreIdentity, EnsureFillsOnlyWhatIsMissingAndResetStartsAnotherProject)
    {
        ProjectStore store;
        store.ensure_identity();
        const std::string first = store.identity().current_project_id;
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(store.identity().current_show_id, first);

        // A show id, a path and metadata are set by hand, to see which of them the next
        // `ensure_identity` keeps and which `reset_identity` drops.
        store.identity().current_show_id = "show-of-the-file";
        store.identity().current_project_path = "/shows/play.sproj";
        store.identity().project_file_metadata["first_version"] = "0.9";
        store.ensure_identity();
        // Present values stay: the project id is not regenerated and the hand-set show id is not
        // replaced.
        EXPECT_EQ(store.identity().current_project_id, first);
        EXPECT_EQ(store.identity().current_show_id, "show-of-the-file");

        store.reset_identity();
        EXPECT_FALSE(store.identity().current_project_path);
        EXPECT_NE(store.identity().current_project_id, first);
        EXPECT_EQ(store.identity().current_show_id, store.identity().current_project_id);
        EXPECT_TRUE(store.identity().project_file_metadata.empty());
    }

    class ProjectStoreFiles : public ::testing::Test {
    protected:
        // The body runs after the members are built, so `app` and `dir` exist before
        // `ensure_app_dirs` is called.
        ProjectStoreFiles() { ensure_app_dirs(); }

        ScratchAppDir app;
        ScratchDir dir;
        ProjectStore store;
    };

    TEST_F(ProjectStoreFiles, SavingWritesTheShowRemembersThePathAndBacksUpThePreviousFile)
    {
        const fs::path written = store.save(dir / "play.sproj", show_of({ "Un", "Deux" }), true);
        EXPECT_EQ(written, dir / "play.sproj");
        EXPECT_EQ(store.identity().current_project_path, written);
        ASSERT_TRUE(store.identity().last_saved_at);
        EXPECT_FALSE(store.identity().last_autosave_at);
        EXPECT_EQ(load_project(written).originals, (std::vector<std::string> { "Un", "Deux" }));
        // No previous file existed, so the first save makes no backup folder.
        EXPECT_FALSE(fs::exists(project_backup_dir(written)));

        // Saving over the existing file keeps its earlier content, "Un", "Deux", as the one
        // backup, while the file itself now holds "Trois".
        store.save(written, show_of({ "Trois" }), true);
        EXPECT_EQ(load_project(written).originals, (std::vector<std::string> { "Trois" }));
        ASSERT_TRUE(fs::is_directory(project_backup_dir(written)));
        const std::vector<fs::path> backups = files_in(project_backup_dir(written));
        ASSERT_EQ(backups.size(), 1U);
        EXPECT_EQ(load_project(project_backup_dir(written) / backups[0]).originals,
            (std::vector<std::string> { "Un", "Deux" }));
    }

    TEST_F(ProjectStoreFiles, AFailedSaveThrowsAndKeepsTheProjectWhereItWas)
    {
        // A regular file stands where a folder is needed, so writing beneath it must fail.
        const fs::path blocker = dir.write("not-a-folder", "x");
        store.identity().current_project_path = dir / "play.sproj";
        EXPECT_THROW(store.save(blocker / "play.sproj", show_of({ "Un" }), true), ProjectError);
        // The failed save leaves the remembered path as it was and sets no save time.
        EXPECT_EQ(store.identity().current_project_path, dir / "play.sproj");
        EXPECT_FALSE(store.identity().last_saved_at);
    }

    TEST_F(ProjectStoreFiles, AnAutosaveLeavesTheProjectPathAndTheSaveTimeAlone)
    {
        store.identity().current_project_path = dir / "play.sproj";
        const fs::path written = store.autosave(dir / "autosave.json", show_of({ "Un" }));
        EXPECT_EQ(load_project(written).originals, (std::vector<std::string> { "Un" }));
        EXPECT_EQ(store.identity().current_project_path, dir / "play.sproj");
        EXPECT_FALSE(store.identity().last_saved_at);
        EXPECT_TRUE(store.identity().last_autosave_at);
        // An autosave is no save: no backup, no translator export beside it.
        EXPECT_EQ(files_in(dir.path()), (std::vector<fs::path> { "autosave.json" }));
    }

    TEST_F(ProjectStoreFiles, WritesOfOneFileFromSeveralThreadsEachUseTheirOwnTemporaryFile)
    {
        const fs::path target = dir / "autosave.json";
        std::vector<std::thread> writers;
        // Four threads each write the same target five times through the static `write_autosave`,
        // 20 overlapping writes in all.
        for (int writer = 0; writer < 4; ++writer)
            writers.emplace_back([&target, writer] {
                for (int round = 0; round < 5; ++round)
                    ProjectStore::write_autosave(target, show_of({ "writer " + std::to_string(writer) }));
            });
        for (std::thread& writer : writers)
            writer.join();
        // One whole show landed last, and no temporary file was left behind.
        const std::vector<std::string> landed = load_project(target).originals;
        ASSERT_EQ(landed.size(), 1U);
        // `rfind` from position 0 checks the prefix: whichever writer landed last, the file holds
        // one whole show of one writer.
        EXPECT_EQ(landed[0].rfind("writer ", 0), 0U);
        EXPECT_EQ(files_in(dir.path()), (std::vector<fs::path> { "autosave.json" }));
    }

    // `now` is in seconds, `edits` is a running count of edits, `due` is the expected answer and
    // `why` labels the step in failure traces.
    struct CadenceStep {
        double now;
        std::uint64_t edits;
        bool due;
        const char* why;
    };

    // Asks the store at each step; each due step is followed by an autosave of the show at that edit count.
    void follow_cadence(
        ProjectStore& store, const nlohmann::ordered_json& settings, const std::vector<CadenceStep>& steps)
    {
        for (const CadenceStep& step : steps) {
            SCOPED_TRACE(step.why);
            EXPECT_EQ(store.autosave_due(settings, step.now, step.edits), step.due);
            if (step.due) {
                // Each due step is followed by an autosave, which moves `last_autosave_at` to that
                // step's time, the base the following steps are measured from.
                EXPECT_EQ(store.submit_autosave(show_of({ "Un" }), step.now, step.edits), autosave_path());
                EXPECT_EQ(store.identity().last_autosave_at, step.now);
            }
        }
        // Called before the test goes on to read the autosave file.
        store.wait_for_autosave();
    }

    TEST_F(ProjectStoreFiles, TheCadenceWritesAFewSecondsAfterTheEditsAndOtherwiseEachInterval)
    {
        // With an interval of 120: the first check is due, a check 1 s later is not, and 1121 is
        // due, 121 s after 1000. An edit counted at 1122 is written once 3 s pass with no new
        // edit, at 1125. Edits arriving every 2 s from 1126 never give those 3 s, and are written
        // anyway at 1141, 15 s after the first of them.
        follow_cadence(store, { { "autosave_interval_sec", 120 } },
            {
                { 1000, 0, true, "no autosave yet in this run" },
                { 1001, 0, false, "checked less than 2 s ago" },
                { 1119, 0, false, "the last autosave is younger than the interval" },
                { 1121, 0, true, "one interval old" },
                { 1122, 1, false, "an edit: the edits have not paused yet" },
                { 1124, 1, false, "two seconds of quiet" },
                { 1125, 1, true, "three seconds of quiet" },
                { 1126, 2, false, "the next edits never pause..." },
                { 1128, 3, false, "..." },
                { 1130, 4, false, "..." },
                { 1132, 5, false, "..." },
                { 1134, 6, false, "..." },
                { 1136, 7, false, "..." },
                { 1138, 8, false, "..." },
                { 1140, 9, false, "..." },
                { 1141, 10, true, "...and are written 15 s after the first of them" },
            });
        EXPECT_EQ(load_project(autosave_path()).originals, (std::vector<std::string> { "Un" }));
    }

    TEST_F(ProjectStoreFiles, TheIntervalIsAtLeastFifteenSeconds)
    {
        // A setting of 5 s is raised to 15: 10 s after the first autosave is not due, 15 s is.
        follow_cadence(store, { { "autosave_interval_sec", 5 } },
            {
                { 2000, 0, true, "no autosave yet in this run" },
                { 2010, 0, false, "ten seconds are below the least interval" },
                { 2015, 0, true, "fifteen are not" },
            });
    }

} // namespace
} // namespace vormelle::testing
