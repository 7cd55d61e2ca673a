// The real vormelle-projection under X (Xvfb in the test run), driven through its pipe and with real key presses
// and mouse drags from xdotool.

#include "ipc/child_process.h"
#include "ipc/window_messages.h"
#include "support/run_program.h"
#include "support/scratch_dir.h"
#include "support/shell_command.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>

namespace vormelle::projection {
namespace {

    using namespace std::chrono_literals;
    using Message = ipc::Message;

    using testing::command_output;

    void xdotool(const std::string& arguments) { ASSERT_TRUE(testing::xdotool(arguments)) << arguments; }

    // What the console sends: each message in its JSON form.
    std::vector<Message> wire(const std::vector<ipc::WindowMessage>& messages)
    {
        std::vector<Message> frames;
        for (const auto& message : messages)
            frames.push_back(ipc::to_json(message));
        return frames;
    }

    // A slide as the console sends it; `font_size` 0 leaves the packet without a font group.
    ipc::WindowMessage slide(const std::string& text, int font_size = 0, const char* state = "normal",
        std::optional<std::string> background = std::nullopt)
    {
        Message packet { { "composed_text", text }, { "output_state", state },
            { "blackout", std::string(state) == "blackout" }, { "panic_black", std::string(state) == "panic_black" } };
        if (font_size > 0)
            packet["font"] = Message { { "effective_size", font_size } };
        if (background)
            packet["style"] = Message { { "bg", *background } };
        return ipc::ShowSlide { std::make_shared<const Message>(std::move(packet)) };
    }

    ipc::WindowMessage one_line_layout()
    {
        ProjectionLayout layout;
        layout.max_lines = 1;
        return ipc::SetLayout { layout };
    }

    // Asks the window to close, as a window manager's close button does.
    void request_window_close(unsigned long window_id)
    {
        Display* display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window_id;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window_id, False, NoEventMask, &event);
        XFlush(display);
        XCloseDisplay(display);
    }

