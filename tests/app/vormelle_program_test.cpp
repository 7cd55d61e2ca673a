/*
 * Runs the vormelle program itself and checks --version, --help and the refusal of a second copy.
 * The fixture skips every test when the GUI programs were not built, and points both
 * XDG_CONFIG_HOME and HOME at a scratch folder. hold_guard takes the single-instance lock at the
 * path the program checks under that folder, so the launched program finds another copy already
 * running.
 */
#include "core/app/single_instance.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {
    using testing::run_program;
    using testing::ScratchDir;

    class VormelleProgram : public ::testing::Test {
    protected:
        void SetUp() override
        {
            // gui_programs_built is a build-time flag; without it there is no vormelle binary to
            // run.
            if (!testing::gui_programs_built)
                GTEST_SKIP() << "built without the console";
        }
        ScratchDir m_config;
        std::map<std::string, std::string> environment() const
        {
            // Both variables point at the scratch folder, so the program's config, lock and log
            // land there whichever of the two it uses.
            return { { "XDG_CONFIG_HOME", m_config.path().string() }, { "HOME", m_config.path().string() } };
        }
        std::unique_ptr<SingleInstanceGuard> hold_guard() const
        {
            // The vormelle folder is made first so the lock file has a folder to go in.
            std::filesystem::create_directories(m_config / "vormelle");
            // The returned guard holds the lock for as long as the test keeps it; a null pointer
            // means it could not be taken, which the tests assert against.
            return SingleInstanceGuard::acquire(m_config / "vormelle" / kSingleInstanceLockFileName);
        }
    };

    TEST_F(VormelleProgram, PrintsTheVersionEvenWithUnknownArgumentsAndAnotherCopyRunning)
    {
        const auto guard = hold_guard();
        ASSERT_NE(guard, nullptr);
        // --bogus comes before --version to show that an unknown option does not stop the version
        // from being printed.
        for (const auto& arguments :
            std::vector<std::vector<std::string>> { { "--version" }, { "--bogus", "--version" } }) {
            const auto result = run_program("vormelle", arguments, environment());
            EXPECT_EQ(result.exit_status, 0);
            EXPECT_EQ(result.standard_output, "0.1.2-beta\n");
        }
        // The absence of any log file means the program answered and exited before setting up
        // logging.
        EXPECT_FALSE(std::filesystem::exists(m_config / "vormelle" / "logs" / "vormelle.log"))
            << "--version answers before logging is set up";
    }

    TEST_F(VormelleProgram, ASecondCopyIsRefusedAfterLoggingItsStart)
    {
        const auto guard = hold_guard();
        ASSERT_NE(guard, nullptr);
        const auto result = run_program("vormelle", {}, environment());
        // Refusal still exits with 0, and the notice goes to standard output together with the
        // start line logged before the lock was checked.
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_NE(result.standard_output.find("Vormelle is already running.\n"), std::string::npos);
        EXPECT_NE(result.standard_output.find("INFO root: Starting Vormelle v0.1.2-beta"), std::string::npos);
        const std::string log = testing::read_file(m_config / "vormelle" / "logs" / "vormelle.log");
        // The log file itself records where it is.
        EXPECT_NE(log.find("INFO root: Log file: "), std::string::npos);
    }

    TEST_F(VormelleProgram, HelpShowsTheOptionTexts)
    {
        // No guard is taken here, so --help is checked without another copy holding the lock.
        const auto result = run_program("vormelle", { "--help" }, environment());
        EXPECT_EQ(result.exit_status, 0);
        EXPECT_NE(result.standard_output.find("Print the version and exit"), std::string::npos)
            << result.standard_output;
        EXPECT_NE(result.standard_output.find("Index of the projection display"), std::string::npos)
            << "the help speaks the program's language, as vormelle-projection's does";
        EXPECT_NE(result.standard_output.find("A project to open"), std::string::npos)
            << "the file to open at start is listed";
    }

} // namespace
} // namespace vormelle
