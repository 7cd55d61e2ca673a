// A process killed at a random moment while saving never leaves a torn project: the file always opens and holds
// either the show before the save or the show after it.

#include "core/project/project_io.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace vormelle {
namespace {

    namespace fs = std::filesystem;

    // Each show has 600 long lines so that a single save takes long enough for a kill to land
    // during it.
    std::vector<std::string> show_texts(const std::string& tag)
    {
        std::vector<std::string> texts;
        for (int index = 0; index < 600; ++index)
            texts.push_back(tag + " slide " + std::to_string(index) + ": a line long enough to take some writing");
        return texts;
    }

    TEST(ProjectCrash, KilledSavesLeaveTheOldOrTheNewShow)
    {
        testing::ScratchDir dir;
        const fs::path file = dir / "play.sproj";
        const auto first = show_texts("first");
        const auto second = show_texts("second");
        // Before any child runs, the file already holds the first show, saved as JSON.
        save_project(file, first, std::nullopt, {}, ProjectSaveOptions { true, false, false });

        // A fixed seed makes the sequence of kill delays the same on every run.
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> delay_us(0, 15000);
        int kills_during_work = 0;
        for (int trial = 0; trial < 120; ++trial) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // The child saves forever, switching between the two shows, so the file only ever
                // holds one of them or a save in progress.
                for (int round = 0;; ++round) {
                    // On a throw, _exit leaves at once without running exit handlers or test
                    // teardown in the child, and status 3 marks a save that failed.
                    try {
                        save_project(file, round % 2 == 0 ? second : first, std::nullopt, {},
                            ProjectSaveOptions { true, false, false });
                    } catch (...) {
                        ::_exit(3);
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            // Only a child ended by the signal counts; one that exited with status 3 after a
            // failed save does not.
            if (WIFSIGNALED(status))
                ++kills_during_work;
            const LoadedProject loaded = load_project(file);
            ASSERT_TRUE(loaded.originals == first || loaded.originals == second) << "trial " << trial;
        }
        // All 120 trials must end in a kill, which also shows that no save in the child ever
        // threw.
        EXPECT_EQ(kills_during_work, 120);
    }

} // namespace
} // namespace vormelle
