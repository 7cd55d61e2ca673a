/*
 * Forwards the show to the projection process by turning each window message into a JSON frame and
 * writing it to a shared message pipe. Every write goes through send_all, which takes the caller's
 * pipe lock and then this backend's own mutex, but only long enough to copy the pipe pointer. A
 * rejected write goes through record_failure, which keeps the error text and marks the backend not
 * ready. The status fields are read under the mutex alone, so get_status never waits on a write.
 * Only set_pipe and start set ready again.
 */
#include "output/window_backend.h"

#include "core/app/log_modules.h"
#include "output/projection_packet.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <utility>

namespace vormelle {

namespace {

    // UTC to the second, "2025-01-31T19:30:05Z": the stamp of a packet that carried none.
    std::string utc_seconds_now()
    {
        // gmtime_r is the reentrant POSIX form, so concurrent callers do not share one static
        // result.
        const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm parts {};
        gmtime_r(&now, &parts);
        char buffer[32] {};
        // The stamp is 20 characters plus the terminator, well inside the 32-byte buffer.
        std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
        return buffer;
    }

    const char* kPipeClosed = "Projection pipe is closed";

} // namespace

WindowPipeBackend::WindowPipeBackend(std::recursive_mutex& pipe_lock, std::shared_ptr<ipc::MessagePipe> pipe)
    : m_pipe_lock(pipe_lock)
{
    // Going through set_pipe gives a pipe passed at construction the same running, ready and error
    // handling as a later one.
    set_pipe(std::move(pipe));
}

void WindowPipeBackend::set_pipe(std::shared_ptr<ipc::MessagePipe> pipe)
{
    // scoped_lock takes both locks without deadlock. Because the pipe lock is recursive, a thread
    // already in a burst can still call this.
    const std::scoped_lock lock(m_pipe_lock, m_mutex);
    m_pipe = std::move(pipe);
    m_running = m_pipe != nullptr;
    m_ready = m_pipe != nullptr;
    // A new pipe is a new projection process: the old one's failure is history.
    if (m_pipe)
        m_last_error.clear();
}

bool WindowPipeBackend::has_pipe() const
{
    const std::lock_guard lock(m_mutex);
    return m_pipe != nullptr;
}

void WindowPipeBackend::start()
{
    const std::lock_guard lock(m_mutex);
    // The last error is left as it was; only a new pipe clears it.
    m_running = m_pipe != nullptr;
    m_ready = m_pipe != nullptr;
}

void WindowPipeBackend::stop()
{
    // With no pipe, send returns true, so this debug line appears only when the pipe refused the
    // quit frame.
    if (!send(ipc::Quit {}))
        window_backend_log()->debug("Window backend could not send quit: {}", kPipeClosed);
    const std::lock_guard lock(m_mutex);
    m_running = false;
    m_ready = false;
}

bool WindowPipeBackend::is_running() const
{
    const std::lock_guard lock(m_mutex);
    return m_running;
}

void WindowPipeBackend::record_failure(const std::string& error)
{
    const std::lock_guard lock(m_mutex);
    m_last_error = error;
    m_ready = false;
}

bool WindowPipeBackend::send(const ipc::WindowMessage& message) { return send_all({ message }); }

bool WindowPipeBackend::send_all(const std::vector<ipc::WindowMessage>& messages)
{
    // Holding the pipe lock across the whole write keeps another thread's frames out of the middle
    // of this burst.
    const std::lock_guard pipe_guard(m_pipe_lock);
    std::shared_ptr<ipc::MessagePipe> pipe;
    {
        const std::lock_guard lock(m_mutex);
        // The copied shared_ptr keeps the pipe alive through the write even if set_pipe swaps it
        // meanwhile.
        pipe = m_pipe;
    }
    if (!pipe || messages.empty())
        return true;
    std::vector<ipc::Message> frames;
    frames.reserve(messages.size());
    for (const auto& message : messages)
        frames.push_back(ipc::to_json(message));
    // All frames go to one call, so the window receives them together.
    const ipc::SendStatus status = pipe->send_all(frames);
    if (status == ipc::SendStatus::queued)
        return true;
    // Any status other than queued counts as a failure: closed gets kPipeClosed, and every other
    // status gets the size message.
    record_failure(status == ipc::SendStatus::closed ? kPipeClosed : "Message too large for the projection pipe");
    return false;
}

void WindowPipeBackend::send_state(const ProjectionPacket& packet)
{
    // Returning early skips building the dictionary, and m_last_slide keeps the older slide, so
    // restore_held cannot send one the window never got.
    if (!has_pipe())
        return;
    // The dictionary is held through a shared pointer to const, so keeping it as m_last_slide
    // shares it instead of copying it.
    ipc::ShowSlide slide { std::make_shared<const nlohmann::ordered_json>(packet.to_dict()) };
    // Holding the lock past the send, until the slide is stored, stops restore_held from reading
    // an older slide while this one is already queued.
    const std::lock_guard burst(m_pipe_lock);
    if (!send(slide)) {
        // Once per loss of the pipe is enough: every later slide would repeat it.
        window_backend_log()->debug("Window backend send failed: {}", get_status().last_error);
        return;
    }
    const std::lock_guard lock(m_mutex);
    m_last_slide = std::move(slide);
    m_last_packet_timestamp = packet.timestamp.empty() ? utc_seconds_now() : packet.timestamp;
    // Only the error text is cleared; m_ready stays false after a failure until set_pipe or start
    // runs.
    m_last_error.clear();
}

void WindowPipeBackend::pause() { send(ipc::SetOutputState { ipc::WindowOutput::paused }); }

void WindowPipeBackend::resume() { send(ipc::SetOutputState { ipc::WindowOutput::normal }); }

void WindowPipeBackend::blackout() { send(ipc::SetOutputState { ipc::WindowOutput::blackout }); }

void WindowPipeBackend::panic_black() { send(ipc::SetOutputState { ipc::WindowOutput::panic_black }); }

void WindowPipeBackend::restore_held(ipc::WindowOutput state)
{
    const std::lock_guard burst(m_pipe_lock);
    std::vector<ipc::WindowMessage> messages;
    {
        const std::lock_guard lock(m_mutex);
        // Before any slide has been sent, the burst carries only the output state.
        if (m_last_slide.packet)
            messages.emplace_back(m_last_slide);
    }
    messages.emplace_back(ipc::SetOutputState { state });
    // The result is not checked here; a failure is still recorded by send_all.
    send_all(messages);
}

void WindowPipeBackend::mark_projection_lost(const std::string& reason) { record_failure(reason); }

void WindowPipeBackend::set_live_lock(bool enabled) { send(ipc::SetLiveLock { enabled }); }

OutputBackendStatus WindowPipeBackend::get_status() const
{
    const std::lock_guard lock(m_mutex);
    OutputBackendStatus status;
    status.backend_name = "window";
    status.running = m_running;
    // Ready needs both the flag and a pipe, so a cleared pipe reads as not ready even if the flag
    // was left set.
    status.ready = m_ready && m_pipe != nullptr;
    status.error = !m_last_error.empty();
    status.last_error = m_last_error;
    status.last_packet_timestamp = m_last_packet_timestamp;
    // The window backend serves no browsers, so it reports no clients.
    status.connected_clients = 0;
    status.mode = m_running ? "local" : "stopped";
    return status;
}

} // namespace vormelle
