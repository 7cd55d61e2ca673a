#include "output/projection_listener.h"

#include "core/app/log_modules.h"
#include "output/commands.h"

#include <nlohmann/json.hpp>

#include <pthread.h>

#include <chrono>
#include <exception>

namespace vormelle {

namespace {

    // Keeps the controller's module name: operators and tests read the listener's lines under it.

    bool is_quit(const PipeMessage& message)
    {
        if (!message.is_object())
            return false;
        const auto command = message.find("CMD");
        return command != message.end() && command->is_string() && command->get<std::string>() == kLegacyQuit;
    }

    void post_if_set(Dispatcher& dispatcher, const std::function<void()>& action)
    {
        if (action)
            dispatcher.post(action);
    }

} // namespace

ProjectionListener::~ProjectionListener() { stop(); }

void ProjectionListener::start(
    std::shared_ptr<ipc::MessagePipe> pipe, Dispatcher& dispatcher, ProjectionActions actions)
{
    if (!pipe || m_thread.joinable())
        return;
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this, pipe = std::move(pipe), &dispatcher, actions = std::move(actions)] {
        listen(pipe, dispatcher, actions);
        m_running = false;
    });
}

void ProjectionListener::stop()
{
    m_stop = true;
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
            const ipc::Received received = pipe->receive_for(100ms);
            if (received.status == ipc::ReceiveStatus::closed) {
                show_log()->info("Projection pipe closed; SlideControlListener ends");
                if (actions.projection_lost)
                    actions.projection_lost("Projection process ended");
                return;
            }
            if (received.status == ipc::ReceiveStatus::empty) {
                std::this_thread::sleep_for(30ms);
                continue;
            }
            const PipeMessage& message = received.message;
            if (message.is_string()) {
                const std::string& key = message.get_ref<const std::string&>();
                if (key == kLegacyNextSlide)
                    post_if_set(dispatcher, actions.next_slide);
                else if (key == kLegacyPrevSlide)
                    post_if_set(dispatcher, actions.previous_slide);
                else if (key == kPanicBlackKey)
                    post_if_set(dispatcher, actions.panic_black);
            } else if (is_quit(message)) {
                show_log()->info("Projection process quit; SlideControlListener ends");
                if (actions.projection_lost)
                    actions.projection_lost("Projection process quit");
                return;
            } else if (message.is_object()) {
                if (const auto rect = message.find("PROJECTION_FRAME_RECT"); rect != message.end()) {
                    if (actions.frame_moved)
                        dispatcher.post(
                            [action = actions.frame_moved, frame = nlohmann::json(*rect)] { action(frame); });
                } else if (const auto warning = message.find("PROJECTION_WARNING"); warning != message.end()) {
                    if (actions.fit_warning)
                        dispatcher.post(
                            [action = actions.fit_warning, value = nlohmann::json(*warning)] { action(value); });
                }
            }
        } catch (const std::exception& error) {
            show_log()->error("listen_for_slide_control error: {}", error.what());
            std::this_thread::sleep_for(50ms);
        }
    }
}

} // namespace vormelle
