#include "projection/projection_process.h"

#include "core/app/log_modules.h"
#include "core/projection/display_state.h"
#include "core/projection/frame_editor.h"
#include "ipc/window_display.h"
#include "projection/display.h"
#include "projection/movable_window.h"
#include "projection/rendering.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <thread>

#include <SDL.h>
#include <SDL_syswm.h>

namespace vormelle::projection {

namespace {

    using Clock = std::chrono::steady_clock;

    // The loop runs at most 30 times a second; idle, it sleeps until the pipe or the window has something.
    constexpr auto kMinimumIterationInterval = std::chrono::microseconds(1'000'000 / 30);
    // Upper bound of an idle wait when window events can be waited for, and the plain period when they cannot.
    constexpr int kIdleWaitMs = 100;
    constexpr int kBlindWaitMs = 33;
    // A burst is over when the pipe stays quiet this long, or at the latest after the settle limit.
    constexpr int kBurstQuietMs = 3;
    constexpr auto kBurstSettleLimit = std::chrono::milliseconds(12);

    // What a key of the projection window asks of the console, or nothing for a key that does nothing here.
    std::optional<ipc::ControlMessage> show_key_message(SDL_Keycode key)
    {
        switch (key) {
        case SDLK_RIGHT:
        case SDLK_DOWN:
        case SDLK_PAGEDOWN:
        case SDLK_SPACE:
            return ipc::NextSlide {};
        case SDLK_LEFT:
        case SDLK_UP:
        case SDLK_PAGEUP:
            return ipc::PreviousSlide {};
        case SDLK_b:
            return ipc::PanicBlackKey {};
        default:
            return std::nullopt;
        }
    }

    struct WindowDeleter {
        void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
    };
    struct RendererDeleter {
        void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    };

    // SDL's video and text subsystems for the life of the window.
    struct SdlSession {
        SdlSession()
        {
            if (SDL_Init(SDL_INIT_VIDEO) != 0)
                throw std::runtime_error(std::string("SDL video unavailable: ") + SDL_GetError());
            // When no display answers, SDL falls back to drivers that draw where nobody sees: a projection that
            // reports a window while the audience sees nothing must fail instead, so that it is retried and the
            // console shows the failure. Only an explicit SDL_VIDEODRIVER (tests, benchmarks) may choose them.
            const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
            const char* chosen = std::getenv("SDL_VIDEODRIVER");
            if ((driver == "offscreen" || driver == "dummy") && (chosen == nullptr || *chosen == '\0')) {
                SDL_Quit();
                throw std::runtime_error("SDL video unavailable: no display answered (only the invisible \"" + driver
                    + "\" driver started)");
            }
        }
        SdlSession(const SdlSession&) = delete;
        SdlSession& operator=(const SdlSession&) = delete;
        ~SdlSession() { SDL_Quit(); }
    };

    struct WindowPlace {
        int x = 0;
        int y = 0;
        DisplaySize size;
    };

    // Full screen covers the display exactly.
    WindowPlace full_screen_place(const MonitorInfo& monitor)
    {
        return { monitor.x, monitor.y, DisplaySize { monitor.width.value_or(1280), monitor.height.value_or(720) } };
    }

    class ProjectionLoop {
    public:
        ProjectionLoop(ipc::MessagePipe& pipe, int screen_index, const std::string& font_name, int font_size,
            ProjectionWindow window)
            : m_pipe(pipe)
            // Video stays up from the display enumeration to the window: SDL 2.26 often fails to reopen the X
            // display right after closing it, and then falls back to a driver that draws off screen.
            , m_sdl(std::make_unique<SdlSession>())
        {
            std::vector<MonitorInfo> monitors = get_available_monitors();
            if (screen_index < 0 || screen_index >= static_cast<int>(monitors.size()))
                screen_index = 0;
            const MonitorInfo& monitor = monitors[static_cast<std::size_t>(screen_index)];
            const bool movable = window == ProjectionWindow::windowed;
            WindowPlace place = full_screen_place(monitor);
            // Full screen draws at its display's size. A movable window shows the output as the projection display
            // will: the picture is laid out at the output size (the size preflight and auto-fit measure against,
            // the frame's coordinates included) and scaled into the window, with the proportions kept.
            m_display = place.size;
            if (movable) {
                m_geometry = std::make_unique<WindowGeometryMemory>(window_geometry_path());
                const WindowGeometry opened
                    = movable_window_geometry(m_geometry->remembered(), monitors, screen_index, layout::kOutputSize);
                place = WindowPlace { opened.x, opened.y, DisplaySize { opened.width, opened.height } };
                m_display = DisplaySize { layout::kOutputSize.width, layout::kOutputSize.height };
                // Scaled line textures stay smooth instead of losing every other pixel column.
                SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
            }
            const std::string position = std::to_string(place.x) + "," + std::to_string(place.y);
            ::setenv("SDL_VIDEO_WINDOW_POS", position.c_str(), 1);

            const Uint32 flags
                = movable ? SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE : SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN;
            m_window.reset(
                SDL_CreateWindow("Vormelle Projection", place.x, place.y, place.size.width, place.size.height, flags));
            if (!m_window)
                throw std::runtime_error(std::string("cannot open the projection window: ") + SDL_GetError());
            m_renderer.reset(SDL_CreateRenderer(m_window.get(), -1, 0));
            if (!m_renderer)
                throw std::runtime_error(std::string("cannot draw in the projection window: ") + SDL_GetError());
            // The renderer scales the output into the window, clears the bars around it with the background colour
            // (a clear covers the whole window) and hands mouse positions over in output pixels, so the frame is
            // dragged as on the projection display.
            if (movable && SDL_RenderSetLogicalSize(m_renderer.get(), m_display.width, m_display.height) != 0)
                throw std::runtime_error(std::string("cannot scale the projection into the window: ") + SDL_GetError());
            m_text = std::make_unique<TextRenderer>(m_renderer.get());
            m_state = initial_display_state(m_display, font_name, font_size);
            m_window_fd = window_event_fd();
            projection_log()->info("Projection window {}x{} at {} on display {}{}", place.size.width, place.size.height,
                position, screen_index,
                movable ? " (movable window showing the " + std::to_string(m_display.width) + "x"
                        + std::to_string(m_display.height) + " output)"
                        : std::string());
        }

