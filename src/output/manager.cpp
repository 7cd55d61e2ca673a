/*
 * Keeps a registry of named output backends under its own mutex, with one selected name and typed
 * handles to the window and web backends. State packets and output commands go to the selected
 * backend plus every other backend that follows the show. Targets are collected under the registry
 * lock and called outside it. Live Lock goes to all backends. Failures are caught into last_error,
 * which get_status merges into the active backend's status. Window backends it creates share the
 * caller's pipe lock.
 */
#include "output/manager.h"

#include "core/app/log_modules.h"
#include "core/text/text.h"
#include "ipc/message_pipe.h"
#include "output/web_backend.h"
#include "output/window_backend.h"
#include "web/url_text.h"

#include <exception>
#include <utility>

namespace vormelle {

namespace {

    // Rethrows the captured exception only to read its message; non-standard exceptions become
    // "unknown error".
    std::string error_text(const std::exception_ptr& error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& caught) {
            return caught.what();
        } catch (...) {
            return "unknown error";
        }
    }

    std::string unknown_backend(std::string_view name)
    {
        // Only a console started without a projection window has no window backend: say that, not that the
        // program knows no such backend.
        if (name == "window")
            return "No projection window: the console was started without one";
        return "Unknown output backend: " + std::string(name);
    }

    bool same_address(const WebProjectionBackend& backend, const WebBackendSettings& settings)
    {
        std::string host = text::trim(settings.host);
        if (host.empty())
            host = "127.0.0.1";
        const std::string wanted_host = settings.lan ? "0.0.0.0" : host;
        return backend.host() == wanted_host && backend.port() == settings.port
            && backend.public_base_url() == web::normalize_public_base_url(settings.public_base_url);
    }

} // namespace

OutputManager::OutputManager(std::recursive_mutex& pipe_lock, std::shared_ptr<ipc::MessagePipe> pipe)
    : m_pipe_lock(pipe_lock)
{
    // Without a pipe no window backend exists until set_window_pipe creates one.
    if (pipe)
        register_backend(std::make_shared<WindowPipeBackend>(m_pipe_lock, std::move(pipe)));
}

void OutputManager::register_backend(std::shared_ptr<OutputBackend> backend)
{
    if (!backend)
        return;
    const std::string name = backend->name();
    // Both casts run before taking the lock; at most the matching handle is set.
    auto window = std::dynamic_pointer_cast<WindowPipeBackend>(backend);
    auto web = std::dynamic_pointer_cast<WebProjectionBackend>(backend);
    const std::lock_guard lock(m_mutex);
    // A backend that takes the name of the held window or web backend replaces it there too.
    if (m_window && m_window->name() == name)
        m_window.reset();
    if (m_web && m_web->name() == name)
        m_web.reset();
    if (window)
        m_window = std::move(window);
    if (web)
        m_web = std::move(web);
    m_backends[name] = std::move(backend);
}

void OutputManager::set_window_pipe(std::shared_ptr<ipc::MessagePipe> pipe)
{
    // An existing window backend keeps its registry entry and selection and only swaps its pipe;
    // otherwise a new one is registered under its own name.
    if (auto window = window_backend()) {
        window->set_pipe(std::move(pipe));
        return;
    }
    register_backend(std::make_shared<WindowPipeBackend>(m_pipe_lock, std::move(pipe)));
}

std::shared_ptr<WebProjectionBackend> OutputManager::ensure_web_backend(const WebBackendSettings& settings)
{
    const std::shared_ptr<WebProjectionBackend> existing = web_backend();
    // Same address: the running backend is kept and only its audience settings change.
    if (existing && same_address(*existing, settings)) {
        existing->set_audience_settings(settings.audience_enabled, settings.audience_channels);
        return existing;
    }
    if (existing) {
        try {
            // The old backend is stopped before its replacement is registered under the same name.
            // A std::exception here is logged at debug level and does not stop the replacement.
            // The new backend is not started.
            existing->stop();
        } catch (const std::exception& error) {
            output_manager_log()->debug("Could not stop the previous web backend: {}", error.what());
        }
    }
    auto web = std::make_shared<WebProjectionBackend>(settings);
    register_backend(web);
    return web;
}

bool OutputManager::select_backend(std::string_view name)
{
    const std::lock_guard lock(m_mutex);
    // On failure the previous selection stays and the error is recorded.
    if (!m_backends.contains(name)) {
        m_last_error = unknown_backend(name);
        return false;
    }
    m_selected = std::string(name);
    return true;
}

std::string OutputManager::selected_backend() const
{
    const std::lock_guard lock(m_mutex);
    return m_selected;
}

std::shared_ptr<OutputBackend> OutputManager::backend(std::string_view name) const
{
    const std::lock_guard lock(m_mutex);
    const auto found = m_backends.find(name);
    return found == m_backends.end() ? nullptr : found->second;
}

