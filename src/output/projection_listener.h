#pragma once

#include "core/app/dispatcher.h"
#include "ipc/message_pipe.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace vormelle {

// What the projection process can ask of the show. Each action runs on the thread of the dispatcher it is posted
// through (the console thread), never on the listener's.
struct ProjectionActions {
    std::function<void()> next_slide;
    std::function<void()> previous_slide;
    std::function<void()> panic_black;
    // The operator dragged the frame: its rectangle as [x, y, width, height] (ipc::FrameMoved).
    std::function<void(const nlohmann::json& rect)> frame_moved;
    // The window reported how the slide fits: the fit warning's map (ipc::FitWarning).
    std::function<void(const nlohmann::json& warning)> fit_warning;
    // The projection process has gone (its pipe ended or it quit): nothing reads its keys any more. Called on the
    // listener's own thread, at once, so it must be safe from any thread.
    std::function<void(const char* reason)> projection_lost;
};

// The "SlideControlListener" thread: reads what the projection process sends back (keys, a dragged frame, fit
// warnings) and posts each action through the dispatcher, so the show is changed by one thread only. It ends on the
// quit command, when the pipe ends (the projection process has gone) or when stopped. It knows nothing of the show.
class ProjectionListener {
public:
    ProjectionListener() = default;
    ProjectionListener(const ProjectionListener&) = delete;
    ProjectionListener& operator=(const ProjectionListener&) = delete;
    ~ProjectionListener();

    // Starts the thread on `pipe` unless it already runs; nothing for a null pipe. `dispatcher` must outlive it.
    void start(std::shared_ptr<ipc::MessagePipe> pipe, Dispatcher& dispatcher, ProjectionActions actions);
    // Asks the thread to end and waits for it (at most about 0.1 s). Safe to call more than once.
    void stop();
    bool running() const { return m_running.load(); }

private:
    void listen(
        const std::shared_ptr<ipc::MessagePipe>& pipe, Dispatcher& dispatcher, const ProjectionActions& actions);

    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_running = false;
    std::thread m_thread;
};

} // namespace vormelle
