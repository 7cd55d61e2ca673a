#pragma once

#include "output/output_backend.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vormelle::ipc {
class MessagePipe;
}

namespace vormelle {

class WebProjectionBackend;
class WindowPipeBackend;
struct WebBackendSettings;

// The registry of output backends by name, one of them selected ("window" at construction). Every packet and output
// command goes to the state targets: the selected backend, then every other backend that follows the show beside it
// (OutputBackend::follows_show: the projection window and the web server while they run), so the window always
// shows the slide and audience phones follow it whichever output is selected. The window and web backends are also
// held as what they are, for the callers that need their own operations.
//
// Threads: safe from any thread. The registry has its own lock, held only to copy the targets; backends are always
// called without it, so it never takes part in the pipe lock → web lock order.
class OutputManager {
public:
    // Registers a window backend on `pipe` when one is given.
    explicit OutputManager(std::recursive_mutex& pipe_lock, std::shared_ptr<ipc::MessagePipe> pipe = nullptr);
    OutputManager(const OutputManager&) = delete;
    OutputManager& operator=(const OutputManager&) = delete;

    // Stores the backend under its name, replacing any backend of that name.
    void register_backend(std::shared_ptr<OutputBackend> backend);
    // Gives the window backend the pipe, registering one when there is none.
    void set_window_pipe(std::shared_ptr<ipc::MessagePipe> pipe);
    // The web backend for these settings: the registered one when its bind host, port and public address match
    // (then only its audience settings change), else a new one that replaces it (the old one is stopped). It is
    // not started.
    std::shared_ptr<WebProjectionBackend> ensure_web_backend(const WebBackendSettings& settings);

    // False, with "Unknown output backend: <name>" as the last error, for an unregistered name. Starts nothing.
    bool select_backend(std::string_view name);
    std::string selected_backend() const;
    std::shared_ptr<OutputBackend> active_backend() const;
    std::shared_ptr<OutputBackend> backend(std::string_view name) const;
    // The registered web backend, or null.
    std::shared_ptr<WebProjectionBackend> web_backend() const;
    // The registered projection window backend, or null (a console started without a window).
    std::shared_ptr<WindowPipeBackend> window_backend() const;

    // Start the selected backend (or the named one); a failure is kept as the last error, never thrown.
    void start();
    bool start_backend(std::string_view name);
    void stop();

    // Fans the packet out to the state targets; the first failing backend ends the fan-out and its error is kept.
    void send_state(const ProjectionPacket& packet);
    // These fan out to the state targets and let a backend's error through to the caller.
    void pause();
    void resume();
    void blackout();
    void panic_black();
    // Tells every registered backend, running or not; one backend's failure does not keep it from the next.
    void set_live_lock(bool enabled);

    // The selected backend's status with the manager's error folded in, or a default status carrying that error.
    OutputBackendStatus get_status() const;
    std::string last_error() const;

private:
    std::vector<std::shared_ptr<OutputBackend>> state_targets() const;
    template <typename Operation> void for_each_target(Operation operation);
    void set_last_error(std::string error);

    std::recursive_mutex& m_pipe_lock;
    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<OutputBackend>, std::less<>> m_backends;
    std::shared_ptr<WindowPipeBackend> m_window; // the registered one, or null
    std::shared_ptr<WebProjectionBackend> m_web; // the registered one, or null
    std::string m_selected = "window";
    std::string m_last_error;
};

} // namespace vormelle
