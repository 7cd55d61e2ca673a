// The "SlideControlListener" thread: reads what the projection process sends back (keys, a dragged frame, fit
// warnings) and hands each action to the console thread through the dispatcher, so the show is changed by one
// thread only. It ends on the quit command, when the pipe ends (the projection process has gone) or when asked.
#include "show/show_controller.h"

#include "core/logging.h"
#include "output/commands.h"
#include "output/window_backend.h"

#include <pthread.h>

#include <chrono>
#include <exception>

namespace vormelle {

namespace {

    const std::shared_ptr<spdlog::logger>& logger()
    {
        static const auto instance = module_logger("show_control");
        return instance;
    }

    bool is_quit(const PipeMessage& message)
    {
        if (!message.is_object())
            return false;
        const auto command = message.find("CMD");
        return command != message.end() && command->is_string() && command->get<std::string>() == kLegacyQuit;
    }

} // namespace

void ShowController::listen_for_slide_control()
{
    // Nothing reads the projection's keys any more: the console shows it at its next tick, not at the next send.
    const auto projection_lost = [this](const char* reason) {
        if (auto window = std::dynamic_pointer_cast<WindowPipeBackend>(m_output_manager.backend("window")))
            window->mark_projection_lost(reason);
        bump_state();
    };
    using namespace std::chrono_literals;
    // The system keeps 15 characters of a thread name.
    pthread_setname_np(pthread_self(), "SlideControlLis");
    std::shared_ptr<ipc::MessagePipe> pipe;
    while (!m_listener_stop) {
        {
            const std::lock_guard lock(m_pipe_lock);
            pipe = m_pipe;
        }
        if (!pipe) {
            std::this_thread::sleep_for(50ms);
            continue;
        }
        try {
            const ipc::Received received = pipe->receive_for(100ms);
            if (received.status == ipc::ReceiveStatus::closed) {
                logger()->info("Projection pipe closed; SlideControlListener ends");
                projection_lost("Projection process ended");
                break;
            }
            if (received.status == ipc::ReceiveStatus::empty) {
                std::this_thread::sleep_for(30ms);
                continue;
            }
            const PipeMessage& message = received.message;
            if (message.is_string()) {
                const std::string& key = message.get_ref<const std::string&>();
                if (key == kLegacyNextSlide)
                    dispatcher().post([this] { next_subtitle(); });
                else if (key == kLegacyPrevSlide)
                    dispatcher().post([this] { previous_subtitle(); });
            } else if (is_quit(message)) {
                logger()->info("Projection process quit; SlideControlListener ends");
                projection_lost("Projection process quit");
                break;
            } else if (message.is_object()) {
                if (const auto rect = message.find("PROJECTION_FRAME_RECT"); rect != message.end()) {
                    nlohmann::json frame = *rect;
                    dispatcher().post([this, frame] {
                        set_projection_frame_rect(frame, { .send = false, .persist = true, .mark_project = false });
                    });
                } else if (const auto warning = message.find("PROJECTION_WARNING"); warning != message.end()) {
                    nlohmann::json value = *warning;
                    dispatcher().post([this, value] { set_projection_warning(value); });
                }
            }
        } catch (const std::exception& error) {
            logger()->error("listen_for_slide_control error: {}", error.what());
            std::this_thread::sleep_for(50ms);
        }
    }
    m_listener_running = false;
}

void ShowController::stop_listener()
{
    m_listener_stop = true;
    if (m_listener.joinable() && m_listener.get_id() != std::this_thread::get_id())
        m_listener.join();
}

} // namespace vormelle