    // The mapped top-level window that process `pid` announced in _NET_WM_PID, or 0.
    unsigned long find_window_of(pid_t pid, std::string& seen)
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            seen = "cannot open the display";
            return 0;
        }
        const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
        unsigned long found = 0;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (pid_atom != None && XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && found == 0; ++i) {
                Atom type = None;
                int format = 0;
                unsigned long items = 0, after = 0;
                unsigned char* data = nullptr;
                XWindowAttributes attributes {};
                if (XGetWindowProperty(
                        display, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after, &data)
                        == Success
                    && data != nullptr && items == 1
                    && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid)
                    && XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                    found = children[i];
                if (data != nullptr && items == 1)
                    seen += std::to_string(*reinterpret_cast<unsigned long*>(data)) + ":"
                        + std::to_string(attributes.map_state) + " ";
                if (data != nullptr)
                    XFree(data);
            }
            if (children != nullptr)
                XFree(children);
        }
        XCloseDisplay(display);
        return found;
    }

    // Pixels of the window that are not black (sampled every second pixel): text, its outline, the frame outline.
    long lit_pixels(unsigned long window_id)
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return -1;
        XWindowAttributes attributes {};
        long lit = -1;
        if (XGetWindowAttributes(display, window_id, &attributes)) {
            XImage* image = XGetImage(display, window_id, 0, 0, static_cast<unsigned>(attributes.width),
                static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
            if (image != nullptr) {
                lit = 0;
                for (int y = 0; y < attributes.height; y += 2)
                    for (int x = 0; x < attributes.width; x += 2) {
                        const unsigned long pixel = XGetPixel(image, x, y);
                        lit += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) > 48 ? 1 : 0;
                    }
                XDestroyImage(image);
            }
        }
        XCloseDisplay(display);
        return lit;
    }

    class ProjectionProcess : public ::testing::Test {
    protected:
        void SetUp() override
        {
            if (std::getenv("DISPLAY") == nullptr || std::system("xdpyinfo >/dev/null 2>&1") != 0)
                GTEST_SKIP() << "needs an X display (run under scripts/with-display)";
            std::istringstream geometry(command_output("xdotool getdisplaygeometry"));
            geometry >> m_width >> m_height;
            ASSERT_GT(m_width, 0);
            // SDL's software renderer without GL: the GL driver of a virtual display leaks a few bytes in code it
            // unloads before the sanitizer's leak report, where no suppression can name it.
            ::setenv("SDL_RENDER_DRIVER", "software", 1);
            // Only the X display under test: a failed connection must show as such, not as another video driver.
            ::setenv("SDL_VIDEODRIVER", "x11", 1);
            ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
            // A heavily loaded virtual X server now and then refuses a new client; the projection then ends with
            // "Projection error" and sends nothing, and the start is tried again.
            ipc::Received first;
            for (int attempt = 0; attempt < 3 && first.status != ipc::ReceiveStatus::message; ++attempt) {
                m_child = ipc::start_child_with_pipe(testing::program_path("vormelle-projection"), { "--screen", "0" });
                first = m_child.pipe->receive_for(20s);
                if (first.status != ipc::ReceiveStatus::message)
                    m_child.process->terminate(2s);
            }
            // The first drawing always reports the fit of the empty text.
            ASSERT_EQ(first.status, ipc::ReceiveStatus::message);
            EXPECT_EQ(first.message,
                (Message { { "PROJECTION_WARNING", Message { { "visible", false }, { "message", "" } } } }));
            // Found by process id, so a window of another program on the same display is never taken for it.
            const auto deadline = std::chrono::steady_clock::now() + 60s;
            while (m_window == 0 && std::chrono::steady_clock::now() < deadline) {
                m_window = find_window_of(m_child.process->pid(), m_windows_seen);
                if (m_window == 0)
                    std::this_thread::sleep_for(100ms);
            }
            ASSERT_NE(m_window, 0u) << "pid " << m_child.process->pid() << "; windows seen: " << m_windows_seen;
        }

        void TearDown() override
        {
            if (m_child.process && m_child.process->running())
                m_child.process->terminate(2s);
        }

        Message next_message(std::chrono::milliseconds timeout = 20s)
        {
            const ipc::Received received = m_child.pipe->receive_for(timeout);
            EXPECT_EQ(received.status, ipc::ReceiveStatus::message);
            return received.message;
        }

        void expect_silence(std::chrono::milliseconds period = 600ms)
        {
            const ipc::Received received = m_child.pipe->receive_for(period);
            EXPECT_EQ(received.status, ipc::ReceiveStatus::empty) << received.message.dump();
        }

        void focus() { xdotool("windowfocus --sync " + std::to_string(m_window)); }

        std::optional<int> wait_for_exit() { return m_child.process->wait_for(30s); }

        int m_width = 0;
        int m_height = 0;
        ipc::ChildWithPipe m_child;
        unsigned long m_window = 0;
        std::string m_windows_seen;
    };

    TEST_F(ProjectionProcess, BorderlessWindowCoversTheDisplay)
    {
        const std::string geometry = command_output("xdotool getwindowgeometry " + std::to_string(m_window));
        EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
        EXPECT_NE(geometry.find(std::to_string(m_width) + "x" + std::to_string(m_height)), std::string::npos)
            << geometry;
    }

    TEST_F(ProjectionProcess, ABurstIsDrawnOnceAndTheWarningSentOnlyOnChange)
    {
        const std::string long_text = "many words that will never fit in one single line of the projection frame "
                                      "even at a modest size of text repeated many words that will never fit";
        // Drawn alone, the first slide's text would overflow; the slide right after it fits, so one redraw of the
        // whole burst sends nothing new.
        ASSERT_EQ(
            m_child.pipe->send_all(wire({ slide(long_text, 120), slide("Bonjour", 40) })), ipc::SendStatus::queued);
        expect_silence();

        m_child.pipe->send_all(wire({ one_line_layout(), slide(long_text) }));
        const Message warning = next_message();
        ASSERT_TRUE(warning.contains("PROJECTION_WARNING")) << warning.dump();
        EXPECT_EQ(warning["PROJECTION_WARNING"]["visible"], true);
        EXPECT_GT(warning["PROJECTION_WARNING"].value("hidden_lines", 0), 0);
        // The same state again redraws but sends no second warning.
        m_child.pipe->send_all(wire({ slide(long_text) }));
        expect_silence();
        m_child.pipe->send_all(wire({ slide("Bonjour") }));
        EXPECT_EQ(next_message()["PROJECTION_WARNING"], (Message { { "visible", false }, { "message", "" } }));
    }

    // A console of an earlier release restarts its window from the program file on disk, which an upgrade may have
    // replaced: the window still draws that console's bursts (the packet, then the size, role and text) once.
    TEST_F(ProjectionProcess, AnOlderConsolesBurstIsDrawnOnceToo)
    {
        const std::string long_text = "many words that will never fit in one single line of the projection frame "
                                      "even at a modest size of text repeated many words that will never fit";
        // Drawn alone, the packet's text would overflow; the text message right after it fits, so one redraw of the
        // whole burst sends nothing new.
        ASSERT_EQ(m_child.pipe->send_all({ Message { { "type", "projection_state" },
                                               { "packet",
                                                   Message { { "composed_text", long_text },
                                                       { "font", Message { { "effective_size", 120 } } } } } },
                      Message { { "FONT_SIZE", 40 } }, Message { { "TEXT_ROLE", "normal" } }, Message("Bonjour") }),
            ipc::SendStatus::queued);
        expect_silence();

        m_child.pipe->send_all({ Message { { "MAX_LINES", 1 } }, Message(long_text) });
        const Message warning = next_message();
        ASSERT_TRUE(warning.contains("PROJECTION_WARNING")) << warning.dump();
        EXPECT_EQ(warning["PROJECTION_WARNING"]["visible"], true);
        EXPECT_GT(warning["PROJECTION_WARNING"].value("hidden_lines", 0), 0);
        // The same state again redraws but sends no second warning.
        m_child.pipe->send(Message(long_text));
        expect_silence();
        m_child.pipe->send(Message("Bonjour"));
        EXPECT_EQ(next_message()["PROJECTION_WARNING"], (Message { { "visible", false }, { "message", "" } }));
    }

    TEST_F(ProjectionProcess, ArrowKeysNavigateAndEscapeNeverQuits)
    {
        focus();
        xdotool("key Right");
        EXPECT_EQ(next_message(), Message("NEXT_SLIDE"));
        xdotool("key Left");
        EXPECT_EQ(next_message(), Message("PREV_SLIDE"));
        // Escape, without and with live lock, sends nothing and leaves the window running: the Right after it is
        // the next message either way.
        xdotool("key Escape");
        xdotool("key Up");
        EXPECT_EQ(next_message(), Message("PREV_SLIDE")) << "Up, as a clicker's back key, steps back";
        xdotool("key Right");
        EXPECT_EQ(next_message(), Message("NEXT_SLIDE"));
        // The fit warning that follows the lock shows that the projection has taken it before the next keys.
        m_child.pipe->send_all(wire({ ipc::SetLiveLock { true }, one_line_layout(),
            slide("one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
                  "seventeen eighteen nineteen twenty twenty-one twenty-two twenty-three twenty-four twenty-five") }));
        EXPECT_EQ(next_message()["PROJECTION_WARNING"]["visible"], true);
        xdotool("key Escape");
        xdotool("key Right");
        EXPECT_EQ(next_message(), Message("NEXT_SLIDE"));
        EXPECT_TRUE(m_child.process->running());
    }

    TEST_F(ProjectionProcess, PresenterKeysStepTheShowAndBAsksForPanicBlack)
    {
        focus();
        struct Case {
            const char* key;
            const char* message;
        };
        // What presenter clickers send besides the arrows, and the console's B.
        for (const Case& step :
            { Case { "Down", "NEXT_SLIDE" }, Case { "Next", "NEXT_SLIDE" }, Case { "space", "NEXT_SLIDE" },
                Case { "Up", "PREV_SLIDE" }, Case { "Prior", "PREV_SLIDE" }, Case { "b", "PANIC_BLACK" } }) {
            xdotool(std::string("key ") + step.key);
            EXPECT_EQ(next_message(), Message(step.message)) << step.key;
        }
        // Other keys do nothing: the Right after them is the next message.
        xdotool("key Home End p r Return");
        xdotool("key Right");
        EXPECT_EQ(next_message(), Message("NEXT_SLIDE"));
    }

    // Pixels of the window that are not exactly black (0, 0, 0), every second pixel; -1 when it cannot be read.
    long non_black_pixels(unsigned long window_id)
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return -1;
        XWindowAttributes attributes {};
        long counted = -1;
        if (XGetWindowAttributes(display, window_id, &attributes)) {
            if (XImage* image = XGetImage(display, window_id, 0, 0, static_cast<unsigned>(attributes.width),
                    static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap)) {
                counted = 0;
                for (int y = 0; y < attributes.height; y += 2)
                    for (int x = 0; x < attributes.width; x += 2)
                        counted += (XGetPixel(image, x, y) & 0xFFFFFF) != 0 ? 1 : 0;
                XDestroyImage(image);
            }
        }
        XCloseDisplay(display);
        return counted;
    }

    TEST_F(ProjectionProcess, PanicBlackIsBlackWhateverTheBackgroundAndBlackoutKeepsIt)
    {
        xdotool("windowraise " + std::to_string(m_window));
        const long sampled = static_cast<long>((m_width + 1) / 2) * ((m_height + 1) / 2);
        const auto non_black_when = [this](const std::function<bool(long)>& condition) {
            long counted = non_black_pixels(m_window);
            for (int attempt = 0; attempt < 100 && !condition(counted); ++attempt) {
                std::this_thread::sleep_for(200ms);
                counted = non_black_pixels(m_window);
            }
            return counted;
        };
        const auto packet = [](const char* state) { return slide("Bonjour", 0, state, "#000080"); };
        // A navy background (a lit scrim on stage): blackout keeps it, as the show's look asks.
        m_child.pipe->send_all(wire(
            { ipc::FrameOutline { true }, packet("blackout"), ipc::SetOutputState { ipc::WindowOutput::blackout } }));
        EXPECT_GT(non_black_when([sampled](long counted) { return counted > sampled * 9 / 10; }), sampled * 9 / 10)
            << "blackout: the navy background stays";
        // Panic black: only (0, 0, 0), neither the background nor the frame.
        m_child.pipe->send_all(wire({ packet("panic_black"), ipc::SetOutputState { ipc::WindowOutput::panic_black } }));
        EXPECT_EQ(non_black_when([](long counted) { return counted == 0; }), 0) << "panic black draws only black";
        // Back on air, the navy background returns.
        m_child.pipe->send_all(wire({ ipc::SetOutputState { ipc::WindowOutput::normal }, packet("normal") }));
        EXPECT_GT(non_black_when([sampled](long counted) { return counted > sampled / 2; }), sampled / 2);
    }

    TEST_F(ProjectionProcess, BlackoutAndPanicBlackLightNothingNotEvenTheFrame)
    {
        xdotool("windowraise " + std::to_string(m_window));
        // Waits up to 20 s for the drawn window to meet `condition`; the last count.
        const auto lit_when = [this](const std::function<bool(long)>& condition) {
            long lit = lit_pixels(m_window);
            for (int attempt = 0; attempt < 100 && !condition(lit); ++attempt) {
                std::this_thread::sleep_for(200ms);
                lit = lit_pixels(m_window);
            }
            return lit;
        };
        for (const auto state : { ipc::WindowOutput::blackout, ipc::WindowOutput::panic_black }) {
            // The controller's bursts: a slide with the frame shown (the default), then the dark state.
            m_child.pipe->send_all(wire({ ipc::FrameOutline { true }, slide("Bonjour") }));
            const long shown = lit_when([](long lit) { return lit > 500; });
            EXPECT_GT(shown, 500) << "the slide and its frame are drawn";
            m_child.pipe->send_all(wire({ ipc::SetOutputState { state } }));
            EXPECT_EQ(lit_when([](long lit) { return lit == 0; }), 0)
                << ipc::to_string(state) << ": nothing lit, not even the frame";
            // A frame message during the dark state still draws nothing.
            m_child.pipe->send_all(wire({ ipc::SetFrame { FrameRect { 50, 50, 400, 200 } } }));
            std::this_thread::sleep_for(300ms);
            EXPECT_EQ(lit_pixels(m_window), 0) << ipc::to_string(state);
            m_child.pipe->send_all(wire({ ipc::SetOutputState { ipc::WindowOutput::normal }, slide("Bonjour") }));
            EXPECT_GT(lit_when([](long lit) { return lit > 500; }), 500)
                << "back on air after " << ipc::to_string(state);
        }
    }

    TEST_F(ProjectionProcess, MouseDragAndResizeSendTheClampedFrame)
    {
        // The default frame: 100 px side margins, top at 72 % and height 20 % of the display.
        const int frame_x = std::min(100, m_width / 3);
        const int frame_y = static_cast<int>(m_height * 0.72);
        const int frame_width = m_width - 2 * frame_x;
        const int frame_height = static_cast<int>(m_height * 0.2);
        xdotool("mousemove " + std::to_string(frame_x + 10) + " " + std::to_string(frame_y + 10));
        xdotool("mousedown 1");
        xdotool("mousemove " + std::to_string(m_width - 1) + " " + std::to_string(m_height - 1));
        xdotool("mouseup 1");
        const Message dragged = next_message();
        EXPECT_EQ(dragged,
            (Message { { "PROJECTION_FRAME_RECT",
                Message::array({ m_width - frame_width, m_height - frame_height, frame_width, frame_height }) } }));

        const int x = m_width - frame_width;
        const int y = m_height - frame_height;
        xdotool("mousemove " + std::to_string(x + 5) + " " + std::to_string(y + 5));
        xdotool("mousedown 3");
        xdotool("mousemove " + std::to_string(x + 40) + " " + std::to_string(y + 20));
        xdotool("mouseup 3");
        EXPECT_EQ(next_message(), (Message { { "PROJECTION_FRAME_RECT", Message::array({ x, y, 100, 50 }) } }));
    }

    TEST_F(ProjectionProcess, LiveLockCancelsADragInProgress)
    {
        const int frame_y = static_cast<int>(m_height * 0.72);
        xdotool("mousemove 150 " + std::to_string(frame_y + 10));
        xdotool("mousedown 1");
        xdotool("mousemove 300 " + std::to_string(frame_y + 10));
        std::this_thread::sleep_for(200ms);
        // The fit warning that follows the lock shows that the projection has taken the lock before the release.
        m_child.pipe->send_all(wire({ ipc::SetLiveLock { true }, one_line_layout(),
            slide("one two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen sixteen "
                  "seventeen eighteen nineteen twenty twenty-one twenty-two twenty-three twenty-four twenty-five") }));
        EXPECT_EQ(next_message()["PROJECTION_WARNING"]["visible"], true);
        xdotool("mouseup 1");
        expect_silence();
    }

    // The console's quit, then the older generation's two (an older console's shutdown sends those).
    TEST_F(ProjectionProcess, QuitEndsTheProcessAndARepeatedQuitIsHarmless)
    {
        m_child.pipe->send(ipc::to_json(ipc::Quit {}));
        m_child.pipe->send(Message { { "CMD", "QUIT" } });
        m_child.pipe->send(Message("QUIT"));
        EXPECT_EQ(wait_for_exit(), 0);
    }

    TEST_F(ProjectionProcess, AClosedPipeEndsTheProcess)
    {
        m_child.pipe.reset();
        EXPECT_EQ(wait_for_exit(), 0);
    }

    TEST_F(ProjectionProcess, ClosingTheWindowEndsTheProcessWithoutAMessage)
    {
        request_window_close(m_window);
        EXPECT_EQ(wait_for_exit(), 0);
        const ipc::Received after = m_child.pipe->receive_for(5s);
        EXPECT_EQ(after.status, ipc::ReceiveStatus::closed) << after.message.dump();
    }

    // With no display to open, SDL would fall back to a driver that draws off screen: the projection would report
    // a window and draw slides nobody sees. It must end with an error instead, so that it is started again and the
    // console shows the failure.
    TEST(ProjectionWithoutADisplay, EndsWithAnErrorInsteadOfDrawingOffScreen)
    {
        const testing::ScopedEnvironment display("DISPLAY", ":0.4242");
        const testing::ScopedEnvironment wayland("WAYLAND_DISPLAY", std::nullopt);
        const testing::ScopedEnvironment driver("SDL_VIDEODRIVER", std::nullopt);
        const testing::ScopedEnvironment render("SDL_RENDER_DRIVER", "software");
        ipc::ChildWithPipe child
            = ipc::start_child_with_pipe(testing::program_path("vormelle-projection"), { "--screen", "0" });
        const ipc::Received received = child.pipe->receive_for(20s);
        EXPECT_EQ(received.status, ipc::ReceiveStatus::closed) << received.message.dump();
        const std::optional<int> status = child.process->wait_for(10s);
        ASSERT_TRUE(status.has_value());
        EXPECT_NE(*status, 0);
    }

} // namespace
} // namespace vormelle::projection
