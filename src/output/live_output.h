#pragma once

#include "ipc/message_pipe.h"
#include "output/manager.h"
#include "output/output_state.h"
#include "output/projection_listener.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vormelle {

struct ProjectionPacket;

namespace ipc {
    struct WindowMessage;
}

// What the projection draws for one slide: the packet goes to the backends (the window's among them, whichever is
// selected); the role and text are what the live output reports as projected.
struct SlideBurst {
    const ProjectionPacket& packet;
    std::string_view role = "normal";
    std::string_view text;
};

// The live output of the control process: the projection pipe, the output backends, the output state (normal,
// paused, blacked out) and the listener of what the projection process sends back. It knows nothing of the show:
// the show controller tells it what to project and which actions the projection window may ask for.
//
// Everything it sends the projection window goes through the window backend, the pipe's one writer: the slides and
// output commands through the output manager, the look, the frame and Live Lock through send_to_window.
//
// Threads. Any thread may send. Every message on the pipe is sent under pipe_lock(), and a burst (a slide, the
// style, a state change) holds it as a whole, so bursts from different threads never interleave. The lock order is
// pipe lock before a backend's lock, never the reverse. A closed or missing pipe is a status, never an exception.
class LiveOutput {
public:
    LiveOutput() = default;
    LiveOutput(const LiveOutput&) = delete;
    LiveOutput& operator=(const LiveOutput&) = delete;
    // Stops the listener first, so no action is posted from a half-destroyed output.
    ~LiveOutput();

    // Keeps the pipe (may be null: no projection window), hands it to the "window" backend, selects and starts that
    // backend.
    void attach(std::shared_ptr<ipc::MessagePipe> pipe);
    bool has_pipe() const;
    // A new projection process took the place of one that ended: its pipe goes to the "window" backend, which
    // becomes ready again; the selected backend stays selected. The listener of the old pipe must have stopped.
    void replace_pipe(std::shared_ptr<ipc::MessagePipe> pipe);
    // Starts the "SlideControlListener" thread on the attached pipe; nothing without a pipe or when it runs.
    void start_listener(Dispatcher& dispatcher, ProjectionActions actions);
    void stop_listener() { m_listener.stop(); }
    bool listener_running() const { return m_listener.running(); }

    // Sends the messages to the projection window in order, as one burst, through the window backend; false when
    // there is no window or its pipe is closed (logged at debug level). Never throws.
    bool send_to_window(const std::vector<ipc::WindowMessage>& messages);
    // The packet to the backends, the window's among them; its text and role are remembered as what is projected.
    void send_slide(const SlideBurst& slide);
    // For a projection process that has just started, in a held state (paused, blacked out): what the old one
    // showed (the held slide, or nothing in a blackout), then the state, as one burst.
    void restore_held_window();
    // The text and role last sent to the projection window (what it shows, or held while paused).
    std::string projected_text() const;
    std::string projected_role() const;

    // The output state, and the moves between its four values. Each tells the backends (the window once, through
    // its backend); in blackout and panic black the window drops its text. Resuming does not send the slide: the
    // caller does.
    OutputState state() const { return m_state.load(); }
    // Sets the state without telling anyone: a newly opened show starts in the normal state.
    void reset_state(OutputState state) { m_state = state; }
    void pause();
    void resume();
    void blackout();
    void panic_black();

    // Live Lock was switched: the backends and the projection window are told.
    void live_lock_changed(bool locked);

    OutputManager& manager() { return m_manager; }
    const OutputManager& manager() const { return m_manager; }
    // The web backend when one is registered, for its links, status and audience settings.
    std::shared_ptr<WebProjectionBackend> web_backend() const { return m_manager.web_backend(); }
    std::recursive_mutex& pipe_lock() { return m_pipe_lock; }

private:
    void go_dark(OutputState state);

    mutable std::recursive_mutex m_pipe_lock;
    std::shared_ptr<ipc::MessagePipe> m_pipe; // under m_pipe_lock
    OutputManager m_manager { m_pipe_lock };
    std::atomic<OutputState> m_state = OutputState::normal;
    std::string m_projected_text; // under m_pipe_lock
    std::string m_projected_role = "normal"; // under m_pipe_lock
    // Last member: destroyed first, so its thread never sees the pipe or the manager go.
    ProjectionListener m_listener;
};

} // namespace vormelle