        ~ProjectionLoop()
        {
            m_geometry.reset();
            m_text.reset();
            m_renderer.reset();
            m_window.reset();
        }

        void run()
        {
            for (;;) {
                wait_for_work();
                m_iteration_start = Clock::now();
                if (!handle_window_events() || !drain_pipe())
                    return;
                redraw_if_needed();
                if (m_geometry)
                    m_geometry->save(m_iteration_start);
            }
        }

    private:
        // The X connection's descriptor, so an idle loop can sleep until an event arrives; -1 elsewhere.
        int window_event_fd()
        {
#if defined(SDL_VIDEO_DRIVER_X11)
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (SDL_GetWindowWMInfo(m_window.get(), &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
                return ConnectionNumber(info.info.x11.display);
#endif
            return -1;
        }

        bool work_pending()
        {
            SDL_PumpEvents();
            return m_redraw_requested || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_TRUE
                || m_pipe.message_waiting() || (m_geometry && m_geometry->save_due());
        }

        void wait_for_work()
        {
            const auto earliest = m_iteration_start + kMinimumIterationInterval;
            if (Clock::now() < earliest)
                std::this_thread::sleep_until(earliest);
            if (m_window_fd < 0) {
                if (!work_pending())
                    poll_descriptors(kBlindWaitMs);
                return;
            }
            while (!work_pending())
                poll_descriptors(kIdleWaitMs);
        }

        void poll_descriptors(int timeout_ms)
        {
            pollfd descriptors[2] { { m_pipe.fd(), POLLIN, 0 }, { m_window_fd, POLLIN, 0 } };
            ::poll(descriptors, m_window_fd >= 0 ? 2 : 1, timeout_ms);
        }

        void send(const ipc::ControlMessage& message, const char* what)
        {
            const ipc::SendStatus status = m_pipe.send(ipc::to_json(message));
            if (status != ipc::SendStatus::queued)
                projection_log()->warn("Could not send {} to the controller: pipe {}", what, ipc::to_string(status));
        }

        static MouseButton button_of(Uint8 button)
        {
            if (button == SDL_BUTTON_LEFT)
                return MouseButton::left;
            if (button == SDL_BUTTON_RIGHT)
                return MouseButton::right;
            return MouseButton::other;
        }

        // False when the window was closed.
        bool handle_window_events()
        {
            SDL_Event event;
            while (SDL_PollEvent(&event)) {
                switch (event.type) {
                case SDL_QUIT:
                    projection_log()->info("Projection window closed");
                    return false;
                case SDL_WINDOWEVENT:
                    if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                        projection_log()->info("Projection window closed");
                        return false;
                    }
                    // Contents may be lost when the window is uncovered or resized by the system.
                    if (event.window.event == SDL_WINDOWEVENT_EXPOSED
                        || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                        m_redraw_requested = true;
                    if (m_geometry
                        && (event.window.event == SDL_WINDOWEVENT_MOVED
                            || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                        m_geometry->changed(window_geometry());
                    break;
                case SDL_RENDER_DEVICE_RESET:
                    // The graphics driver was reset and every texture lost: the lines are rendered anew.
                    m_text->release_textures();
                    m_redraw_requested = true;
                    break;
                case SDL_RENDER_TARGETS_RESET:
                    m_redraw_requested = true;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    m_editor.press(button_of(event.button.button), Point { event.button.x, event.button.y }, m_state);
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (const auto frame = m_editor.release(m_state, m_display)) {
                        send(ipc::FrameMoved { FrameRect { frame->x, frame->y, frame->width, frame->height } },
                            "the frame rectangle");
                        m_redraw_requested = true;
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (m_editor.move(Point { event.motion.x, event.motion.y }, m_state, m_display))
                        m_redraw_requested = true;
                    break;
                case SDL_KEYDOWN:
                    if (event.key.repeat != 0)
                        break;
                    // Only the show keys, as in the console (what presenter clickers send included), and panic
                    // black: the console owns starting and stopping the projection, so no stray key in this window
                    // (Escape included) can cut the console off during a show.
                    if (const auto message = show_key_message(event.key.keysym.sym))
                        send(*message, "a key");
                    break;
                default:
                    break;
                }
            }
            return true;
        }

        // Applies every waiting message, so a whole burst costs one redraw. False when the process must end.
        bool drain_pipe()
        {
            const auto settle_deadline = Clock::now() + kBurstSettleLimit;
            bool any = false;
            for (;;) {
                if (!m_pipe.message_waiting()) {
                    // The controller sends a slide as a burst of messages; waiting a moment for the rest of it after
                    // the first arrives draws the burst once instead of once per message.
                    if (!any || Clock::now() >= settle_deadline || !pipe_readable_within(kBurstQuietMs))
                        return true;
                    continue;
                }
                any = true;
                ipc::Received received = m_pipe.receive();
                if (received.status == ipc::ReceiveStatus::closed) {
                    projection_log()->info("Projection pipe closed; closing the window");
                    return false;
                }
                if (received.status != ipc::ReceiveStatus::message)
                    continue;
                try {
                    const ipc::MessageOutcome outcome = ipc::apply_window_json(m_state, received.message, m_display);
                    if (outcome.quit) {
                        projection_log()->info("Projection quit requested");
                        return false;
                    }
                    if (outcome.live_lock_message)
                        m_editor.cancel();
                    m_redraw_requested = m_redraw_requested || outcome.accepted;
                } catch (const std::exception& error) {
                    projection_log()->error("Projection pipe receive error: {}", error.what());
                    return true;
                }
            }
        }

        WindowGeometry window_geometry() const
        {
            WindowGeometry geometry;
            SDL_GetWindowPosition(m_window.get(), &geometry.x, &geometry.y);
            SDL_GetWindowSize(m_window.get(), &geometry.width, &geometry.height);
            return geometry;
        }

        bool pipe_readable_within(int timeout_ms)
        {
            pollfd descriptor { m_pipe.fd(), POLLIN, 0 };
            return ::poll(&descriptor, 1, timeout_ms) > 0;
        }

        void redraw_if_needed()
        {
            if (!m_redraw_requested && m_last_drawn && *m_last_drawn == m_state)
                return;
            m_redraw_requested = false;
            const layout::TextLayoutReport report = m_text->render_text(render_request_for(m_state));
            m_last_drawn = m_state;
            ipc::FitWarning warning = ipc::fit_warning(report);
            if (!m_last_warning || *m_last_warning != warning) {
                send(warning, "the fit warning");
                m_last_warning = std::move(warning);
            }
        }

        ipc::MessagePipe& m_pipe;
        // What the picture is laid out at: the display (full screen) or the output size (movable window).
        DisplaySize m_display;
        // The movable window's place and size; null in full screen.
        std::unique_ptr<WindowGeometryMemory> m_geometry;
        std::unique_ptr<SdlSession> m_sdl;
        std::unique_ptr<SDL_Window, WindowDeleter> m_window;
        std::unique_ptr<SDL_Renderer, RendererDeleter> m_renderer;
        std::unique_ptr<TextRenderer> m_text;
        int m_window_fd = -1;
        DisplayState m_state;
        FrameEditor m_editor;
        bool m_redraw_requested = true;
        std::optional<DisplayState> m_last_drawn;
        std::optional<ipc::FitWarning> m_last_warning;
        Clock::time_point m_iteration_start = Clock::now() - std::chrono::seconds(1);
    };

} // namespace

int start_projection_process(ipc::MessagePipe& pipe, int screen_index, const std::string& font_name,
    int initial_font_size, ProjectionWindow window)
{
    projection_log()->info("Window projection process started");
    std::cout << "Window projection started" << std::endl;
    try {
        ProjectionLoop loop(pipe, screen_index, font_name, initial_font_size, window);
        loop.run();
        return 0;
    } catch (const std::exception& error) {
        std::cout << "Projection error: " << error.what() << std::endl;
        projection_log()->critical("Projection crashed: {}", error.what());
    } catch (...) {
        std::cout << "Projection error: unknown error" << std::endl;
        projection_log()->critical("Projection crashed: unknown error");
    }
    std::this_thread::sleep_for(std::chrono::seconds(5));
    return 1;
}

} // namespace vormelle::projection
