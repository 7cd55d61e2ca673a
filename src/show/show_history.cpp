// Undo history of the show controller: snapshots, restoring them, undo and redo.
#include "show/show_controller.h"

#include "core/text/text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vormelle {

void ShowController::save_state()
{
    m_history.push(make_history_snapshot());
    mark_unsaved();
}

void ShowController::clear_history()
{
    // Snapshots share storage with the live lists that the translation worker writes under this lock; releasing
    // them under it too keeps the sharing test (who else holds a chunk) exact for the worker.
    const Guard guard = lock_slides();
    m_history.clear();
    bump_state();
}

ShowSnapshot ShowController::make_history_snapshot()
{
    const Guard guard = lock_slides();
    ensure_lengths();
    ShowSnapshot snapshot;
    snapshot.subtitles = m_subtitles;
    snapshot.slide_ids = m_slide_ids;
    snapshot.translations = m_translations.translation_list();
    snapshot.secondary_translations = m_translations.secondary_translation_list();
    snapshot.translation_status_1 = m_status_1;
    snapshot.translation_status_2 = m_status_2;
    snapshot.comments = m_comments;
    snapshot.slide_font_size_offsets = m_font_offsets;
    snapshot.index = static_cast<long long>(m_current_index);
    snapshot.pins = get_pins();
    snapshot.projection_mode = m_settings.projection_mode;
    return snapshot;
}

void ShowController::restore_state(const ShowSnapshot& snapshot)
{
    {
        const Guard guard = lock_slides();
        m_subtitles = snapshot.subtitles;
        m_slide_ids = snapshot.slide_ids;
        m_translations.set_translation_lists(snapshot.translations, snapshot.secondary_translations);
        m_status_1 = snapshot.translation_status_1;
        m_status_2 = snapshot.translation_status_2;
        m_comments
            = snapshot.comments ? *snapshot.comments : SharedList<std::string>(m_subtitles.size(), std::string());
        m_font_offsets = snapshot.slide_font_size_offsets;
        {
            const std::scoped_lock lock(m_pins_lock);
            m_pins = std::set<int>(snapshot.pins.begin(), snapshot.pins.end());
        }
        const long long last = static_cast<long long>(m_subtitles.size()) - 1;
        m_current_index = m_subtitles.empty() ? 0 : static_cast<std::size_t>(std::clamp(snapshot.index, 0LL, last));
        if (is_projection_mode(snapshot.projection_mode)) {
            m_settings.projection_mode = snapshot.projection_mode;
            m_settings.show_translation = snapshot.projection_mode != "original";
        }
        ensure_lengths();
    }
    safe_send_current();
    mark_unsaved();
}

void ShowController::undo()
{
    if (!require("Undo edit", LiveAction::modify_slide))
        return;
    std::optional<ShowSnapshot> previous;
    {
        const Guard guard = lock_slides();
        previous = m_history.undo(make_history_snapshot());
    }
    if (previous)
        restore_state(*previous);
    // Released under the lock for the same reason as in clear_history().
    const Guard guard = lock_slides();
    previous.reset();
}

void ShowController::redo()
{
    if (!require("Redo edit", LiveAction::modify_slide))
        return;
    std::optional<ShowSnapshot> next;
    {
        const Guard guard = lock_slides();
        next = m_history.redo(make_history_snapshot());
    }
    if (next)
        restore_state(*next);
    // Released under the lock for the same reason as in clear_history().
    const Guard guard = lock_slides();
    next.reset();
}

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
