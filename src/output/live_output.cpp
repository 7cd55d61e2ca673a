/*
 * Implements LiveOutput on top of an OutputManager that shares its recursive pipe lock. attach and
 * replace_pipe keep the pipe and hand it to the manager's window backend. Each slide or state
 * change holds the pipe lock for its whole burst, while the output state itself lives in an atomic
 * outside the lock. The listener's projection_lost action is wrapped so the window backend is
 * marked first.
 */
#include "output/live_output.h"

#include "core/app/log_modules.h"
#include "ipc/window_messages.h"
#include "output/window_backend.h"

#include <exception>
#include <utility>

namespace vormelle {

namespace {

    // paused, blackout and panic_black map to their window equivalents; every other state is shown
    // as normal.
    ipc::WindowOutput window_output(OutputState state)
    {
        switch (state) {
        case OutputState::paused:
            return ipc::WindowOutput::paused;
        case OutputState::blackout:
            return ipc::WindowOutput::blackout;
        case OutputState::panic_black:
            return ipc::WindowOutput::panic_black;
        default:
            return ipc::WindowOutput::normal;
        }
    }

} // namespace

LiveOutput::~LiveOutput() { m_listener.stop(); }

void LiveOutput::attach(std::shared_ptr<ipc::MessagePipe> pipe)
{
    {
        const std::lock_guard lock(m_pipe_lock);
        m_pipe = pipe;
    }
    // A null pipe is not handed over. Without an earlier window backend, select_backend then fails
    // and records the "no projection window" error. start then starts whatever was selected
    // before, if anything.
    if (pipe)
        m_manager.set_window_pipe(std::move(pipe));
    m_manager.select_backend("window");
    m_manager.start();
}

bool LiveOutput::has_pipe() const
{
    const std::lock_guard lock(m_pipe_lock);
    return m_pipe != nullptr;
}

void LiveOutput::replace_pipe(std::shared_ptr<ipc::MessagePipe> pipe)
{
    {
        const std::lock_guard lock(m_pipe_lock);
        m_pipe = pipe;
    }
    // Unlike attach, a null pipe is passed on too, and nothing is reselected or started.
    m_manager.set_window_pipe(std::move(pipe));
}

void LiveOutput::start_listener(Dispatcher& dispatcher, ProjectionActions actions)
{
    std::shared_ptr<ipc::MessagePipe> pipe;
    {
        const std::lock_guard lock(m_pipe_lock);
        // Copied under the lock, so the listener thread is started without holding the pipe lock.
        pipe = m_pipe;
    }
    // The window backend learns at once that its projection has gone, so the console shows it at its next tick
    // rather than after the next failed send.
    actions.projection_lost = [this, then = std::move(actions.projection_lost)](const char* reason) {
        if (auto window = m_manager.window_backend())
            window->mark_projection_lost(reason);
        if (then)
            then(reason);
    };
    m_listener.start(std::move(pipe), dispatcher, std::move(actions));
}

bool LiveOutput::send_to_window(const std::vector<ipc::WindowMessage>& messages)
{
    try {
        // A closed pipe is recorded by the window backend as its last error; here it is only a debug line.
        const auto window = m_manager.window_backend();
        // No window backend, no pipe, or a failed send all collapse to false.
        if (!window || !window->has_pipe() || !window->send_all(messages)) {
            show_log()->debug("Projection pipe is not available; payload ignored");
            return false;
        }
        return true;
    } catch (const std::exception& error) {
        show_log()->error("Pipe send failed: {}", error.what());
    } catch (...) {
        show_log()->error("Pipe send failed: unknown error");
    }
    return false;
}

void LiveOutput::send_slide(const SlideBurst& slide)
{
    // Held across the send and the bookkeeping, so projected_text always matches a complete burst.
    // The lock is recursive because the window backend takes the same lock while sending.
    const std::lock_guard burst(m_pipe_lock);
    m_manager.send_state(slide.packet);
    m_projected_role = std::string(slide.role);
    m_projected_text = std::string(slide.text);
}

void LiveOutput::restore_held_window()
{
    // The current state, converted, tells the window backend which held output to replay.
    if (const auto window = m_manager.window_backend())
        window->restore_held(window_output(m_state.load()));
}

std::string LiveOutput::projected_text() const
{
    const std::lock_guard lock(m_pipe_lock);
    return m_projected_text;
}

std::string LiveOutput::projected_role() const
{
    const std::lock_guard lock(m_pipe_lock);
    return m_projected_role;
}

void LiveOutput::pause()
{
    // The state is set before waiting for the lock, so state() shows the new value even while
    // another thread's burst holds it.
    m_state = OutputState::paused;
    const std::lock_guard burst(m_pipe_lock);
    m_manager.pause();
}

void LiveOutput::resume()
{
    m_state = OutputState::normal;
    const std::lock_guard burst(m_pipe_lock);
    m_manager.resume();
}

void LiveOutput::blackout() { go_dark(OutputState::blackout); }

void LiveOutput::panic_black() { go_dark(OutputState::panic_black); }

void LiveOutput::go_dark(OutputState state)
{
    // Same order as pause: the atomic state first, then the burst under the pipe lock.
    m_state = state;
    const std::lock_guard burst(m_pipe_lock);
    if (state == OutputState::blackout)
        m_manager.blackout();
    else
        m_manager.panic_black();
    // The window drops its text when going dark, so the record resets to role "normal" and no
    // text. pause and resume leave the record alone.
    m_projected_role = "normal";
    m_projected_text.clear();
}

// Takes no pipe lock here; the manager tells every registered backend, not only the state targets.
void LiveOutput::live_lock_changed(bool locked) { m_manager.set_live_lock(locked); }

} // namespace vormelle
