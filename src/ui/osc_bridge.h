#pragma once

#include "control/osc_actions.h"
#include "control/osc_in.h"
#include "ui/osc_input_settings.h"

#include <QObject>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class QWidget;

namespace vormelle {
class Dispatcher;
class LiveControl;
} // namespace vormelle

namespace vormelle::ui {

class ConsoleDialogs;

// Whether configuring the OSC receiver may show message boxes: not at start-up, where its errors show only in the
// OSC status text.
enum class OscConfigure { startup, applied };

// What the bridge asks of the console it serves.
struct OscBridgeHooks {
    // True once the console has closed: an action still on its way is then dropped.
    std::function<bool()> closed;
    // Repaints the console after an action and shows the action's message.
    std::function<void(const control::OscActionResult&)> show_result;
};

// The console's side of OSC remote control: the receiver's life from the fields of the setup center's OSC page, the
// queue of actions the receiver's thread hands over, worked through on the console thread in slices of at most
// 4 ms, the merged repaint request after a slice, and the status text. Lives on the console thread; only
// queue_action() is called from the receiver's thread.
class OscBridge : public QObject {
public:
    // Actions go to `live` on the thread of `dispatcher`; `window` is the parent of the error boxes.
    OscBridge(LiveControl& live, Dispatcher& dispatcher, ConsoleDialogs& dialogs, QWidget* window,
        OscInputFields fields, OscBridgeHooks hooks);
    // Stops the receiver: its thread calls into the bridge.
    ~OscBridge() override;
    OscBridge(const OscBridge&) = delete;
    OscBridge& operator=(const OscBridge&) = delete;

    // The fields the setup center's OSC page edits; configure() starts the receiver from them.
    OscInputFields& fields() { return m_fields; }
    const OscInputFields& fields() const { return m_fields; }
    // Stops any receiver, then starts one from the fields when OSC input is enabled. A bad port or a failed start
    // sets the OSC error and, when applied from the setup center, shows it in a box titled "OSC input".
    void configure(OscConfigure when = OscConfigure::applied);
    // Called on the receiver's thread: hands the action to the console thread through the controller's
    // dispatcher; dropped once the console is closing. Never blocks.
    void queue_action(std::string action, std::string address, control::OscArguments arguments);
    // Carries out an OSC action on the console thread as the operator's own control would, then repaints.
    void handle_action(const std::string& action, const std::string& address, const control::OscArguments& arguments);
    void stop();
    // From the start of the console's close on, actions that arrive are dropped.
    void begin_close() { m_closing = true; }
    // "Listening on {host}:{port}", "OSC error: {error}", "OSC enabled, not listening" or "OSC disabled".
    const std::string& status_text() const { return m_status_text; }
    // Why the last configuration failed; empty when it did not.
    const std::string& last_error() const { return m_error; }
    // The running receiver's status; nothing while none runs.
    std::optional<control::OscStatus> receiver_status() const;

private:
    void update_status();
    // One OSC action on the show, without repainting; nothing when the console is closing or the action failed
    // (logged).
    std::optional<control::OscActionResult> carry_out(
        const std::string& action, const std::string& address, const control::OscArguments& arguments);
    // The console's repaint after an action in a task of its own, once for any number of requests made before it
    // runs.
    void post_repaint(const control::OscActionResult& result);
    void drain_queue();

    LiveControl& m_live;
    Dispatcher& m_dispatcher;
    ConsoleDialogs& m_dialogs;
    QWidget* m_window;
    OscBridgeHooks m_hooks;

    OscInputFields m_fields;
    std::unique_ptr<control::OscInServer> m_server;
    std::string m_error;
    std::string m_status_text = "OSC disabled";
    // Set when the close begins; read by the OSC receiver's thread.
    std::atomic<bool> m_closing = false;
    // OSC actions received and not yet carried out, in arrival order. One task on the console thread drains them
    // for a few milliseconds at a time and posts itself again, so a burst never holds the console for long.
    struct PendingAction {
        std::string action;
        std::string address;
        control::OscArguments arguments;
    };
    std::mutex m_queue_mutex;
    std::deque<PendingAction> m_queue; // under m_queue_mutex
    bool m_drain_posted = false; // under m_queue_mutex
    std::optional<control::OscActionResult> m_repaint; // a repaint on its way
    std::chrono::steady_clock::time_point m_last_repaint; // when the last one ran
};

} // namespace vormelle::ui
