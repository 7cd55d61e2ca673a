// The whole program under X: the console (vormelle) and its projection process, driven from outside with xdotool
// as an operator would, and the projection's pixels read back from the screen.

#include "core/project/project_io.h"
#include "support/osc_sender.h"
#include "support/running_program.h"
#include "support/scratch_dir.h"
#include "support/shell_command.h"
#include "x_screen.h"

#include <gtest/gtest.h>
// After gtest: Xlib defines None.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <thread>

namespace vormelle {
namespace {

    using namespace std::chrono_literals;
    namespace fs = std::filesystem;
    using testing::lit_pixels_of_projection;
    using testing::wait_for_window;
    using testing::xdotool;

    // The picture of one window as 8-bit RGB rows, or empty when it cannot be read.
    struct WindowPicture {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels; // 0xRRGGBB
        std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    };

    WindowPicture picture_of(const std::string& window)
    {
        WindowPicture picture;
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return picture;
        const auto id = static_cast<Window>(std::stoul(window));
        XWindowAttributes attributes {};
        if (XGetWindowAttributes(display, id, &attributes)) {
            if (XImage* image = XGetImage(display, id, 0, 0, static_cast<unsigned>(attributes.width),
                    static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap)) {
                picture.width = attributes.width;
                picture.height = attributes.height;
                for (int y = 0; y < picture.height; ++y)
                    for (int x = 0; x < picture.width; ++x)
                        picture.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
                XDestroyImage(image);
            }
        }
        XCloseDisplay(display);
        return picture;
    }

    // Written as a PPM file into VORMELLE_TEST_PICTURES when that is set, for a person to look at.
    void keep_picture(const WindowPicture& picture, const std::string& name)
    {
        const char* folder = std::getenv("VORMELLE_TEST_PICTURES");
        if (folder == nullptr || picture.pixels.empty())
            return;
        std::string bytes = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
        for (const std::uint32_t pixel : picture.pixels) {
            bytes.push_back(static_cast<char>((pixel >> 16) & 0xFF));
            bytes.push_back(static_cast<char>((pixel >> 8) & 0xFF));
            bytes.push_back(static_cast<char>(pixel & 0xFF));
        }
        std::ofstream(std::string(folder) + "/" + name + ".ppm", std::ios::binary) << bytes;
    }

    double channel_luminance(std::uint32_t value)
    {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }

    double contrast(std::uint32_t a, std::uint32_t b)
    {
        const auto luminance = [](std::uint32_t colour) {
            return 0.2126 * channel_luminance((colour >> 16) & 0xFF) + 0.7152 * channel_luminance((colour >> 8) & 0xFF)
                + 0.0722 * channel_luminance(colour & 0xFF);
        };
        const double la = luminance(a);
        const double lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    }

    // The contrast of the text in a part of a picture given in fractions of its size: the background is the
    // part's most common colour, the text the colour of at least four pixels that stands out most from it (the
    // cores of the glyph strokes).
    double text_contrast(const WindowPicture& picture, double left, double top, double right, double bottom)
    {
        std::map<std::uint32_t, int> counts;
        for (int y = static_cast<int>(top * picture.height); y < static_cast<int>(bottom * picture.height); ++y)
            for (int x = static_cast<int>(left * picture.width); x < static_cast<int>(right * picture.width); ++x)
                ++counts[picture.at(x, y)];
        if (counts.empty())
            return 0;
        auto background = counts.begin();
        for (auto it = counts.begin(); it != counts.end(); ++it)
            if (it->second > background->second)
                background = it;
        double best = 1.0;
        for (const auto& [colour, count] : counts)
            if (count >= 4)
                best = std::max(best, contrast(colour, background->first));
        return best;
    }

    // Asks a window to close, as a window manager's close button does.
    void request_window_close(const std::string& window)
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = static_cast<Window>(std::stoul(window));
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
        XFlush(display);
        XCloseDisplay(display);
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

        // Reads the rest of the console's standard output until it ends.
        void read_remaining_log(testing::RunningProgram& program)
        {
            while (const auto line = program.read_line(10s))
                m_log += *line + "\n";
        }

