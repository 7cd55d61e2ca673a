// Undo history of the show controller: snapshots, restoring them, undo and redo.
#include "show/show_controller.h"

#include "core/text/text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vormelle {

// The snapshot records the show before the caller changes it, so a later undo returns to that
// state.
void ShowController::save_state() { m_show.push_history(make_history_snapshot()); }

void ShowController::clear_history() { m_show.clear_history(); }

// Slides, index and projection settings are replaced under one hold of the slide lock; the send
// and the unsaved mark follow only after that scope has released it.
void ShowController::restore_state(const ShowSnapshot& snapshot)
{
    {
        const Guard guard = lock_slides();
        m_show.replace(snapshot.slides, snapshot.index);
        // A snapshot whose mode fails is_projection_mode leaves both settings untouched; every
        // accepted mode except "original" turns show_translation on.
        if (is_projection_mode(snapshot.projection_mode)) {
            m_settings.projection_mode = snapshot.projection_mode;
            m_settings.show_translation = snapshot.projection_mode != "original";
        }
    }
    safe_send_current();
    mark_unsaved();
}

void ShowController::undo()
{
    if (!require("Undo edit", LiveAction::modify_slide))
        return;
    // Show::undo is handed the present state and returns the earlier one, or nothing when there is
    // none, in which case the show stays as it is.
    std::optional<ShowSnapshot> previous = m_show.undo(make_history_snapshot());
    if (previous)
        restore_state(*previous);
    // Dropped under the slide lock: see Show::undo.
    const Guard guard = lock_slides();
    previous.reset();
}

void ShowController::redo()
{
    if (!require("Redo edit", LiveAction::modify_slide))
        return;
    std::optional<ShowSnapshot> next = m_show.redo(make_history_snapshot());
    if (next)
        restore_state(*next);
    // Dropped under the slide lock: see Show::undo.
    const Guard guard = lock_slides();
    next.reset();
}

// Truncates a number or numeric string to a character offset bounded to 0..length, and falls back
// to the middle for anything unreadable or not finite. With length 10: 3.7 gives 3, "-2" gives 0,
// "15" gives 10, and "abc" or "nan" gives 5.
std::size_t ShowController::entry_index_to_char_pos(const nlohmann::json& position, std::string_view text)
{
    const std::size_t length = text::length(text);
    std::optional<double> number;
    if (position.is_number()) {
        number = position.get<double>();
    } else if (position.is_string()) {
        const std::string trimmed = text::trim(position.get<std::string>());
        if (!trimmed.empty()) {
            char* end = nullptr;
            const double parsed = std::strtod(trimmed.c_str(), &end);
            // strtod must consume the whole trimmed string, so "12abc" is rejected instead of
            // being read as 12.
            if (end == trimmed.c_str() + trimmed.size())
                number = parsed;
        }
    }
    if (!number || !std::isfinite(*number))
        return length / 2;
    const double offset = std::trunc(*number);
    if (offset <= 0)
        return 0;
    if (offset >= static_cast<double>(length))
        return length;
    return static_cast<std::size_t>(offset);
}

} // namespace vormelle