// The selection and the lookup take the lock separately, so a selection made in between may be
// missed.
std::shared_ptr<OutputBackend> OutputManager::active_backend() const { return backend(selected_backend()); }

std::shared_ptr<WebProjectionBackend> OutputManager::web_backend() const
{
    const std::lock_guard lock(m_mutex);
    return m_web;
}

std::shared_ptr<WindowPipeBackend> OutputManager::window_backend() const
{
    const std::lock_guard lock(m_mutex);
    return m_window;
}

void OutputManager::set_last_error(std::string error)
{
    const std::lock_guard lock(m_mutex);
    m_last_error = std::move(error);
}

std::string OutputManager::last_error() const
{
    const std::lock_guard lock(m_mutex);
    return m_last_error;
}

void OutputManager::start()
{
    // With no active backend nothing happens and last_error is left as it was. A successful start
    // clears it.
    const auto active = active_backend();
    if (!active)
        return;
    try {
        active->start();
        set_last_error({});
    } catch (...) {
        const std::string error = error_text(std::current_exception());
        set_last_error(error);
        output_manager_log()->error("Output backend start failed: {}", error);
    }
}

bool OutputManager::start_backend(std::string_view name)
{
    // Starts any registered backend by name without changing the selection.
    const auto named = backend(name);
    if (!named) {
        set_last_error(unknown_backend(name));
        return false;
    }
    try {
        named->start();
        set_last_error({});
        return true;
    } catch (...) {
        const std::string error = error_text(std::current_exception());
        set_last_error(error);
        output_manager_log()->error("Output backend start failed: {}", error);
        return false;
    }
}

void OutputManager::stop()
{
    const auto active = active_backend();
    if (!active)
        return;
    try {
        active->stop();
    } catch (...) {
        const std::string error = error_text(std::current_exception());
        set_last_error(error);
        output_manager_log()->error("Output backend stop failed: {}", error);
    }
}

std::vector<std::shared_ptr<OutputBackend>> OutputManager::state_targets() const
{
    std::vector<std::shared_ptr<OutputBackend>> targets;
    std::vector<std::shared_ptr<OutputBackend>> others;
    {
        const std::lock_guard lock(m_mutex);
        // The selected backend comes first, then followers in registry order. With an empty or
        // unknown selection only followers are targeted.
        for (const auto& [name, backend] : m_backends)
            (name == m_selected ? targets : others).push_back(backend);
    }
    // Asked outside the registry lock: a backend takes its own lock to answer.
    for (auto& other : others)
        if (other->follows_show())
            targets.push_back(std::move(other));
    return targets;
}

template <typename Operation> void OutputManager::for_each_target(Operation operation)
{
    for (const auto& target : state_targets())
        operation(*target);
}

void OutputManager::send_state(const ProjectionPacket& packet)
{
    try {
        // The first target that throws ends the loop, and its message becomes last_error. A full
        // pass clears the error.
        for_each_target([&packet](OutputBackend& target) { target.send_state(packet); });
        set_last_error({});
    } catch (...) {
        const std::string error = error_text(std::current_exception());
        set_last_error(error);
        output_manager_log()->error("Output backend send failed: {}", error);
    }
}

void OutputManager::pause()
{
    // Output commands catch nothing: an exception from a target reaches the caller and skips the
    // remaining targets.
    for_each_target([](OutputBackend& target) { target.pause(); });
}

void OutputManager::resume()
{
    for_each_target([](OutputBackend& target) { target.resume(); });
}

void OutputManager::blackout()
{
    for_each_target([](OutputBackend& target) { target.blackout(); });
}

void OutputManager::panic_black()
{
    for_each_target([](OutputBackend& target) { target.panic_black(); });
}

void OutputManager::set_live_lock(bool enabled)
{
    std::vector<std::shared_ptr<OutputBackend>> all;
    {
        const std::lock_guard lock(m_mutex);
        // Every backend is copied out under the lock, then told outside it.
        for (const auto& [name, backend] : m_backends)
            all.push_back(backend);
    }
    for (const auto& backend : all) {
        try {
            // Only std::exception is caught, so one failing backend is logged at debug level and
            // the rest are still told.
            backend->set_live_lock(enabled);
        } catch (const std::exception& error) {
            output_manager_log()->debug(
                "Output backend {} could not take the live lock change: {}", backend->name(), error.what());
        }
    }
}

OutputBackendStatus OutputManager::get_status() const
{
    const std::string manager_error = last_error();
    const auto active = active_backend();
    if (!active) {
        OutputBackendStatus status;
        status.last_error = manager_error;
        status.error = !manager_error.empty();
        return status;
    }
    // The backend's own last_error takes precedence. The manager's error fills in only when the
    // backend reports none, and then it also sets the error flag.
    OutputBackendStatus status = active->get_status();
    if (status.last_error.empty() && !manager_error.empty()) {
        status.last_error = manager_error;
        status.error = true;
    }
    return status;
}

} // namespace vormelle
