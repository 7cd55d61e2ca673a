// The console's side of OSC remote control: the receiver's life, and each action carried out on the console thread.

#include "ui/qt_text.h"
#include "ui/vormelle_ui.h"

#include "control/osc_actions.h"
#include "core/app/dispatcher.h"
#include "core/app/log_modules.h"
#include "show/live_control.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <exception>
#include <optional>
#include <utility>

namespace vormelle::ui {

void VormelleUI::configure_osc_from_settings(OscConfigure when)
{
    stop_osc_server();
    m_osc_error.clear();
    if (!m_osc_fields.enabled) {
        update_osc_status();
        return;
    }
    const bool boxes = when == OscConfigure::applied;
    const std::string host = clean_osc_host(m_osc_fields.host);
    const OscPortCheck port = check_osc_port(m_osc_fields.port);
    if (!port.port) {
        m_osc_error = port.error;
        update_osc_status();
        if (boxes)
            m_dialogs->error(this, "OSC input", qt(port.error));
        return;
    }
    m_osc_fields.host = host;
    m_osc_fields.port = *port.port;
    auto server = std::make_unique<control::OscInServer>(host, *port.port,
        [this](const std::string& action, const std::string& address, const control::OscArguments& arguments) {
            queue_osc_action(action, address, arguments);
        });
    try {
        server->start();
        m_osc_server = std::move(server);
    } catch (const std::exception& error) {
        m_osc_error = error.what();
        console_log()->error("Could not start OSC input: {}", error.what());
        if (boxes)
            m_dialogs->error(this, "OSC input", qt(std::string("Could not start OSC input:\n") + error.what()));
    }
    update_osc_status();
}

void VormelleUI::queue_osc_action(std::string action, std::string address, control::OscArguments arguments)
{
    if (m_closing) {
        console_log()->debug("OSC action ignored because UI is closing");
        return;
    }
    {
        const std::scoped_lock lock(m_osc_queue_mutex);
        m_osc_queue.push_back({ std::move(action), std::move(address), std::move(arguments) });
        if (m_osc_drain_posted)
            return;
        m_osc_drain_posted = true;
    }
    // The receiver stops before the console goes, but the task may still wait in the event queue by then: it finds
    // the pointer cleared and does nothing.
    QPointer<VormelleUI> self(this);
    show_dispatcher().post([self] {
        if (self)
            self->drain_osc_queue();
    });
}

void VormelleUI::drain_osc_queue()
{
    // A quarter of a frame of work at most, then the event loop gets its turn (keys, repaints, the tick) before the
    // rest.
    constexpr auto budget = std::chrono::milliseconds(4);
    const auto started = std::chrono::steady_clock::now();
    while (true) {
        PendingOscAction next;
        bool last = false;
        {
            const std::scoped_lock lock(m_osc_queue_mutex);
            if (m_osc_queue.empty()) {
                m_osc_drain_posted = false;
                return;
            }
            next = std::move(m_osc_queue.front());
            m_osc_queue.pop_front();
            last = m_osc_queue.empty();
        }
        // The actions still waiting change the show again at once: only the last of a burst is shown. During a long
        // burst the console's tick still repaints what has changed each time this task gives way.
        const std::optional<control::OscActionResult> result
            = carry_out_osc_action(next.action, next.address, next.arguments);
        if (last && result)
            post_osc_repaint(*result);
        if (!last && std::chrono::steady_clock::now() - started >= budget)
            break;
    }
    QPointer<VormelleUI> self(this);
    show_dispatcher().post([self] {
        if (self)
            self->drain_osc_queue();
    });
}

void VormelleUI::post_osc_repaint(const control::OscActionResult& result)
{
    // The show and the projection have already moved; the console's own picture follows in a task of its own, so
    // the event loop runs between a slice of actions and a repaint, and a key press never waits for both. Repaints
    // asked for while one is on its way make one repaint, of the newest state, keeping a danger message.
    if (m_osc_repaint) {
        const bool refresh = m_osc_repaint->refresh || result.refresh;
        if (!result.live_message.empty() || m_osc_repaint->live_message.empty())
            m_osc_repaint = result;
        m_osc_repaint->refresh = refresh;
        return;
    }
    m_osc_repaint = result;
    QPointer<VormelleUI> self(this);
    const auto repaint = [self] {
        if (!self || !self->m_osc_repaint)
            return;
        self->m_last_osc_repaint = std::chrono::steady_clock::now();
        const control::OscActionResult shown = *std::exchange(self->m_osc_repaint, std::nullopt);
        if (!self->m_closed)
            self->show_osc_result(shown);
    };
    // A desk firing cues faster than the screen refreshes gets one repaint a frame: repainting after every action
    // of a burst would keep the console thread busy drawing pictures nobody has time to see.
    constexpr auto frame = std::chrono::milliseconds(16);
    const auto since = std::chrono::steady_clock::now() - m_last_osc_repaint;
    if (since >= frame) {
        show_dispatcher().post(repaint);
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(frame - since);
    QTimer::singleShot(wait, this, repaint);
}

void VormelleUI::handle_osc_action(
    const std::string& action, const std::string& address, const control::OscArguments& arguments)
{
    if (const auto result = carry_out_osc_action(action, address, arguments))
        show_osc_result(*result);
}

std::optional<control::OscActionResult> VormelleUI::carry_out_osc_action(
    const std::string& action, const std::string& address, const control::OscArguments& arguments)
{
    if (m_closed) {
        console_log()->debug("OSC action ignored because UI is closing");
        return std::nullopt;
    }
    try {
        return control::apply_osc_action(live_control(), action, address, arguments);
    } catch (const std::exception& error) {
        console_log()->error("OSC action {} failed: {}", action, error.what());
    }
    return std::nullopt;
}

void VormelleUI::show_osc_result(const control::OscActionResult& result)
{
    if (result.refresh)
        refresh_all();
    if (!result.live_message.empty()) {
        set_live_message(qt(result.live_message), MessageTone::danger);
        // The screen shows this very state: the next tick has nothing to repaint, so the message stays until the
        // show changes again.
        if (result.refresh)
            m_snapshot = take_tick_snapshot(controller());
    }
}

void VormelleUI::stop_osc_server()
{
    if (!m_osc_server)
        return;
    m_osc_server->stop();
    m_osc_server.reset();
    update_osc_status();
}

std::optional<control::OscStatus> VormelleUI::osc_receiver_status() const
{
    if (!m_osc_server)
        return std::nullopt;
    return m_osc_server->get_status();
}

void VormelleUI::update_osc_status()
{
    const bool running = m_osc_server && m_osc_server->is_running();
    const std::string host = m_osc_server ? m_osc_server->host() : clean_osc_host(m_osc_fields.host);
    const int port = m_osc_server ? m_osc_server->port() : check_osc_port(m_osc_fields.port).port.value_or(0);
    m_osc_status_text = osc_status_text(running, host, port, m_osc_error, m_osc_fields.enabled);
}

} // namespace vormelle::ui
