#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

// The permission model of Live Lock: while the lock is on, operations that edit the project, change a slide or the
// projection settings, destroy data or start machine translation are refused with a fixed message; everything that
// runs the show keeps working.
namespace vormelle {

enum class LiveAction { edit_project, modify_slide, output_settings, destructive, translation };

std::string_view to_string(LiveAction action);
std::optional<LiveAction> live_action_from_string(std::string_view value);

// The refusal message of each kind while the lock is on.
std::string_view live_lock_message(LiveAction action);
// The message for a kind this program does not know (kept for callers that pass a stored name).
inline constexpr std::string_view generic_live_lock_message = "Live Lock is active.";
std::string_view live_lock_message(std::string_view action_value);

struct PermissionResult {
    const bool allowed = true;
    const std::string message;
};

enum class LiveWindowMode { preparation, live, live_lock };

std::string_view to_string(LiveWindowMode mode);
// An unknown value counts as preparation.
LiveWindowMode live_window_mode_from_string(std::string_view value);

class LiveModeState {
public:
    bool locked = false;
    // The action name and message of the last refusal; empty until the first one.
    std::string last_blocked_action;
    std::string last_message;

    // Allowed when unlocked; records nothing.
    PermissionResult can(LiveAction action) const;
    // Like can(), and a refusal is remembered as the last blocked action and message.
    PermissionResult require(std::string_view action_name, LiveAction action);
};

// Names of console actions, by how they matter during a performance.
const std::set<std::string>& live_critical_actions();
const std::set<std::string>& dangerous_actions();
const std::set<std::string>& secondary_actions();

// Actions the console shows (and enables) in each window mode.
std::set<std::string> get_visible_live_actions(LiveWindowMode mode);
std::set<std::string> get_enabled_live_actions(LiveWindowMode mode);

} // namespace vormelle
