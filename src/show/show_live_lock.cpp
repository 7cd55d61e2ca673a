// The Live Lock gate every guarded operation passes, and the switch itself.
#include "show/show_controller.h"

#include "core/app/logging.h"

#include <exception>

namespace vormelle {

// Asks m_live_mode whether the action may run. On a refusal, the message is logged, stored with a
// rising count under m_refusal_mutex and announced by a state bump, and false is returned. The
// count tells two refusals with identical text apart.
bool ShowController::require(std::string_view action_name, LiveAction action)
{
    const PermissionResult permission = m_live_mode.require(action_name, action);
    if (permission.allowed)
        return true;
    std::string text = std::string(action_name) + " blocked: " + permission.message;
    module_log<"show_control">()->warn("{}", text);
    {
        const std::lock_guard lock(m_refusal_mutex);
        ++m_last_refusal.count;
        m_last_refusal.text = std::move(text);
    }
    bump_state();
    return false;
}

// Returns a copy taken under the mutex, so the count and the text always belong to the same
// refusal.
ShowController::Refusal ShowController::last_refusal() const
{
    const std::lock_guard lock(m_refusal_mutex);
    return m_last_refusal;
}

// Setting the state it already has does nothing. The new state is stored before anyone is
// notified, and a failing notification is only logged, so the switch and the state bump still
// happen.
void ShowController::set_live_lock(bool enabled)
{
    if (m_live_mode.locked == enabled)
        return;
    m_live_mode.locked = enabled;
    try {
        if (m_live_attached)
            m_live.live_lock_changed(enabled);
        if (m_output)
            m_output->live_lock_changed(*this, enabled);
    } catch (const std::exception& error) {
        module_log<"show_control">()->error("Live Lock output update failed: {}", error.what());
    } catch (...) {
        module_log<"show_control">()->error("Live Lock output update failed: unknown error");
    }
    module_log<"show_control">()->info("Live Lock {}", enabled ? "enabled" : "disabled");
    bump_state();
}

} // namespace vormelle
