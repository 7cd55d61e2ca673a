#include "output/live_output.h"

#include "core/app/log_modules.h"
#include "output/style_burst.h"
#include "output/window_backend.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <utility>

namespace vormelle {

namespace {

    // Keeps the controller's module name: operators and tests read these lines under it.

} // namespace

LiveOutput::~LiveOutput() { m_listener.stop(); }

void LiveOutput::attach(std::shared_ptr<ipc::MessagePipe> pipe)
{
    {
        const std::lock_guard lock(m_pipe_lock);
        m_pipe = pipe;
    }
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
    m_manager.set_window_pipe(std::move(pipe));
}

void LiveOutput::start_listener(Dispatcher& dispatcher, ProjectionActions actions)
{
    std::shared_ptr<ipc::MessagePipe> pipe;
    {
        const std::lock_guard lock(m_pipe_lock);
        pipe = m_pipe;
    }
    // The window backend learns at once that its projection has gone, so the console shows it at its next tick
    // rather than after the next failed send.
    actions.projection_lost = [this, then = std::move(actions.projection_lost)](const char* reason) {
        if (auto window = std::dynamic_pointer_cast<WindowPipeBackend>(m_manager.backend("window")))
            window->mark_projection_lost(reason);
        if (then)
            then(reason);
    };
    m_listener.start(std::move(pipe), dispatcher, std::move(actions));
}

bool LiveOutput::send_message(const nlohmann::ordered_json& message)
{
    try {
        const std::lock_guard lock(m_pipe_lock);
        const ipc::SendStatus status = m_pipe ? m_pipe->send(message) : ipc::SendStatus::closed;
        if (status == ipc::SendStatus::closed) {
            show_log()->debug("Projection pipe is not available; payload ignored");
            return false;
        }
        // An oversized message was logged with its size where it was refused.
        return status == ipc::SendStatus::queued;
    } catch (const std::exception& error) {
        show_log()->error("Pipe send failed: {}", error.what());
    } catch (...) {
        show_log()->error("Pipe send failed: unknown error");
    }
    return false;
}

void LiveOutput::send_burst(const std::vector<nlohmann::ordered_json>& messages)
{
    const std::lock_guard burst(m_pipe_lock);
    for (const auto& message : messages)
        send_message(message);
}

void LiveOutput::send_text(std::string_view text)
{
    const std::lock_guard lock(m_pipe_lock);
    m_projected_text = std::string(text);
    send_message(nlohmann::ordered_json(m_projected_text));
}

void LiveOutput::send_slide(const SlideBurst& slide)
{
    const std::lock_guard burst(m_pipe_lock);
    m_manager.send_state(slide.packet);
    m_projected_role = std::string(slide.role);
    send_message(font_size_message(slide.font_size));
    send_message({ { "TEXT_ROLE", slide.role } });
    send_text(slide.text);
}

void LiveOutput::restore_held_window(int font_size)
{
    const std::lock_guard burst(m_pipe_lock);
    send_message(font_size_message(font_size));
    send_message({ { "TEXT_ROLE", m_projected_role } });
    send_message(nlohmann::ordered_json(m_projected_text));
    send_message({ { "OUTPUT_STATE", to_string(m_state.load()) } });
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
    m_state = OutputState::paused;
    const std::lock_guard burst(m_pipe_lock);
    m_manager.pause();
    send_message({ { "OUTPUT_STATE", "paused" } });
}

void LiveOutput::resume()
{
    m_state = OutputState::normal;
    const std::lock_guard burst(m_pipe_lock);
    m_manager.resume();
    send_message({ { "OUTPUT_STATE", "normal" } });
}

void LiveOutput::blackout() { go_dark(OutputState::blackout); }

void LiveOutput::panic_black() { go_dark(OutputState::panic_black); }

void LiveOutput::go_dark(OutputState state)
{
    m_state = state;
    const std::lock_guard burst(m_pipe_lock);
    if (state == OutputState::blackout)
        m_manager.blackout();
    else
        m_manager.panic_black();
    send_message({ { "OUTPUT_STATE", to_string(state) } });
    m_projected_role = "normal";
    send_text("");
}

void LiveOutput::live_lock_changed(bool locked)
{
    m_manager.set_live_lock(locked);
    send_message(nlohmann::ordered_json { { "LIVE_LOCK", locked } });
}

} // namespace vormelle
