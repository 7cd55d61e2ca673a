#pragma once

#include "ipc/message_pipe.h"
#include "ipc/window_messages.h"
#include "output/output_backend.h"

#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace vormelle {

// The projection window's backend: the one writer of the control end of the projection pipe. It forwards packets and
// output commands as window messages (ipc/window_messages.h), and the look, the frame and Live Lock that the live
// output sends it. While it runs it follows the show whichever backend is selected, so the window gets each slide
// once, here. It does not start the projection process (the console's start-up does); stopping it asks that process
// to quit.
//
// Every send holds `pipe_lock`, so a burst (a slide, the style) is never interleaved with another thread's messages.
// A closed pipe is a status, never an exception: it is kept as the last error and the backend reports itself not
// ready.
class WindowPipeBackend final : public OutputBackend {
public:
    explicit WindowPipeBackend(std::recursive_mutex& pipe_lock, std::shared_ptr<ipc::MessagePipe> pipe = nullptr);

    std::string name() const override { return "window"; }
    // Marks the backend running and ready when it has a pipe.
    void set_pipe(std::shared_ptr<ipc::MessagePipe> pipe);
    bool has_pipe() const;

    void start() override;
    // Sends {"type": "quit"} (which ends the projection process), then marks the backend stopped.
    void stop() override;
    bool is_running() const override;
    void send_state(const ProjectionPacket& packet) override;
    void pause() override;
    void resume() override;
    void blackout() override;
    void panic_black() override;
    void set_live_lock(bool enabled) override;
    OutputBackendStatus get_status() const override;
    // Sends the messages in order as one burst (one write, so the window draws them once). False when the pipe is
    // gone (recorded as the last error); without a pipe it sends nothing and returns true.
    bool send(const ipc::WindowMessage& message);
    bool send_all(const std::vector<ipc::WindowMessage>& messages);
    // For a projection process that has just started in a held state: the last slide this backend sent (what the
    // old window held) and the output state, as one burst.
    void restore_held(ipc::WindowOutput state);
    // The projection process is gone (its pipe ended): the backend reports itself not ready with `reason` as its
    // last error at once, before any send fails. Any thread.
    void mark_projection_lost(const std::string& reason);

private:
    void record_failure(const std::string& error);

    std::recursive_mutex& m_pipe_lock;
    mutable std::mutex m_mutex; // taken after the pipe lock, never before it
    std::shared_ptr<ipc::MessagePipe> m_pipe;
    bool m_running = false;
    bool m_ready = false;
    std::string m_last_error;
    std::string m_last_packet_timestamp;
    ipc::ShowSlide m_last_slide; // the last slide sent, for restore_held
};

} // namespace vormelle
