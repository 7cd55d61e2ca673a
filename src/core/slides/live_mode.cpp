/*
 * Maps the Live Lock action kinds and window modes to and from their stored names, builds the
 * refusal messages, and decides which console actions each window mode shows. LiveModeState::can
 * only looks at the locked flag, and require wraps it to remember the last refusal. The three
 * fixed name sets are built once on first use and combined by get_visible_live_actions.
 */
#include "core/slides/live_mode.h"

#include <array>

namespace vormelle {

namespace {

    // Every LiveAction in declaration order; live_action_from_string tries them in this order, so
    // a kind left out here could never be parsed back from its name.
    constexpr std::array<LiveAction, 5> all_live_actions { LiveAction::edit_project, LiveAction::modify_slide,
        LiveAction::output_settings, LiveAction::destructive, LiveAction::translation };

} // namespace

std::string_view to_string(LiveAction action)
{
    switch (action) {
    case LiveAction::edit_project:
        return "edit_project";
    case LiveAction::modify_slide:
        return "modify_slide";
    case LiveAction::output_settings:
        return "output_settings";
    case LiveAction::destructive:
        return "destructive";
    case LiveAction::translation:
        return "translation";
    }
    // Reached only for a value outside the five enumerators, such as one cast from a stored
    // integer; it reads as edit_project.
    return "edit_project";
}

std::optional<LiveAction> live_action_from_string(std::string_view value)
{
    // Compares against to_string of each kind, so parsing and printing can't disagree; the
    // comparison is exact, so "Translation" with a capital letter gives nothing.
    for (const LiveAction action : all_live_actions) {
        if (to_string(action) == value)
            return action;
    }
    return std::nullopt;
}

std::string_view live_lock_message(LiveAction action)
{
    switch (action) {
    case LiveAction::edit_project:
        return "Live Lock is active: project editing is blocked.";
    case LiveAction::modify_slide:
        return "Live Lock is active: slide modifications are blocked.";
    case LiveAction::output_settings:
        return "Live Lock is active: projection settings are locked.";
    case LiveAction::destructive:
        return "Live Lock is active: destructive actions are blocked.";
    case LiveAction::translation:
        return "Live Lock is active: automatic translation is blocked.";
    }
    return generic_live_lock_message;
}

std::string_view live_lock_message(std::string_view action_value)
{
    const auto action = live_action_from_string(action_value);
    // An unknown name such as "rename" falls back to the generic message instead of failing.
    return action ? live_lock_message(*action) : generic_live_lock_message;
}

std::string_view to_string(LiveWindowMode mode)
{
    switch (mode) {
    case LiveWindowMode::preparation:
        return "preparation";
    case LiveWindowMode::live:
        return "live";
    case LiveWindowMode::live_lock:
        return "live_lock";
    }
    return "preparation";
}

LiveWindowMode live_window_mode_from_string(std::string_view value)
{
    if (value == "live")
        return LiveWindowMode::live;
    if (value == "live_lock")
        return LiveWindowMode::live_lock;
    return LiveWindowMode::preparation;
}

PermissionResult LiveModeState::can(LiveAction action) const
{
    // Unlocked, every kind is allowed with an empty message; locked, every kind is refused, so the
    // kind only picks the message.
    if (!locked)
        return PermissionResult { true, {} };
    return PermissionResult { false, std::string(live_lock_message(action)) };
}

PermissionResult LiveModeState::require(std::string_view action_name, LiveAction action)
{
    PermissionResult result = can(action);
    // Allowed calls leave the fields alone, so after a refusal followed by permitted actions they
    // still name the old refusal.
    if (!result.allowed) {
        last_blocked_action = std::string(action_name);
        last_message = result.message;
    }
    return result;
}

const std::set<std::string>& live_critical_actions()
{
    static const std::set<std::string> names { "goto", "next", "previous", "pause", "resume", "blackout", "panic_black",
        "preflight", "send_current", "toggle_live_lock" };
    return names;
}

const std::set<std::string>& dangerous_actions()
{
    static const std::set<std::string> names { "merge", "split", "import", "add_slide", "edit_text", "edit_translation",
        "new_project", "open_project", "delete_slide", "frame_editing", "clear_translations", "appearance_settings",
        "projection_settings", "translation_refresh" };
    return names;
}

const std::set<std::string>& secondary_actions()
{
    static const std::set<std::string> names { "pin", "undo", "redo", "save", "save_as", "export", "diagnostics",
        "osc_settings", "setup_center", "slide_editor", "search_replace" };
    return names;
}

std::set<std::string> get_visible_live_actions(LiveWindowMode mode)
{
    std::set<std::string> names = live_critical_actions();
    // Under live_lock the console keeps the ten critical actions plus three diagnostic and setup
    // entries, 13 in all; preparation and live both get the union of the three sets, 35 names
    // since they don't overlap.
    if (mode == LiveWindowMode::live_lock) {
        names.insert({ "diagnostics", "osc_settings", "setup_center" });
        return names;
    }
    names.insert(dangerous_actions().begin(), dangerous_actions().end());
    names.insert(secondary_actions().begin(), secondary_actions().end());
    return names;
}

// The same set as the visible one in every mode: anything shown is also enabled.
std::set<std::string> get_enabled_live_actions(LiveWindowMode mode) { return get_visible_live_actions(mode); }

} // namespace vormelle
