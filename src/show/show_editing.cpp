// Slide editing: every edit is gated by Live Lock, records one undo snapshot before its first change, keeps every
// per-slide list, both translation lists and the pins aligned, sends the current slide and bumps the version.
#include "show/show_controller.h"

#include "core/text/text.h"

#include <algorithm>

namespace vormelle {

void ShowController::update_slide(std::string_view new_text)
{
    if (!require("Edit slide text", LiveAction::modify_slide) || m_subtitles.empty())
        return;
    {
        const Guard guard = lock_slides();
        save_state();
        const std::size_t target = clamped_current();
        const std::string old_text = m_subtitles[target];
        std::string stored = text::trim(new_text);
        const bool meaning_changed = text::to_lower(text::trim(old_text)) != text::to_lower(stored);
        m_subtitles.set(target, std::move(stored));
        if (meaning_changed) {
            m_translations.set_translation(static_cast<long long>(target), std::string());
            m_translations.set_secondary_translation(static_cast<long long>(target), std::string());
            m_status_1.set(target, TranslationStatus::empty);
            m_status_2.set(target, TranslationStatus::empty);
        }
    }
    safe_send_current();
    bump_state();
}

void ShowController::update_translation(TranslationSlot slot, std::string_view new_text)
{
    {
        const Guard guard = lock_slides();
        save_state();
        const std::size_t target = clamped_current();
        std::string stored = text::trim(new_text);
        statuses(slot).set(target, status_for_text(stored));
        if (slot == TranslationSlot::secondary)
            m_translations.set_secondary_translation(static_cast<long long>(target), std::move(stored));
        else
            m_translations.set_translation(static_cast<long long>(target), std::move(stored));
    }
    safe_send_current();
    bump_state();
}

void ShowController::update_translation_entry(std::string_view new_text)
{
    if (require("Edit translation 1", LiveAction::modify_slide) && !m_subtitles.empty())
        update_translation(TranslationSlot::primary, new_text);
}

void ShowController::update_secondary_translation_entry(std::string_view new_text)
{
    if (require("Edit translation 2", LiveAction::modify_slide) && !m_subtitles.empty())
        update_translation(TranslationSlot::secondary, new_text);
}

void ShowController::update_current_texts(
    std::string_view new_text, std::string_view new_translation_1, std::string_view new_translation_2)
{
    if (!require("Edit current slide", LiveAction::modify_slide) || m_subtitles.empty())
        return;
    bool changed = false;
    {
        const Guard guard = lock_slides();
        ensure_lengths();
        const std::size_t target = clamped_current();
        const long long at = static_cast<long long>(target);
        std::string text = text::trim(new_text);
        std::string first = text::trim(new_translation_1);
        std::string second = text::trim(new_translation_2);
        changed = text != m_subtitles[target] || first != m_translations.get_translation(at)
            || second != m_translations.get_secondary_translation(at);
        if (changed) {
            save_state();
            m_status_1.set(target, status_for_text(first));
            m_status_2.set(target, status_for_text(second));
            m_subtitles.set(target, std::move(text));
            m_translations.set_translation(at, std::move(first));
            m_translations.set_secondary_translation(at, std::move(second));
        }
    }
    if (changed)
        bump_state();
    safe_send_current();
}

void ShowController::clear_translations(TranslationSlot only_slot, bool both)
{
    // Only non-empty entries are written, so storage still shared with undo snapshots stays shared: clearing an
    // already clear show costs the history nothing.
    const auto clear_slot = [this](TranslationSlot slot) {
        const bool secondary = slot == TranslationSlot::secondary;
        const TranslationStore::Lists texts
            = secondary ? m_translations.secondary_translation_list() : m_translations.translation_list();
        std::vector<std::size_t> filled;
        texts.for_each([&filled](std::size_t index, const std::string& text) {
            if (!text.empty())
                filled.push_back(index);
        });
        for (const std::size_t index : filled) {
            if (secondary)
                m_translations.set_secondary_translation(static_cast<long long>(index), std::string());
            else
                m_translations.set_translation(static_cast<long long>(index), std::string());
        }
        SharedList<TranslationStatus>& list = statuses(slot);
        std::vector<std::size_t> marked;
        list.for_each([&marked](std::size_t index, TranslationStatus status) {
            if (status != TranslationStatus::empty)
                marked.push_back(index);
        });
        for (const std::size_t index : marked)
            list.set(index, TranslationStatus::empty);
    };
    {
        const Guard guard = lock_slides();
        save_state();
        if (both || only_slot == TranslationSlot::primary)
            clear_slot(TranslationSlot::primary);
        if (both || only_slot == TranslationSlot::secondary)
            clear_slot(TranslationSlot::secondary);
    }
    safe_send_current();
    bump_state();
}

void ShowController::clear_all_translations()
{
    if (require("Clear translations", LiveAction::destructive) && !m_subtitles.empty())
        clear_translations(TranslationSlot::primary, true);
}

void ShowController::clear_secondary_translations()
{
    if (require("Clear translation 2", LiveAction::destructive) && !m_subtitles.empty())
        clear_translations(TranslationSlot::secondary, false);
}

void ShowController::split_current_slide(const nlohmann::json& cursor_position)
{
    if (!require("Split slide", LiveAction::modify_slide) || m_subtitles.empty())
        return;
    const std::size_t target = clamped_current();
    const std::string original = m_subtitles[target];
    const std::size_t offset = entry_index_to_char_pos(cursor_position, original);
    std::string before = text::trim(text::slice(original, 0, offset));
    std::string after = text::trim(text::slice(original, offset));
    if (before.empty() || after.empty())
        return;

    std::vector<std::string> pieces { std::move(before) };
    std::vector<std::string> rest = m_splitter ? m_splitter(after, m_settings) : std::vector<std::string>();
    std::erase_if(rest, [](const std::string& piece) { return text::is_blank(piece); });
    if (rest.empty())
        rest.push_back(std::move(after));
    pieces.insert(pieces.end(), std::make_move_iterator(rest.begin()), std::make_move_iterator(rest.end()));

    {
        const Guard guard = lock_slides();
        save_state();
        m_subtitles.set(target, std::move(pieces[0]));
        for (std::size_t k = 1; k < pieces.size(); ++k) {
            const std::size_t at = target + k;
            m_subtitles.insert(at, std::move(pieces[k]));
            m_slide_ids.insert(at, new_slide_id());
            m_comments.insert(at, std::string());
            m_font_offsets.insert(at, 0);
            m_status_1.insert(at, TranslationStatus::empty);
            m_status_2.insert(at, TranslationStatus::empty);
            m_translations.add_empty_translation(static_cast<long long>(at));
        }
        shift_pins_on_insert(static_cast<long long>(target) + 1, static_cast<long long>(pieces.size()) - 1);
        m_current_index = target;
    }
    safe_send_current();
    bump_state();
}

void ShowController::merge_with_next()
{
    if (!require("Merge slide", LiveAction::modify_slide) || m_subtitles.empty()
        || clamped_current() + 1 >= m_subtitles.size())
        return;
    {
        const Guard guard = lock_slides();
        save_state();
        const std::size_t first_index = clamped_current();
        const std::size_t second_index = first_index + 1;
        const long long at = static_cast<long long>(first_index);

        const std::string first = text::trim_right(m_subtitles[first_index]);
        const std::string second = text::trim_left(m_subtitles[second_index]);
        // One blank between two non-empty texts, also after closing punctuation ("Bonjour. Au revoir."), so
        // that merged sentences never run together.
        const bool blank_between = !first.empty() && !second.empty();
        m_subtitles.set(first_index, blank_between ? first + " " + second : first + second);
        m_subtitles.erase(second_index);

        const std::string& left_comment = m_comments[first_index];
        const std::string& right_comment = m_comments[second_index];
        std::string comment = !left_comment.empty() && !right_comment.empty() ? left_comment + " | " + right_comment
            : !left_comment.empty()                                           ? left_comment
                                                                              : right_comment;
        m_comments.set(first_index, std::move(comment));
        m_comments.erase(second_index);

        m_translations.merge_translation(at);
        m_status_1.set(first_index,
            merge_translation_status(
                m_status_1[first_index], m_status_1[second_index], m_translations.get_translation(at)));
        m_status_1.erase(second_index);
        m_status_2.set(first_index,
            merge_translation_status(
                m_status_2[first_index], m_status_2[second_index], m_translations.get_secondary_translation(at)));
        m_status_2.erase(second_index);

        m_slide_ids.erase(second_index);
        m_font_offsets.set(first_index, std::min(m_font_offsets[first_index], m_font_offsets[second_index]));
        m_font_offsets.erase(second_index);
        shift_pins_on_delete(static_cast<long long>(second_index));
    }
    safe_send_current();
    bump_state();
}

void ShowController::delete_current_slide()
{
    if (!require("Delete slide", LiveAction::destructive) || m_subtitles.empty())
        return;
    {
        const Guard guard = lock_slides();
        save_state();
        const std::size_t target = clamped_current();
        m_subtitles.erase(target);
        m_slide_ids.erase(target);
        m_comments.erase(target);
        m_font_offsets.erase(target);
        m_status_1.erase(target);
        m_status_2.erase(target);
        m_translations.delete_translation(static_cast<long long>(target));
        shift_pins_on_delete(static_cast<long long>(target));
        m_current_index = m_subtitles.empty() ? 0 : std::min(target, m_subtitles.size() - 1);
    }
    safe_send_current();
    bump_state();
}

void ShowController::insert_blank_slide_data(std::size_t position, std::string text)
{
    m_subtitles.insert(position, std::move(text));
    m_slide_ids.insert(position, new_slide_id());
    m_comments.insert(position, std::string());
    m_font_offsets.insert(position, 0);
    m_status_1.insert(position, TranslationStatus::empty);
    m_status_2.insert(position, TranslationStatus::empty);
    m_translations.add_empty_translation(static_cast<long long>(position));
}

void ShowController::insert_slide_after(std::string_view text)
{
    if (!require("Insert slide", LiveAction::modify_slide))
        return;
    {
        const Guard guard = lock_slides();
        save_state();
        const std::size_t position = m_subtitles.empty() ? 0 : clamped_current() + 1;
        insert_blank_slide_data(position, std::string(text));
        shift_pins_on_insert(static_cast<long long>(position));
        m_current_index = position;
    }
    safe_send_current();
    bump_state();
}

void ShowController::add_empty_slide() { insert_slide_after({}); }

void ShowController::insert_black_slide_after() { insert_slide_after("#BLACK"); }

void ShowController::make_current_black()
{
    if (!require("Make BLACK slide", LiveAction::modify_slide))
        return;
    {
        const Guard guard = lock_slides();
        save_state();
        if (m_subtitles.empty()) {
            insert_blank_slide_data(0, "#BLACK");
            m_current_index = 0;
        } else {
            const std::size_t target = clamped_current();
            m_subtitles.set(target, "#BLACK");
            m_translations.set_translation(static_cast<long long>(target), std::string());
            m_translations.set_secondary_translation(static_cast<long long>(target), std::string());
            m_status_1.set(target, TranslationStatus::empty);
            m_status_2.set(target, TranslationStatus::empty);
        }
    }
    safe_send_current();
    bump_state();
}

} // namespace vormelle
