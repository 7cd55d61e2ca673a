// The console killed with SIGKILL a few seconds after an edit, under X: the autosave written after the edit holds
// it, so the next start recovers the show with the edit in it.

#include "core/project/project_io.h"
#include "support/running_program.h"
#include "support/scratch_dir.h"
#include "support/shell_command.h"
#include "x_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

namespace vormelle {
namespace {

    using namespace std::chrono_literals;
    using testing::wait_for_window;
    using testing::xdotool;

    TEST(ConsoleAutosaveKill, AnEditIsInTheAutosaveFiveSecondsLaterWhenTheConsoleIsKilled)
    {
        if (std::getenv("DISPLAY") == nullptr || std::system("xdpyinfo >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs an X display (run under scripts/with-display)";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "needs xdotool";
        testing::ScratchDir dir;
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        const auto autosave = dir / "config" / "vormelle" / "autosave" / "current_autosave.sproj";
        // A recovered autosave is the show the console opens without a file dialog; it comes back unsaved.
        save_project(autosave, { "Un.", "Deux.", "Trois." }, std::vector<std::string>(3),
            nlohmann::ordered_json::object(), ProjectSaveOptions { true, false, false });

        testing::RunningProgram console("vormelle", { "--screen", "0" }, dir / "stderr.txt");
        std::string log;
        const auto wait_for_log = [&](const std::string& text, std::chrono::steady_clock::time_point deadline) {
            while (std::chrono::steady_clock::now() < deadline) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                const auto line = console.read_line(std::max(left, 1ms));
                if (!line)
                    return false;
                log += *line + "\n";
                if (line->find(text) != std::string::npos)
                    return true;
            }
            return false;
        };
        ASSERT_TRUE(wait_for_log("Projection process started with PID", std::chrono::steady_clock::now() + 60s)) << log;
        const std::string question = wait_for_window("--name 'Autosave recovery'");
        ASSERT_FALSE(question.empty()) << log;
        ASSERT_TRUE(xdotool("windowfocus --sync " + question + " key Return"));
        const std::string loaded = wait_for_window("--name 'Recovery loaded'");
        ASSERT_FALSE(loaded.empty()) << log;
        ASSERT_TRUE(xdotool("windowfocus --sync " + loaded + " key Return"));
        // The recovered show's own first autosave, so the edit below is newer than any autosave of this run and
        // the 60 s interval is far away.
        ASSERT_TRUE(wait_for_log("Autosaved project", std::chrono::steady_clock::now() + 30s)) << log;

        const std::string main_window = wait_for_window("--name 'Vormelle [0-9]'");
        ASSERT_FALSE(main_window.empty());
        ASSERT_TRUE(xdotool("windowraise " + main_window));
        ASSERT_TRUE(xdotool("windowfocus --sync " + main_window + " key Delete"));
        const std::string confirm = wait_for_window("--name 'Delete slide'");
        ASSERT_FALSE(confirm.empty());
        ASSERT_TRUE(xdotool("windowfocus --sync " + confirm + " key Return"));
        const auto edited = std::chrono::steady_clock::now();

        // Within 5 s of the edit the autosave is written again; then the console dies without a word.
        EXPECT_TRUE(wait_for_log("Autosaved project", edited + 5s)) << log;
        ASSERT_TRUE(console.send_signal(SIGKILL));
        console.wait_for_exit(10s);
        const LoadedProject recovered = load_project(autosave);
        EXPECT_EQ(recovered.originals, (std::vector<std::string> { "Deux.", "Trois." }))
            << "the edit made 5 s before the kill is in the show the next start recovers";
    }

} // namespace
} // namespace vormelle
