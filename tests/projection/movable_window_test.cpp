// The movable projection window (the start-up chooser's "movable window") under X, with the real projection program
// driven by the real show controller: it shows the output as the projection display will, laid out at the output
// size that preflight measures against and scaled into the window with its proportions kept, and it opens again
// where the operator left it, after a restart by the supervisor and at the next start.

#include "core/app/dispatcher.h"
#include "core/preflight/preflight.h"
#include "core/projection/output_size.h"
#include "core/projection/window_geometry.h"
#include "core/slides/history.h"
#include "output/projection_supervisor.h"
#include "show/show_controller.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/shell_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
// After gtest and the project's headers: Xlib defines None.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

namespace vormelle::testing {
namespace {

    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;

    // What one window shows, as 0xRRGGBB pixels row by row; empty when it cannot be read.
    struct ScreenPicture {
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
        std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    };

    ScreenPicture grab_window(const std::string& window)
    {
        ScreenPicture picture;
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
                picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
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
    void keep_for_a_look(const ScreenPicture& picture, const std::string& name)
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

    bool is_white(std::uint32_t pixel)
    {
        return ((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) > 200 && (pixel & 0xFF) > 200;
    }

    // A rectangle of the output as it lands in a window of `width` x `height`: scaled by the smaller ratio and
    // centred, the rest of the window being bars.
    layout::Rect in_window(const layout::Rect& output_rect, int width, int height)
    {
        const double scale = std::min(static_cast<double>(width) / layout::kOutputSize.width,
            static_cast<double>(height) / layout::kOutputSize.height);
        const double left = (width - layout::kOutputSize.width * scale) / 2;
        const double top = (height - layout::kOutputSize.height * scale) / 2;
        return layout::Rect { static_cast<int>(std::lround(left + output_rect.x * scale)),
            static_cast<int>(std::lround(top + output_rect.y * scale)),
            static_cast<int>(std::lround(output_rect.width * scale)),
            static_cast<int>(std::lround(output_rect.height * scale)) };
    }

    // The smallest rectangle holding every white pixel (text and frame outline), or nothing.
    std::optional<layout::Rect> white_bounds(const ScreenPicture& picture)
    {
        int left = picture.width, top = picture.height, right = -1, bottom = -1;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (is_white(picture.at(x, y))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        if (right < 0)
            return std::nullopt;
        return layout::Rect { left, top, right - left + 1, bottom - top + 1 };
    }

    // Pixels of the picture that are neither the background nor white: the text's antialiased edges aside, there
    // should be none outside the frame.
    long pixels_outside(const ScreenPicture& picture, const layout::Rect& area, std::uint32_t background)
    {
        long count = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const bool inside = x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
                if (!inside && picture.at(x, y) != background)
                    ++count;
            }
        return count;
    }

    struct Geometry {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool operator==(const Geometry&) const = default;
    };

    std::ostream& operator<<(std::ostream& out, const Geometry& g)
    {
        return out << g.width << "x" << g.height << " at " << g.x << "," << g.y;
    }

    std::optional<Geometry> geometry_of(const std::string& window)
    {
        const std::string text = command_output("xdotool getwindowgeometry " + window);
        std::smatch position;
        std::smatch size;
        if (!std::regex_search(text, position, std::regex("Position: (-?\\d+),(-?\\d+)"))
            || !std::regex_search(text, size, std::regex("Geometry: (\\d+)x(\\d+)")))
            return std::nullopt;
        return Geometry { std::stoi(position[1].str()), std::stoi(position[2].str()), std::stoi(size[1].str()),
            std::stoi(size[2].str()) };
    }

    // Waits up to 20 s for `condition`; whether it came.
    bool eventually(const std::function<bool()>& condition)
    {
        const auto deadline = Clock::now() + 20s;
        while (!condition()) {
            if (Clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(100ms);
        }
        return true;
    }

    class MovableWindow : public ::testing::Test {
    protected:
        void SetUp() override
        {
            if (std::getenv("DISPLAY") == nullptr || std::system("xdpyinfo >/dev/null 2>&1") != 0)
                GTEST_SKIP() << "needs an X display (run under scripts/with-display)";
            if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
                GTEST_SKIP() << "needs xdotool";
        }

        void TearDown() override
        {
            if (m_supervisor)
                m_supervisor->stop();
        }

        // Starts the projection as the chooser's "movable window" does; its window.
        std::string start_projection()
        {
            m_supervisor
                = ProjectionSupervisor::start(0, ProjectionWindow::windowed, program_path("vormelle-projection"));
            return current_window();
        }

        // The window of the projection process that runs now, within a minute. A heavily loaded virtual X server now
        // and then refuses a new client: that process ends with "Projection error" and the supervisor starts
        // another, as it would during a show.
        std::string current_window()
        {
            const auto deadline = Clock::now() + 60s;
            while (Clock::now() < deadline) {
                const std::string found = command_output(
                    "xdotool search --onlyvisible --pid " + std::to_string(m_supervisor->pid()) + " 2>/dev/null");
                if (!found.empty())
                    return found.substr(0, found.find('\n'));
                check_projection();
                std::this_thread::sleep_for(200ms);
            }
            return {};
        }

        void check_projection()
        {
            m_supervisor->check({ .restarted = [this](const std::shared_ptr<ipc::MessagePipe>&) { ++m_restarts; },
                .gave_up = {},
                .wanted = {} });
        }

        // The window's picture once `condition` holds for it (the window raised first), or the last one read.
        ScreenPicture picture_when(
            const std::string& window, const std::function<bool(const ScreenPicture&)>& condition)
        {
            xdotool("windowraise " + window);
            ScreenPicture picture;
            eventually([&] {
                picture = grab_window(window);
                return !picture.pixels.empty() && condition(picture);
            });
            return picture;
        }

        std::optional<projection::WindowGeometry> remembered() const
        {
            return projection::parse_window_geometry(read_file(m_app.base_dir() / projection::kWindowGeometryFileName));
        }

        ScratchAppDir m_app;
        ScopedEnvironment m_renderer { "SDL_RENDER_DRIVER", "software" };
        ScopedEnvironment m_video { "SDL_VIDEODRIVER", "x11" };
        std::unique_ptr<ProjectionSupervisor> m_supervisor;
        int m_restarts = 0;
    };

    TEST_F(MovableWindow, ASlidePreflightPassesIsDrawnInsideTheFrame)
    {
        // One line at 64 px on the output's frame (1720 px wide); on a frame laid out at the size of a window two
        // thirds of the display, as the window used to, it wraps and its two lines overflow the frame.
        const std::string text = "a line that fits the frame of the output";
        const std::string window = start_projection();
        ASSERT_FALSE(window.empty());
        const auto shown = geometry_of(window);
        ASSERT_TRUE(shown);
        ASSERT_LT(shown->width, layout::kOutputSize.width) << "the window is smaller than the output it shows";

        // Before it, a slide far too long for the frame at any window size: preflight and the window both say so.
        std::string too_long;
        for (int word = 0; word < 40; ++word)
            too_long += "overflowing words ";
        const auto dispatcher = std::make_shared<ManualDispatcher>();
        ShowController show { dispatcher };
        show.restore_state(snapshot_of_texts({ too_long, text }));
        show.set_prompter_style("DejaVu Sans", 64, "#FFFFFF", "#000000");
        show.toggle_projection_frame(true);
        const preflight::PreflightReport report = show.run_preflight_check();
        ASSERT_EQ(preflight::issue_indexes(report.issues), std::vector<int> { 0 }) << "preflight: the second fits";
        const ShowSettings& settings = show.settings();
        preflight::FitLayout old_window = preflight::fit_layout(settings.look);
        old_window.frame = layout::default_projection_frame(shown->width, shown->height);
        ASSERT_TRUE(preflight::check_text_fit(text, "id", 1, 64, old_window))
            << "laid out at the window's own size the slide would not fit: the test tells the two apart";

        // The window's own fit report comes back after each drawing: a warning for the first slide, none for the
        // second.
        const auto window_warning = [&] {
            dispatcher->drain();
            return show.get_projection_warning();
        };
        show.initialize(m_supervisor->pipe());
        ASSERT_TRUE(eventually([&] { return window_warning().has_value(); })) << "the window finds the first too long";
        show.next_subtitle();
        ASSERT_TRUE(eventually([&] { return !window_warning().has_value(); }))
            << "the window says the second fits: " << window_warning().value_or(nlohmann::json()).dump();

        const layout::Rect frame = in_window(layout::default_output_frame(), shown->width, shown->height);
        const ScreenPicture picture = picture_when(window, [&](const ScreenPicture& p) {
            const auto bounds = white_bounds(p);
            return bounds && std::abs(bounds->width - frame.width) <= 3;
        });
        keep_for_a_look(picture, "movable_window_slide");
        ASSERT_EQ(picture.width, shown->width);
        const auto bounds = white_bounds(picture);
        ASSERT_TRUE(bounds);
        // The frame outline where the output's default frame lands once scaled into the window.
        EXPECT_NEAR(bounds->x, frame.x, 3);
        EXPECT_NEAR(bounds->y, frame.y, 3);
        EXPECT_NEAR(bounds->width, frame.width, 3);
        EXPECT_NEAR(bounds->height, frame.height, 3);
        // The text inside it: lit pixels inside, none outside.
        const layout::Rect inner { frame.x + 4, frame.y + 4, frame.width - 8, frame.height - 8 };
        long lit_inside = 0;
        for (int y = inner.y; y < inner.y + inner.height; ++y)
            for (int x = inner.x; x < inner.x + inner.width; ++x)
                lit_inside += picture.at(x, y) != 0 ? 1 : 0;
        EXPECT_GT(lit_inside, 500) << "the text is drawn";
        const layout::Rect around { frame.x - 2, frame.y - 2, frame.width + 4, frame.height + 4 };
        EXPECT_EQ(pixels_outside(picture, around, 0x000000), 0) << "nothing outside the frame";
    }

    TEST_F(MovableWindow, ThePictureKeepsItsProportionsWhenTheWindowIsResized)
    {
        const std::string window = start_projection();
        ASSERT_FALSE(window.empty());
        const auto dispatcher = std::make_shared<ManualDispatcher>();
        ShowController show { dispatcher };
        show.restore_state(snapshot_of_texts({ "" }));
        // A navy background: the bars around the picture take it too.
        show.set_prompter_style("DejaVu Sans", 40, "#FFFFFF", "#000080");
        show.toggle_projection_frame(true);
        show.initialize(m_supervisor->pipe());

        // The first picture, before the operator resizes the window.
        const auto opened = geometry_of(window);
        ASSERT_TRUE(opened);
        const layout::Rect first_frame = in_window(layout::default_output_frame(), opened->width, opened->height);
        const auto first_bounds = white_bounds(picture_when(window, [&](const ScreenPicture& p) {
            const auto bounds = white_bounds(p);
            return bounds && std::abs(bounds->y - first_frame.y) <= 2
                && std::abs(bounds->width - first_frame.width) <= 2;
        }));
        ASSERT_TRUE(first_bounds);
        ASSERT_NEAR(first_bounds->y, first_frame.y, 2);

        struct Case {
            const char* name;
            int width;
            int height;
        };
        for (const Case& c :
            { Case { "square: bars above and below", 700, 700 }, Case { "wide: bars left and right", 1200, 400 } }) {
            SCOPED_TRACE(c.name);
            ASSERT_TRUE(
                xdotool("windowsize " + window + " " + std::to_string(c.width) + " " + std::to_string(c.height)));
            const layout::Rect frame = in_window(layout::default_output_frame(), c.width, c.height);
            const ScreenPicture picture = picture_when(window, [&](const ScreenPicture& p) {
                const auto bounds = white_bounds(p);
                return p.width == c.width && p.height == c.height && bounds && std::abs(bounds->y - frame.y) <= 2
                    && std::abs(bounds->width - frame.width) <= 2;
            });
            keep_for_a_look(
                picture, std::string("movable_window_") + std::to_string(c.width) + "x" + std::to_string(c.height));
            ASSERT_EQ(picture.width, c.width);
            ASSERT_EQ(picture.height, c.height);
            const auto bounds = white_bounds(picture);
            ASSERT_TRUE(bounds);
            EXPECT_NEAR(bounds->x, frame.x, 2);
            EXPECT_NEAR(bounds->y, frame.y, 2);
            EXPECT_NEAR(bounds->width, frame.width, 2);
            EXPECT_NEAR(bounds->height, frame.height, 2);
            // The frame keeps the output's proportions (1720 x 216) whatever the window's shape.
            EXPECT_NEAR(static_cast<double>(bounds->width) / bounds->height, 1720.0 / 216.0, 0.25);
            // Bars and picture alike in the background colour: the corners of the window are navy.
            for (const auto& [x, y] : { std::pair { 0, 0 }, std::pair { c.width - 1, c.height - 1 } })
                EXPECT_EQ(picture.at(x, y), 0x000080u) << x << "," << y;
            EXPECT_EQ(
                pixels_outside(picture, { frame.x - 2, frame.y - 2, frame.width + 4, frame.height + 4 }, 0x000080), 0);
        }
    }

    TEST_F(MovableWindow, ItsPlaceAndSizeSurviveARestartAndTheNextStart)
    {
        const std::string first = start_projection();
        ASSERT_FALSE(first.empty());
        const Geometry placed { 40, 30, 800, 450 };
        ASSERT_TRUE(xdotool("windowmove " + first + " " + std::to_string(placed.x) + " " + std::to_string(placed.y)));
        ASSERT_TRUE(
            xdotool("windowsize " + first + " " + std::to_string(placed.width) + " " + std::to_string(placed.height)));
        ASSERT_TRUE(eventually([&] {
            return remembered() == projection::WindowGeometry { placed.x, placed.y, placed.width, placed.height };
        })) << "remembered: "
            << read_file(m_app.base_dir() / projection::kWindowGeometryFileName);

        // Killed during the show: the supervisor starts another, which opens where the first one was.
        const pid_t killed = m_supervisor->pid();
        ASSERT_EQ(::kill(killed, SIGKILL), 0);
        ASSERT_TRUE(eventually([&] {
            check_projection();
            return m_restarts > 0;
        }));
        ASSERT_NE(m_supervisor->pid(), killed);
        const std::string second = current_window();
        ASSERT_FALSE(second.empty());
        EXPECT_TRUE(eventually([&] { return geometry_of(second) == placed; })) << *geometry_of(second);

        // Closed, and started again the next day.
        m_supervisor->stop();
        m_supervisor.reset();
        const std::string third = start_projection();
        ASSERT_FALSE(third.empty());
        EXPECT_TRUE(eventually([&] { return geometry_of(third) == placed; })) << *geometry_of(third);
    }

} // namespace
} // namespace vormelle::testing
