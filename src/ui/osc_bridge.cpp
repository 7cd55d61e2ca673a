// The console's side of OSC remote control: the receiver's life, and each action carried out on the console thread.
#include "ui/osc_bridge.h"

#include "ui/console_dialogs.h"
#include "ui/qt_text.h"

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

OscBridge::OscBridge(LiveControl& live, Dispatcher& dispatcher, ConsoleDialogs& dialogs, QWidget* window,
    OscInputFields fields, OscBridgeHooks hooks)
    : m_live(live)
    , m_dispatcher(dispatcher)
    , m_dialogs(dialogs)
    , m_window(window)
    , m_hooks(std::move(hooks))
    , m_fields(std::move(fields))
{
}

OscBridge::~OscBridge() { stop(); }

void OscBridge::configure(OscConfigure when)
{
    stop();
    m_error.clear();
    if (!m_fields.enabled) {
        update_status();
        return;
    }
    const bool boxes = when == OscConfigure::applied;
    const std::string host = clean_osc_host(m_fields.host);
    const OscPortCheck port = check_osc_port(m_fields.port);
    if (!port.port) {
        m_error = port.error;
        update_status();
        if (boxes)
            m_dialogs.error(m_window, "OSC input", qt(port.error));
        return;
    }
    m_fields.host = host;
    m_fields.port = *port.port;
    auto server = std::make_unique<control::OscInServer>(host, *port.port,
        [this](const std::string& action, const std::string& address, const control::OscArguments& arguments) {
            queue_action(action, address, arguments);
        });
    try {
        server->start();
        m_server = std::move(server);
    } catch (const std::exception& error) {
        m_error = error.what();
        console_log()->error("Could not start OSC input: {}", error.what());
        if (boxes)
            m_dialogs.error(m_window, "OSC input", qt(std::string("Could not start OSC input:\n") + error.what()));
    }
    update_status();
}

void OscBridge::queue_action(std::string action, std::string address, control::OscArguments arguments)
{
    if (m_closing) {
        console_log()->debug("OSC action ignored because UI is closing");
        return;
    }
    {
        const std::scoped_lock lock(m_queue_mutex);
        m_queue.push_back({ std::move(action), std::move(address), std::move(arguments) });
        if (m_drain_posted)
            return;
        m_drain_posted = true;
    }
    // The receiver stops before the console goes, but the task may still wait in the event queue by then: it finds
    // the pointer cleared and does nothing.
    QPointer<OscBridge> self(this);
    m_dispatcher.post([self] {
        if (self)
            self->drain_queue();
    });
}

void OscBridge::drain_queue()
{
    // A quarter of a frame of work at most, then the event loop gets its turn (keys, repaints, the tick) before the
    // rest.
    constexpr auto budget = std::chrono::milliseconds(4);
    const auto started = std::chrono::steady_clock::now();
    while (true) {
        PendingAction next;
        bool last = false;
        {
            const std::scoped_lock lock(m_queue_mutex);
            if (m_queue.empty()) {
                m_drain_posted = false;
                return;
            }
            next = std::move(m_queue.front());
            m_queue.pop_front();
            last = m_queue.empty();
        }
        // The actions still waiting change the show again at once: only the last of a burst is shown. During a long
        // burst the console's tick still repaints what has changed each time this task gives way.
        const std::optional<control::OscActionResult> result = carry_out(next.action, next.address, next.arguments);
        if (last && result)
            post_repaint(*result);
        if (!last && std::chrono::steady_clock::now() - started >= budget)
            break;
    }
    QPointer<OscBridge> self(this);
    m_dispatcher.post([self] {
        if (self)
            self->drain_queue();
    });
}

void OscBridge::post_repaint(const control::OscActionResult& result)
{
    // The show and the projection have already moved; the console's own picture follows in a task of its own, so
    // the event loop runs between a slice of actions and a repaint, and a key press never waits for both. Repaints
    // asked for while one is on its way make one repaint, of the newest state, keeping a danger message.
    if (m_repaint) {
        const bool refresh = m_repaint->refresh || result.refresh;
        if (!result.live_message.empty() || m_repaint->live_message.empty())
            m_repaint = result;
        m_repaint->refresh = refresh;
        return;
    }
    m_repaint = result;
    QPointer<OscBridge> self(this);
    const auto repaint = [self] {
        if (!self || !self->m_repaint)
            return;
        self->m_last_repaint = std::chrono::steady_clock::now();
        const control::OscActionResult shown = *std::exchange(self->m_repaint, std::nullopt);
        if (!self->m_hooks.closed())
            self->m_hooks.show_result(shown);
    };
    // A desk firing cues faster than the screen refreshes gets one repaint a frame: repainting after every action
    // of a burst would keep the console thread busy drawing pictures nobody has time to see.
    constexpr auto frame = std::chrono::milliseconds(16);
    const auto since = std::chrono::steady_clock::now() - m_last_repaint;
    if (since >= frame) {
        m_dispatcher.post(repaint);
        return;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(frame - since);
    QTimer::singleShot(wait, this, repaint);
}

void OscBridge::handle_action(
    const std::string& action, const std::string& address, const control::OscArguments& arguments)
{
    if (const auto result = carry_out(action, address, arguments))
        m_hooks.show_result(*result);
}

std::optional<control::OscActionResult> OscBridge::carry_out(
    const std::string& action, const std::string& address, const control::OscArguments& arguments)
{
    if (m_hooks.closed()) {
        console_log()->debug("OSC action ignored because UI is closing");
        return std::nullopt;
    }
    try {
        return control::apply_osc_action(m_live, action, address, arguments);
    } catch (const std::exception& error) {
        console_log()->error("OSC action {} failed: {}", action, error.what());
    }
    return std::nullopt;
}

void OscBridge::stop()
{
    if (!m_server)
        return;
    m_server->stop();
    m_server.reset();
    update_status();
}

std::optional<control::OscStatus> OscBridge::receiver_status() const
{
    if (!m_server)
        return std::nullopt;
    return m_server->get_status();
}

void OscBridge::update_status()
{
    const bool running = m_server && m_server->is_running();
    const std::string host = m_server ? m_server->host() : clean_osc_host(m_fields.host);
    const int port = m_server ? m_server->port() : check_osc_port(m_fields.port).port.value_or(0);
    m_status_text = osc_status_text(running, host, port, m_error, m_fields.enabled);
}

} // namespace vormelle::ui
