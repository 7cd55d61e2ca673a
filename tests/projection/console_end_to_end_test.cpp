// The whole program under X: the console (vormelle) and its projection process, driven from outside with xdotool
// as an operator would, and the projection's pixels read back from the screen.

#include "core/project/project_io.h"
#include "support/running_program.h"
#include "support/scratch_dir.h"

#include <gtest/gtest.h>
// After gtest: Xlib defines None.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <thread>

namespace vormelle {
namespace {

    using namespace std::chrono_literals;
    namespace fs = std::filesystem;

    std::string command_output(const std::string& command)
    {
        std::string output;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            std::array<char, 256> buffer {};
            while (std::fgets(buffer.data(), static_cast<int>(buffer.size()), pipe))
                output += buffer.data();
            ::pclose(pipe);
        }
        return output;
    }

    // The first visible window that `xdotool search` finds with these criteria within a minute, or empty. Searched
    // again and again rather than with --sync: a window closing during a search makes that search fail.
    std::string wait_for_window(const std::string& criteria)
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string found = command_output("xdotool search --onlyvisible " + criteria + " 2>/dev/null");
            if (!found.empty())
                return found.substr(0, found.find('\n'));
            std::this_thread::sleep_for(200ms);
        }
        return {};
    }

    bool xdotool(const std::string& arguments)
    {
        return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
    }

    // How many pixels of the screen are lit (text), after the projection window has been put on top.
    long lit_pixels_of_projection(const std::string& window)
    {
        xdotool("windowraise " + window);
        std::this_thread::sleep_for(700ms);
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return -1;
        const int screen = DefaultScreen(display);
        const int width = DisplayWidth(display, screen);
        const int height = DisplayHeight(display, screen);
        XImage* image = XGetImage(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
            static_cast<unsigned>(height), AllPlanes, ZPixmap);
        long lit = 0;
        for (int y = 0; image != nullptr && y < height; y += 2)
            for (int x = 0; x < width; x += 2) {
                const unsigned long pixel = XGetPixel(image, x, y);
                const unsigned long brightness = ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
                lit += brightness > 3 * 160 ? 1 : 0;
            }
        if (image != nullptr)
            XDestroyImage(image);
        XCloseDisplay(display);
        return lit;
    }

    class ConsoleEndToEnd : public ::testing::Test {
    protected:
        void SetUp() override
        {
            if (std::getenv("DISPLAY") == nullptr || std::system("xdpyinfo >/dev/null 2>&1") != 0)
                GTEST_SKIP() << "needs an X display (run under scripts/with-display)";
            if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
                GTEST_SKIP() << "needs xdotool";
            ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
            // The console's windows must be real X windows here, whatever the other console tests use.
            ::unsetenv("QT_QPA_PLATFORM");
            ::setenv("SDL_RENDER_DRIVER", "software", 1);
            ::setenv("SDL_VIDEODRIVER", "x11", 1);
        }

        // Reads the console's log lines (standard output) until one contains `text`; all lines read are kept.
        bool wait_for_log(testing::RunningProgram& program, const std::string& text)
        {
            while (const auto line = program.read_line(60s)) {
                m_log += *line + "\n";
                if (line->find(text) != std::string::npos)
                    return true;
            }
            return false;
        }

        testing::ScratchDir m_dir;
        std::string m_log;
    };

    TEST_F(ConsoleEndToEnd, AKeyInTheProjectionWindowMovesTheShowAndTheNextSlideIsDrawn)
    {
        // A recovered autosave is the show the console opens without a file dialog.
        const std::string long_slide = "Voici une replique tres longue qui remplit le cadre de projection de mots "
                                       "nombreux afin que son dessin allume bien plus de points que la premiere";
        save_project(m_dir / "config" / "vormelle" / "autosave" / "current_autosave.sproj", { "Oui.", long_slide },
            std::vector<std::string> { "", "" }, nlohmann::ordered_json::object(),
            ProjectSaveOptions { true, false, false });

        testing::RunningProgram console("vormelle", { "--screen", "0" }, m_dir / "stderr.txt");
        ASSERT_TRUE(wait_for_log(console, "Projection process started with PID")) << m_log;
        std::smatch pid;
        ASSERT_TRUE(std::regex_search(m_log, pid, std::regex("started with PID (\\d+)")));

        const std::string question = wait_for_window("--name 'Autosave recovery'");
        ASSERT_FALSE(question.empty()) << m_log;
        ASSERT_TRUE(xdotool("windowfocus --sync " + question + " key Return"));
        const std::string loaded = wait_for_window("--name 'Recovery loaded'");
        ASSERT_FALSE(loaded.empty()) << m_log;
        ASSERT_TRUE(xdotool("windowfocus --sync " + loaded + " key Return"));

        const std::string projection = wait_for_window("--pid " + pid[1].str());
        ASSERT_FALSE(projection.empty());
        const long first_slide = lit_pixels_of_projection(projection);
        // Two lines of text light a few thousand more of the sampled pixels than one short word.
        constexpr long kLongerTextPixels = 1500;
        ASSERT_TRUE(xdotool("windowfocus --sync " + projection + " key Right"));
        long next_slide = first_slide;
        for (int attempt = 0; attempt < 20 && next_slide < first_slide + kLongerTextPixels; ++attempt)
            next_slide = lit_pixels_of_projection(projection);
        EXPECT_GT(first_slide, 0) << "the first slide's text is drawn";
        EXPECT_GT(next_slide, first_slide + kLongerTextPixels) << "the long second slide is drawn after Right";
    }

    TEST_F(ConsoleEndToEnd, CancelInTheChooserStartsNoProjection)
    {
        testing::RunningProgram console("vormelle", {}, m_dir / "stderr.txt");
        const std::string chooser = wait_for_window("--name 'projection setup'");
        ASSERT_FALSE(chooser.empty());
        ASSERT_TRUE(xdotool("windowfocus --sync " + chooser + " key Escape"));
        wait_for_log(console, "Startup cancelled before projection process launch");
        EXPECT_EQ(console.finish(30s), 0);
        EXPECT_NE(m_log.find("Startup cancelled before projection process launch"), std::string::npos) << m_log;
        EXPECT_EQ(m_log.find("Projection process started"), std::string::npos) << m_log;
        EXPECT_FALSE(fs::exists(m_dir / "config" / "vormelle" / "settings.json")
            && testing::read_file(m_dir / "config" / "vormelle" / "settings.json").find("projection_screen_index")
                != std::string::npos);
    }

} // namespace
} // namespace vormelle
