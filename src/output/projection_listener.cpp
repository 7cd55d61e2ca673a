/*
 * Runs a background loop that polls the projection pipe, decodes each control message and hands
 * the matching action to the dispatcher, so the show is only changed on the dispatcher's thread.
 * start launches the loop once per thread object; stop sets a flag that the loop checks between
 * 100 ms receives, then joins the thread. The loop also ends by itself when the pipe closes or a
 * quit message arrives, after calling projection_lost directly on its own thread.
 */
#include "output/projection_listener.h"

#include "core/app/log_modules.h"
#include "ipc/window_messages.h"

#include <nlohmann/json.hpp>

#include <pthread.h>

#include <chrono>
#include <exception>

namespace vormelle {

namespace {

    void post_if_set(Dispatcher& dispatcher, const std::function<void()>& action)
    {
        // An unset action is skipped, so the dispatcher is never handed an empty function.
        if (action)
            dispatcher.post(action);
    }

} // namespace

ProjectionListener::~ProjectionListener() { stop(); }

void ProjectionListener::start(
    std::shared_ptr<ipc::MessagePipe> pipe, Dispatcher& dispatcher, ProjectionActions actions)
{
    // A thread that ended on its own stays joinable until stop joins it, so restarting requires
    // calling stop first.
    if (!pipe || m_thread.joinable())
        return;
    m_stop = false;
    // Set before the thread exists so running() is already true when start returns; the thread
    // clears it as its last step.
    m_running = true;
    m_thread = std::thread([this, pipe = std::move(pipe), &dispatcher, actions = std::move(actions)] {
        listen(pipe, dispatcher, actions);
        m_running = false;
    });
}

void ProjectionListener::stop()
{
    m_stop = true;
    // A projection_lost callback that calls stop runs on this very thread; a thread joining itself
    // throws, so the join is skipped there.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void ProjectionListener::listen(
    const std::shared_ptr<ipc::MessagePipe>& pipe, Dispatcher& dispatcher, const ProjectionActions& actions)
{
    using namespace std::chrono_literals;
    // The system keeps 15 characters of a thread name.
    pthread_setname_np(pthread_self(), "SlideControlLis");
    while (!m_stop) {
        try {
            // The 100 ms bound is what lets the loop notice m_stop, and so it caps how long stop
            // waits.
            const ipc::Received received = pipe->receive_for(100ms);
            if (received.status == ipc::ReceiveStatus::closed) {
                show_log()->info("Projection pipe closed; SlideControlListener ends");
                if (actions.projection_lost)
                    actions.projection_lost("Projection process ended");
                return;
            }
            if (received.status == ipc::ReceiveStatus::empty) {
                // Adds 30 ms before the next poll so an idle pipe is not read in a tight loop.
                std::this_thread::sleep_for(30ms);
                continue;
            }
            const auto message = ipc::read_control_message(received.message);
            // A message that does not read as a control message is dropped, and the loop goes on.
            if (!message)
                continue;
            if (std::holds_alternative<ipc::WindowQuit>(message->body)) {
                show_log()->info("Projection process quit; SlideControlListener ends");
                if (actions.projection_lost)
                    actions.projection_lost("Projection process quit");
                return;
            }
            std::visit(
                [&](const auto& body) {
                    using Body = std::decay_t<decltype(body)>;
                    if constexpr (std::is_same_v<Body, ipc::NextSlide>) {
                        post_if_set(dispatcher, actions.next_slide);
                    } else if constexpr (std::is_same_v<Body, ipc::PreviousSlide>) {
                        post_if_set(dispatcher, actions.previous_slide);
                    } else if constexpr (std::is_same_v<Body, ipc::PanicBlackKey>) {
                        post_if_set(dispatcher, actions.panic_black);
                    } else if constexpr (std::is_same_v<Body, ipc::FrameMoved>) {
                        if (actions.frame_moved)
                            dispatcher.post([action = actions.frame_moved, rect = body.rect] {
                                action(nlohmann::json::array({ rect.x, rect.y, rect.width, rect.height }));
                            });
                    } else if constexpr (std::is_same_v<Body, ipc::FitWarning>) {
                        if (actions.fit_warning)
                            dispatcher.post([action = actions.fit_warning, warning = body] {
                                action(nlohmann::json(ipc::to_json(warning)));
                            });
                    }
                },
                message->body);
        } catch (const std::exception& error) {
            show_log()->error("listen_for_slide_control error: {}", error.what());
            // The pause keeps a pipe that throws on every call from spinning the thread, since
            // each error is logged.
            std::this_thread::sleep_for(50ms);
        }
    }
}

} // namespace vormelle