        // Starts the console on a recovered autosave of `slides` and answers the recovery questions; the
        // projection process's id, or empty when a step failed.
        std::string start_with_recovered_show(
            std::unique_ptr<testing::RunningProgram>& console, const std::vector<std::string>& slides)
        {
            save_project(m_dir / "config" / "vormelle" / "autosave" / "current_autosave.sproj", slides,
                std::vector<std::string>(slides.size()), nlohmann::ordered_json::object(),
                ProjectSaveOptions { true, false, false });
            console = std::make_unique<testing::RunningProgram>(
                "vormelle", std::vector<std::string> { "--screen", "0" }, m_dir / "stderr.txt");
            if (!wait_for_log(*console, "Projection process started with PID"))
                return {};
            std::smatch pid;
            if (!std::regex_search(m_log, pid, std::regex("started with PID (\\d+)")))
                return {};
            const std::string question = wait_for_window("--name 'Autosave recovery'");
            if (question.empty() || !xdotool("windowfocus --sync " + question + " key Return"))
                return {};
            const std::string loaded = wait_for_window("--name 'Recovery loaded'");
            if (loaded.empty() || !xdotool("windowfocus --sync " + loaded + " key Return"))
                return {};
            return pid[1].str();
        }

        // Clicks the menu bar's File menu and waits until the menu shows (one more visible window of the
        // console; a loaded machine takes its time), so the keys that follow reach it.
        bool open_file_menu(const std::string& main_window)
        {
            const auto visible_windows
                = [] { return testing::command_output("xdotool search --onlyvisible --class vormelle 2>/dev/null"); };
            const std::string before = visible_windows();
            if (!xdotool("windowfocus --sync " + main_window + " mousemove --window " + main_window + " 22 12 click 1"))
                return false;
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (visible_windows() == before && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(100ms);
            std::this_thread::sleep_for(300ms);
            return true;
        }

        // The console's main window ("Vormelle 0.1.2-beta", with " *" while unsaved).
        std::string console_window() { return wait_for_window("--name 'Vormelle [0-9]'"); }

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

    TEST_F(ConsoleEndToEnd, GoToSlideTwelveMakesTheProjectionDrawSlideTwelve)
    {
        // Only slide 12 is long, so the projection lights far more pixels on it than on any slide near it.
        std::vector<std::string> slides;
        for (int number = 1; number <= 15; ++number)
            slides.push_back(std::to_string(number) + ".");
        slides[11] = "Douze : voici une replique tres longue qui remplit le cadre de projection de mots nombreux "
                     "afin que son dessin allume bien plus de points que les autres";
        std::unique_ptr<testing::RunningProgram> console;
        const std::string pid = start_with_recovered_show(console, slides);
        ASSERT_FALSE(pid.empty()) << m_log;
        const std::string projection = wait_for_window("--pid " + pid);
        ASSERT_FALSE(projection.empty());
        const long first_slide = lit_pixels_of_projection(projection);
        ASSERT_GT(first_slide, 0) << "the first slide's text is drawn";

        // The projection covers this one display: the console is raised before it is given the keys.
        const std::string main_window = console_window();
        ASSERT_FALSE(main_window.empty());
        ASSERT_TRUE(xdotool("windowraise " + main_window));
        ASSERT_TRUE(xdotool("windowfocus --sync " + main_window + " key ctrl+g"));
        const std::string question = wait_for_window("--name 'Go to slide'");
        ASSERT_FALSE(question.empty()) << m_log;
        ASSERT_TRUE(xdotool("windowfocus --sync " + question + " type --delay 20 12"));
        ASSERT_TRUE(xdotool("windowfocus --sync " + question + " key Return"));

        constexpr long kLongerTextPixels = 1500;
        long twelfth = first_slide;
        for (int attempt = 0; attempt < 20 && twelfth < first_slide + kLongerTextPixels; ++attempt)
            twelfth = lit_pixels_of_projection(projection);
        EXPECT_GT(twelfth, first_slide + kLongerTextPixels) << "slide 12 is drawn\n" << m_log;
        ASSERT_TRUE(console->send_signal(SIGTERM));
        EXPECT_EQ(console->wait_for_exit(30s), 0);
    }

    TEST_F(ConsoleEndToEnd, AProjectGivenOnTheCommandLineIsOpenedAndItsFirstSlideProjected)
    {
        // What a double-click on a project does: `vormelle FILE`, here beside the display choice.
        const std::filesystem::path project = m_dir / "Tonight's show.sproj";
        save_project(project,
            { "Voici une replique tres longue qui remplit le cadre de projection de mots nombreux afin que son "
              "dessin allume bien des points",
                "Deux." },
            std::vector<std::string> { "", "" }, nlohmann::ordered_json::object(),
            ProjectSaveOptions { true, false, false });
        testing::RunningProgram console("vormelle", { "--screen", "0", project.string() }, m_dir / "stderr.txt");
        ASSERT_TRUE(wait_for_log(console, "Projection process started with PID")) << m_log;
        std::smatch pid;
        ASSERT_TRUE(std::regex_search(m_log, pid, std::regex("started with PID (\\d+)")));
        const std::string projection = wait_for_window("--pid " + pid[1].str());
        ASSERT_FALSE(projection.empty());
        constexpr long kLongTextPixels = 1500;
        long lit = 0;
        for (int attempt = 0; attempt < 40 && lit < kLongTextPixels; ++attempt)
            lit = lit_pixels_of_projection(projection);
        EXPECT_GT(lit, kLongTextPixels) << "the project's first slide is drawn\n" << m_log;
        ASSERT_TRUE(console.send_signal(SIGTERM));
        EXPECT_EQ(console.wait_for_exit(30s), 0);
    }

    TEST_F(ConsoleEndToEnd, OnOneDisplayTheChooserOpensAMovableProjectionWindowSmallerThanTheDisplay)
    {
        int display_width = 0;
        int display_height = 0;
        std::istringstream(testing::command_output("xdotool getdisplaygeometry")) >> display_width >> display_height;
        ASSERT_GT(display_width, 0);
        testing::RunningProgram console("vormelle", {}, m_dir / "stderr.txt");
        const std::string chooser = wait_for_window("--name 'projection setup'");
        ASSERT_FALSE(chooser.empty());
        // Alt+W picks "In a window I can move"; Return is "Start projection".
        ASSERT_TRUE(xdotool("windowfocus --sync " + chooser + " key alt+w"));
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(xdotool("windowfocus --sync " + chooser + " key Return"));
        ASSERT_TRUE(wait_for_log(console, "Projection process started with PID")) << m_log;
        std::smatch pid;
        ASSERT_TRUE(std::regex_search(m_log, pid, std::regex("started with PID (\\d+)")));
        const std::string projection = wait_for_window("--pid " + pid[1].str());
        ASSERT_FALSE(projection.empty()) << m_log;

        const std::string geometry = testing::command_output("xdotool getwindowgeometry " + projection);
        std::smatch size;
        ASSERT_TRUE(std::regex_search(geometry, size, std::regex("Geometry: (\\d+)x(\\d+)"))) << geometry;
        const int width = std::stoi(size[1].str());
        const int height = std::stoi(size[2].str());
        EXPECT_LT(width, display_width) << geometry;
        EXPECT_LT(height, display_height) << geometry;
        EXPECT_GE(width, display_width / 2) << "large enough to judge the picture\n" << geometry;
        EXPECT_FALSE(console_window().empty()) << "the console opens beside it";
        ASSERT_TRUE(console.send_signal(SIGTERM));
        EXPECT_EQ(console.wait_for_exit(30s), 0);
    }

    TEST_F(ConsoleEndToEnd, OnOneDisplayTheConsoleCanRunWithoutAProjectionWindow)
    {
        testing::RunningProgram console("vormelle", {}, m_dir / "stderr.txt");
        const std::string chooser = wait_for_window("--name 'projection setup'");
        ASSERT_FALSE(chooser.empty());
        // Alt+N picks "No projection window"; Return is "Start projection".
        ASSERT_TRUE(xdotool("windowfocus --sync " + chooser + " key alt+n"));
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(xdotool("windowfocus --sync " + chooser + " key Return"));
        ASSERT_TRUE(wait_for_log(console, "Running without a projection window")) << m_log;
        EXPECT_FALSE(console_window().empty()) << "the console opens\n" << m_log;
        // A few ticks with no pipe at all.
        std::this_thread::sleep_for(2s);
        ASSERT_TRUE(console.send_signal(SIGTERM));
        EXPECT_EQ(console.wait_for_exit(30s), 0);
        read_remaining_log(console);
        EXPECT_EQ(m_log.find("Projection process started"), std::string::npos) << m_log;
        EXPECT_NE(testing::read_file(m_dir / "config" / "vormelle" / "settings.json").find("projection_screen_index"),
            std::string::npos)
            << "the display is remembered as after any start";
        const std::string errors = testing::read_file(m_dir / "stderr.txt");
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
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

    TEST_F(ConsoleEndToEnd, EscapeInTheProjectionWindowLeavesTheConsoleInChargeAndBlackoutLightsNothing)
    {
        const std::string long_slide = "Voici une replique tres longue qui remplit le cadre de projection de mots "
                                       "nombreux afin que son dessin allume bien plus de points que la premiere";
        std::unique_ptr<testing::RunningProgram> console;
        const std::string pid = start_with_recovered_show(console, { "Oui.", long_slide, "Fin." });
        ASSERT_FALSE(pid.empty()) << m_log;
        const std::string projection = wait_for_window("--pid " + pid);
        ASSERT_FALSE(projection.empty());
        const long first_slide = lit_pixels_of_projection(projection);
        ASSERT_GT(first_slide, 0);

        // One stray Escape during the show: the window stays and still drives the console.
        ASSERT_TRUE(xdotool("windowfocus --sync " + projection + " key Escape"));
        std::this_thread::sleep_for(1s);
        ASSERT_TRUE(xdotool("windowfocus --sync " + projection + " key Right"));
        constexpr long kLongerTextPixels = 1500;
        long next_slide = first_slide;
        for (int attempt = 0; attempt < 20 && next_slide < first_slide + kLongerTextPixels; ++attempt)
            next_slide = lit_pixels_of_projection(projection);
        EXPECT_GT(next_slide, first_slide + kLongerTextPixels) << "Right after Escape still moves the show";

        // Blackout from the console: the frame outline (shown by default) is not drawn either.
        const std::string main_window = console_window();
        ASSERT_FALSE(main_window.empty());
        ASSERT_TRUE(xdotool("windowfocus --sync " + main_window + " key b"));
        long dark = lit_pixels_of_projection(projection);
        for (int attempt = 0; attempt < 20 && dark != 0; ++attempt)
            dark = lit_pixels_of_projection(projection);
        EXPECT_EQ(dark, 0) << "nothing lit during a blackout";
        ASSERT_TRUE(xdotool("windowfocus --sync " + main_window + " key r"));
        long resumed = lit_pixels_of_projection(projection);
        for (int attempt = 0; attempt < 20 && resumed < first_slide + kLongerTextPixels; ++attempt)
            resumed = lit_pixels_of_projection(projection);
        EXPECT_GT(resumed, first_slide + kLongerTextPixels) << "resume shows the slide again";
        console->send_signal(SIGTERM);
        EXPECT_EQ(console->wait_for_exit(30s), 0);
        read_remaining_log(*console);
        EXPECT_EQ(m_log.find("Projection process quit"), std::string::npos) << "Escape never asked to quit\n" << m_log;
    }

    TEST_F(ConsoleEndToEnd, ATerminationSignalAutosavesTheShowKeepsTheSettingsAndStopsTheProjection)
    {
        std::unique_ptr<testing::RunningProgram> console;
        const std::string pid = start_with_recovered_show(console, { "Un.", "Deux.", "Trois." });
        ASSERT_FALSE(pid.empty()) << m_log;
        const std::string main_window = console_window();
        ASSERT_FALSE(main_window.empty());
        // An edit the autosave file does not hold yet: the first slide deleted.
        ASSERT_TRUE(xdotool("windowfocus --sync " + main_window + " key Delete"));
        const std::string confirm = wait_for_window("--name 'Delete slide'");
        ASSERT_FALSE(confirm.empty());
        ASSERT_TRUE(xdotool("windowfocus --sync " + confirm + " key Return"));
        // The console deletes the slide on the answer; a moment for the event loop to run it.
        std::this_thread::sleep_for(1s);

        ASSERT_TRUE(console->send_signal(SIGTERM));
        EXPECT_EQ(console->wait_for_exit(30s), 0);
        read_remaining_log(*console);
        EXPECT_NE(m_log.find("SIGTERM received: closing the console"), std::string::npos) << m_log;
        const auto autosave = load_project(m_dir / "config" / "vormelle" / "autosave" / "current_autosave.sproj");
        EXPECT_EQ(autosave.originals, (std::vector<std::string> { "Deux.", "Trois." })) << "the last edit is kept";
        const auto settings = nlohmann::json::parse(
            testing::read_file(m_dir / "config" / "vormelle" / "settings.json"), nullptr, false);
        ASSERT_TRUE(settings.is_object());
        EXPECT_TRUE(settings["runtime_settings"].is_object() && !settings["runtime_settings"].empty());
        EXPECT_TRUE(settings["control_window_geometry"].is_string()
            && !settings["control_window_geometry"].get<std::string>().empty());
        bool projection_gone = false;
        for (int attempt = 0; attempt < 50 && !projection_gone; ++attempt) {
            projection_gone = !fs::exists("/proc/" + pid)
                || testing::read_file("/proc/" + pid + "/stat").find(") Z") != std::string::npos;
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_TRUE(projection_gone) << "the projection process is stopped";
    }

    TEST_F(ConsoleEndToEnd, StartsAndClosesWithoutAnyUsableApplicationDirectory)
    {
        // A plain file where every candidate folder would go, which even root cannot create a folder in.
        const fs::path blocker = m_dir.write("blocker", "not a folder");
        m_dir.write("work/.surtitles", "not a folder either");
        testing::ScopedEnvironment home("HOME", blocker.string());
        testing::ScopedEnvironment config("XDG_CONFIG_HOME", blocker.string());
        const fs::path previous = fs::current_path();
        fs::current_path(m_dir / "work");
        testing::RunningProgram console("vormelle", { "--screen", "0" }, m_dir / "stderr.txt");
        fs::current_path(previous);

        ASSERT_TRUE(wait_for_log(console, "Projection process started with PID")) << m_log;
        EXPECT_FALSE(console_window().empty()) << "the console opens";
        // A few ticks (autosave cadence, repaint) run without a directory to write to.
        std::this_thread::sleep_for(2s);
        ASSERT_TRUE(console.send_signal(SIGINT));
        EXPECT_EQ(console.wait_for_exit(30s), 0);
        read_remaining_log(console);
        const std::string errors = testing::read_file(m_dir / "stderr.txt");
        EXPECT_EQ(errors.find("terminate called"), std::string::npos) << errors;
        std::size_t reported = 0;
        for (std::size_t at = m_log.find("No usable application directory"); at != std::string::npos;
             at = m_log.find("No usable application directory", at + 1))
            ++reported;
        EXPECT_EQ(reported, 1u) << m_log;
        EXPECT_NE(m_log.find("Could not save app settings"), std::string::npos) << "saving fails with a log line";
        EXPECT_NE(m_log.find("SIGINT received: closing the console"), std::string::npos) << m_log;
    }

    TEST_F(ConsoleEndToEnd, TheConsolesDialogsAreReadable)
    {
        // Dark text on the console's near-black background measures about 1.1:1; readable text well above 4.5:1.
        const auto check = [this](const std::string& title, double left, double top, double right, double bottom) {
            const std::string window = wait_for_window("--name '" + title + "'");
            EXPECT_FALSE(window.empty()) << title << "\n" << m_log;
            if (window.empty())
                return window;
            // A window is drawn a moment after it maps, later still on a loaded machine: look again until it
            // shows its text, for a few seconds at most.
            WindowPicture picture;
            double contrast = 0;
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            do {
                // The full-screen projection window may stand over the box on this one-screen display.
                xdotool("windowraise " + window);
                std::this_thread::sleep_for(700ms);
                picture = picture_of(window);
                contrast = text_contrast(picture, left, top, right, bottom);
            } while (contrast <= 4.5 && std::chrono::steady_clock::now() < deadline);
            keep_picture(picture, title);
            EXPECT_GT(contrast, 4.5) << title;
            return window;
        };
        save_project(m_dir / "config" / "vormelle" / "autosave" / "current_autosave.sproj", { "Un.", "Deux." },
            std::vector<std::string> { "", "" }, nlohmann::ordered_json::object(),
            ProjectSaveOptions { true, false, false });
        const fs::path broken = m_dir.write("broken.docx", "this is not a zip archive");
        testing::RunningProgram console("vormelle", { "--screen", "0" }, m_dir / "stderr.txt");
        ASSERT_TRUE(wait_for_log(console, "Projection process started with PID")) << m_log;

        // Message boxes: the text right of the icon, above the buttons.
        std::string box = check("Autosave recovery", 0.25, 0.05, 0.97, 0.6);
        ASSERT_TRUE(!box.empty() && xdotool("windowfocus --sync " + box + " key Return"));
        box = check("Recovery loaded", 0.25, 0.05, 0.97, 0.6);
        ASSERT_TRUE(!box.empty() && xdotool("windowfocus --sync " + box + " key Return"));

        const std::string main_window = console_window();
        ASSERT_FALSE(main_window.empty());
        ASSERT_TRUE(xdotool("windowfocus --sync " + main_window + " key Delete"));
        box = check("Delete slide", 0.25, 0.05, 0.97, 0.6);
        ASSERT_TRUE(!box.empty() && xdotool("windowfocus --sync " + box + " key Escape"));

        // File > Import document...: the file dialog's "Look in:" corner, then the import error. The console is
        // raised first: the projection window covers the same display.
        ASSERT_TRUE(xdotool("windowraise " + main_window));
        ASSERT_TRUE(open_file_menu(main_window));
        ASSERT_TRUE(xdotool("key Down Down Return"));
        box = check("Import document", 0.0, 0.0, 0.12, 0.09);
        ASSERT_FALSE(box.empty());
        ASSERT_TRUE(xdotool("windowfocus --sync " + box + " type --delay 5 '" + broken.string() + "'"));
        ASSERT_TRUE(xdotool("key Return"));
        // The file name's completion list may take that Return for itself; the dialog then stays open and wants
        // another. Only while it is still there, so no answer reaches the question that follows it.
        for (int attempt = 0; attempt < 5; ++attempt) {
            std::this_thread::sleep_for(1s);
            if (testing::command_output("xdotool search --onlyvisible --name 'Import document' 2>/dev/null").empty())
                break;
            xdotool("windowfocus --sync " + box + " key Return");
        }
        // The recovered show is unsaved: the import asks first; "n" answers No (the box's mnemonic).
        box = check("Unsaved changes", 0.25, 0.05, 0.97, 0.6);
        ASSERT_TRUE(!box.empty() && xdotool("windowfocus --sync " + box + " key n"));
        box = check("Import failed", 0.25, 0.05, 0.97, 0.6);
        ASSERT_TRUE(!box.empty() && xdotool("windowfocus --sync " + box + " key Return"));

        // Closing with the recovered show unsaved asks first; Escape keeps the console.
        request_window_close(main_window);
        box = check("Unsaved changes", 0.25, 0.05, 0.97, 0.6);
        ASSERT_TRUE(!box.empty() && xdotool("windowfocus --sync " + box + " key Escape"));
        ASSERT_TRUE(console.send_signal(SIGTERM));
        EXPECT_EQ(console.wait_for_exit(30s), 0);
    }

    // A show run during Live Lock, as an operator makes it: every window of the console opened in turn, the show
    // stepped with the keys and blacked out in each, and the live slide moved by nothing else. The console logs
    // every change of the live slide ("Live slide N / M"), so an unwanted jump shows as a wrong number.
    class ConsoleLiveShow : public ConsoleEndToEnd {
    protected:
        // Waits for the next "Live slide" line; its number, or 0 when none came.
        int next_live_slide(testing::RunningProgram& console)
        {
            while (const auto line = console.read_line(30s)) {
                m_log += *line + "\n";
                std::smatch number;
                if (std::regex_search(*line, number, std::regex("Live slide (\\d+) / ")))
                    return std::stoi(number[1].str());
            }
            return 0;
        }

        // Reads the log until `text`; false when it never came or when the live slide changed on the way.
        bool expect_log_without_jump(testing::RunningProgram& console, const std::string& text)
        {
            while (const auto line = console.read_line(30s)) {
                m_log += *line + "\n";
                if (line->find("Live slide ") != std::string::npos)
                    return false;
                if (line->find(text) != std::string::npos)
                    return true;
            }
            return false;
        }

        // Clicks a menu of the console's menu bar (the first one, then Right `menu` times) and picks its item
        // number `item` (from 1, separators not counted).
        bool pick_menu_item(const std::string& main_window, int menu, int item)
        {
            xdotool("windowraise " + main_window);
            if (!open_file_menu(main_window))
                return false;
            std::string keys;
            for (int step = 0; step < menu; ++step)
                keys += " Right";
            // The first menu opens on a click with no item active; one reached with Right opens with its first item
            // active.
            for (int step = menu == 0 ? 0 : 1; step < item; ++step)
                keys += " Down";
            return xdotool("key --delay 150" + keys + " Return");
        }

        // Pictures the projection until none of its pixels is lit at all (exact black), for ten seconds at most;
        // the number of pixels that are not (0, 0, 0) last seen.
        long non_black_pixels_of(const std::string& projection)
        {
            long lit = -1;
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            do {
                xdotool("windowraise " + projection);
                std::this_thread::sleep_for(500ms);
                const WindowPicture picture = picture_of(projection);
                if (picture.pixels.empty())
                    continue;
                lit = static_cast<long>(std::count_if(
                    picture.pixels.begin(), picture.pixels.end(), [](std::uint32_t pixel) { return pixel != 0; }));
                keep_picture(picture, "panic_black");
            } while (lit != 0 && std::chrono::steady_clock::now() < deadline);
            return lit;
        }
    };

    TEST_F(ConsoleLiveShow, EveryConsoleWindowLeavesTheShowToTheShowControls)
    {
        const int osc_port = testing::free_udp_port();
        fs::create_directories(m_dir / "config" / "vormelle");
        // OSC takes the show into Live Lock (a desk may lock, never unlock); the show's background is navy.
        nlohmann::ordered_json settings { { "osc_in_enabled", true }, { "osc_in_host", "127.0.0.1" },
            { "osc_in_port", osc_port },
            { "runtime_settings",
                nlohmann::ordered_json { { "text_bg", nlohmann::ordered_json::array({ 0, 0, 128 }) } } } };
        std::ofstream(m_dir / "config" / "vormelle" / "settings.json") << settings.dump(2);
        std::vector<std::string> slides;
        for (int number = 1; number <= 40; ++number)
            slides.push_back("Replique " + std::to_string(number) + ".");
        std::unique_ptr<testing::RunningProgram> console;
        const std::string pid = start_with_recovered_show(console, slides);
        ASSERT_FALSE(pid.empty()) << m_log;
        const std::string projection = wait_for_window("--pid " + pid);
        ASSERT_FALSE(projection.empty());
        const std::string main_window = console_window();
        ASSERT_FALSE(main_window.empty());

        ASSERT_TRUE(testing::send_udp(osc_port, testing::osc_message("/vormelle/live_lock", "i", testing::osc_int(1))));
        ASSERT_TRUE(wait_for_log(*console, "Live Lock enabled")) << m_log;

        int live = 1;
        // Right and b in the window the operator has in front of them, then r there too: the show steps once and
        // blacks out, and resumes.
        const auto step_in = [&](const std::string& window, const std::string& what) {
            ASSERT_TRUE(xdotool("windowfocus --sync " + window + " key Right")) << what;
            EXPECT_EQ(next_live_slide(*console), live + 1) << what << "\n" << m_log;
            ++live;
            ASSERT_TRUE(xdotool("windowfocus --sync " + window + " key b")) << what;
            EXPECT_TRUE(expect_log_without_jump(*console, "Panic black requested")) << what << "\n" << m_log;
            ASSERT_TRUE(xdotool("windowfocus --sync " + window + " key r")) << what;
            EXPECT_TRUE(expect_log_without_jump(*console, "Output resumed")) << what << "\n" << m_log;
        };

        struct ConsoleWindow {
            const char* title;
            int menu; // File 0, Setup 1, Slides 2, Output 3, Tools 4, Help 5
            int item;
        };
        for (const ConsoleWindow& opened :
            { ConsoleWindow { "Project diagnostics", 4, 3 }, ConsoleWindow { "Live log / diagnostics", 4, 4 },
                ConsoleWindow { "Keyboard shortcuts", 5, 1 }, ConsoleWindow { "Setup Center", 1, 1 },
                ConsoleWindow { "Search / Replace", 4, 1 }, ConsoleWindow { "Slide / translation editor", 2, 1 } }) {
            ASSERT_TRUE(pick_menu_item(main_window, opened.menu, opened.item)) << opened.title;
            const std::string window = wait_for_window("--name '" + std::string(opened.title) + "'");
            ASSERT_FALSE(window.empty()) << opened.title << "\n" << m_log;
            // The search window opens with the keys in its search field, where they type: there the console beside
            // it drives the show.
            if (std::string(opened.title) != "Search / Replace")
                step_in(window, opened.title);
            // The console's own keys while the window stays open.
            step_in(main_window, std::string("console beside ") + opened.title);
            if (std::string(opened.title) == "Slide / translation editor") {
                // A click on a row of the table and the keys that jump in it: the editor browses, the show stays.
                ASSERT_TRUE(
                    xdotool("windowfocus --sync " + window + " mousemove --window " + window + " 300 160 click 1"));
                // Page Down there is the show key it is everywhere outside a text box: not pressed here.
                ASSERT_TRUE(xdotool("windowfocus --sync " + window + " key --delay 200 End Home End"));
                // In the Original box (read-only under the lock) its keys are its own, Page Down included; Escape
                // leaves it.
                ASSERT_TRUE(
                    xdotool("windowfocus --sync " + window + " mousemove --window " + window + " 200 490 click 1"));
                ASSERT_TRUE(xdotool("windowfocus --sync " + window + " key --delay 200 End Next Home Escape"));
                step_in(window, "editor after End, Home and Page Down");
            }
            request_window_close(window);
            std::this_thread::sleep_for(500ms);
        }

        // The projection window's presenter keys.
        ASSERT_TRUE(xdotool("windowfocus --sync " + projection + " key Next"));
        EXPECT_EQ(next_live_slide(*console), ++live) << m_log;
        ASSERT_TRUE(xdotool("windowfocus --sync " + projection + " key space"));
        EXPECT_EQ(next_live_slide(*console), ++live) << m_log;
        ASSERT_TRUE(xdotool("windowfocus --sync " + projection + " key Prior"));
        EXPECT_EQ(next_live_slide(*console), --live) << m_log;

        // PANIC BLACK with a navy background: the projection shows nothing but (0, 0, 0).
        ASSERT_TRUE(xdotool("windowfocus --sync " + projection + " key b"));
        ASSERT_TRUE(expect_log_without_jump(*console, "Panic black requested")) << m_log;
        EXPECT_EQ(non_black_pixels_of(projection), 0) << "panic black with a navy background is black";

        // Exit during Live Lock asks, even with the show saved; No keeps the console and the show.
        request_window_close(main_window);
        const std::string question = wait_for_window("--name 'Live show'");
        ASSERT_FALSE(question.empty()) << m_log;
        ASSERT_TRUE(xdotool("windowfocus --sync " + question + " key Escape"));
        std::this_thread::sleep_for(1s);
        EXPECT_FALSE(console_window().empty()) << "the console stays";
        EXPECT_TRUE(fs::exists("/proc/" + pid)) << "the projection stays";
        ASSERT_TRUE(console->send_signal(SIGTERM));
        EXPECT_EQ(console->wait_for_exit(30s), 0) << "a termination signal asks nothing";
    }

    TEST_F(ConsoleLiveShow, StoppingTheWindowBackendEndsTheProjectionUntilItIsStartedAgain)
    {
        std::unique_ptr<testing::RunningProgram> console;
        const std::string pid = start_with_recovered_show(console, { "Un.", "Deux.", "Trois." });
        ASSERT_FALSE(pid.empty()) << m_log;
        const std::string main_window = console_window();
        ASSERT_FALSE(main_window.empty());

        // Output > Stop output backend (the tenth item).
        ASSERT_TRUE(pick_menu_item(main_window, 3, 10));
        ASSERT_TRUE(wait_for_log(*console, "ended: the window backend was stopped")) << m_log;
        bool gone = false;
        for (int attempt = 0; attempt < 50 && !gone; ++attempt) {
            gone = !fs::exists("/proc/" + pid)
                || testing::read_file("/proc/" + pid + "/stat").find(") Z") != std::string::npos;
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_TRUE(gone) << "the projection process ended";
        // A few of the supervisor's checks: no new window while the backend is stopped.
        std::this_thread::sleep_for(2s);
        EXPECT_TRUE(
            testing::command_output("xdotool search --onlyvisible --name 'Vormelle Projection' 2>/dev/null").empty());

        // Output > Start window backend (the seventh item): a fresh projection.
        ASSERT_TRUE(pick_menu_item(main_window, 3, 7));
        ASSERT_TRUE(wait_for_log(*console, "Projection process started again")) << m_log;
        EXPECT_FALSE(wait_for_window("--name 'Vormelle Projection'").empty()) << m_log;
        ASSERT_TRUE(console->send_signal(SIGTERM));
        const std::optional<int> status = console->wait_for_exit(30s);
        read_remaining_log(*console);
        EXPECT_EQ(status, std::optional<int>(0)) << m_log << testing::read_file(m_dir / "stderr.txt");
        EXPECT_EQ(m_log.find(" ERROR "), std::string::npos) << "a stop asked for is no failure\n" << m_log;
        EXPECT_EQ(m_log.find("restarted"), std::string::npos) << m_log;
    }

} // namespace
} // namespace vormelle
