// Slide editing: every edit is gated by Live Lock, records one undo snapshot before its first change, sends the
// current slide and bumps the version.
#include "show/show_controller.h"

#include "core/text/text.h"

#include <algorithm>

namespace vormelle {

void ShowController::update_slide(std::string_view new_text)
{
    // Returning here, before the lock, means a refused or empty-show edit records no undo
    // snapshot, sends nothing and leaves the version unchanged.
    if (!require("Edit slide text", LiveAction::modify_slide) || m_show.empty())
        return;
    {
        // The braces limit the guard to the changes, so safe_send_current and bump_state run after
        // it has gone out of scope.
        const Guard guard = lock_slides();
        save_state();
        const auto target = static_cast<long long>(m_show.current_index());
        std::string stored = text::trim(new_text);
        // Both sides are trimmed and lower-cased before the comparison, so changing "Amen" to "
        // amen " keeps the existing translations. Any other change empties both translation slots
        // and sets their status to empty.
        const bool meaning_changed = text::to_lower(text::trim(m_show.text(target))) != text::to_lower(stored);
        // stored is moved only here, after the comparison above has read it.
        m_show.set_text(target, std::move(stored));
        if (meaning_changed) {
            for (const TranslationSlot slot : { TranslationSlot::primary, TranslationSlot::secondary }) {
                m_show.set_translation(target, slot, std::string());
                m_show.set_status(target, slot, TranslationStatus::empty);
            }
        }
    }
    safe_send_current();
    bump_state();
}

// There is no Live Lock or empty-show check here. The callers update_translation_entry and
// update_secondary_translation_entry run require and check for an empty show before calling.
void ShowController::update_translation(TranslationSlot slot, std::string_view new_text)
{
    {
        const Guard guard = lock_slides();
        save_state();
        const auto target = static_cast<long long>(m_show.current_index());
        std::string stored = text::trim(new_text);
        // The status is computed from stored before stored is moved into the slot. Swapping these
        // two lines would pass a moved-from string to status_for_text.
        m_show.set_status(target, slot, status_for_text(stored));
        m_show.set_translation(target, slot, std::move(stored));
    }
    safe_send_current();
    bump_state();
}

void ShowController::update_translation_entry(std::string_view new_text)
{
    if (require("Edit translation 1", LiveAction::modify_slide) && !m_show.empty())
        update_translation(TranslationSlot::primary, new_text);
}

void ShowController::update_secondary_translation_entry(std::string_view new_text)
{
    if (require("Edit translation 2", LiveAction::modify_slide) && !m_show.empty())
        update_translation(TranslationSlot::secondary, new_text);
}

// Unlike update_slide, a changed original text does not clear the translations. Each slot takes
// the given text, with its status from status_for_text. The undo snapshot and the writes happen
// only when at least one trimmed field differs from the current record.
void ShowController::update_current_texts(
    std::string_view new_text, std::string_view new_translation_1, std::string_view new_translation_2)
{
    if (!require("Edit current slide", LiveAction::modify_slide) || m_show.empty())
        return;
    bool changed = false;
    {
        const Guard guard = lock_slides();
        // When there is no current record, the defaulted SlideRecord serves as the comparison
        // base.
        const SlideRecord current = m_show.record().value_or(SlideRecord {});
        SlideRecord edited = current;
        edited.text = text::trim(new_text);
        edited.translation_1 = text::trim(new_translation_1);
        edited.translation_2 = text::trim(new_translation_2);
        changed = edited.text != current.text || edited.translation_1 != current.translation_1
            || edited.translation_2 != current.translation_2;
        if (changed) {
            save_state();
            const auto target = static_cast<long long>(m_show.current_index());
            m_show.set_text(target, std::move(edited.text));
            for (const TranslationSlot slot : { TranslationSlot::primary, TranslationSlot::secondary }) {
                // As in update_translation, the status is read before the translation is moved
                // away.
                m_show.set_status(target, slot, status_for_text(edited.translation(slot)));
                m_show.set_translation(target, slot, std::move(edited.translation(slot)));
            }
        }
    }
    // The version is bumped only on a real change, but the current slide is sent even when nothing
    // changed.
    if (changed)
        bump_state();
    safe_send_current();
}

// When both is true, both slots are cleared whatever only_slot says; otherwise only the named slot
// is cleared. The Live Lock check happens in the two wrappers below, as a destructive action.
void ShowController::clear_translations(TranslationSlot only_slot, bool both)
{
    {
        const Guard guard = lock_slides();
        save_state();
        if (both || only_slot == TranslationSlot::primary)
            m_show.clear_translations(TranslationSlot::primary);
        if (both || only_slot == TranslationSlot::secondary)
            m_show.clear_translations(TranslationSlot::secondary);
    }
    safe_send_current();
    bump_state();
}

void ShowController::clear_all_translations()
{
    if (require("Clear translations", LiveAction::destructive) && !m_show.empty())
        clear_translations(TranslationSlot::primary, true);
}

void ShowController::clear_secondary_translations()
{
    if (require("Clear translation 2", LiveAction::destructive) && !m_show.empty())
        clear_translations(TranslationSlot::secondary, false);
}

void ShowController::split_current_slide(const nlohmann::json& cursor_position)
{
    if (!require("Split slide", LiveAction::modify_slide) || m_show.empty())
        return;
    const std::size_t target = m_show.current_index();
    const std::string original = m_show.text(static_cast<long long>(target));
    // The cursor position arrives as JSON and is turned into a character offset into the original
    // text.
    const std::size_t offset = entry_index_to_char_pos(cursor_position, original);
    std::string before = text::trim(text::slice(original, 0, offset));
    std::string after = text::trim(text::slice(original, offset));
    // A cursor at either end, or one with only whitespace on one side, leaves the slide untouched
    // and takes no undo snapshot.
    if (before.empty() || after.empty())
        return;

    // The remainder may be re-split by m_splitter using the settings, and blank pieces are
    // dropped. With "A B|C D" and a splitter returning {"C", " ", "D"}, the slide keeps "A B", "C"
    // goes in at target+1 and "D" at target+2. If no splitter is set, or only blanks come back,
    // the remainder becomes one slide.
    std::vector<std::string> rest = m_splitter ? m_splitter(after, m_settings) : std::vector<std::string>();
    std::erase_if(rest, [](const std::string& piece) { return text::is_blank(piece); });
    if (rest.empty())
        rest.push_back(std::move(after));

    {
        const Guard guard = lock_slides();
        save_state();
        m_show.set_text(static_cast<long long>(target), std::move(before));
        for (std::size_t k = 0; k < rest.size(); ++k)
            m_show.insert(target + 1 + k, new_slide_record(std::move(rest[k])));
        // After the inserts, the current slide is set back to the first half.
        m_show.set_current_index(static_cast<long long>(target));
    }
    safe_send_current();
    bump_state();
}

void ShowController::merge_with_next()
{
    if (!require("Merge slide", LiveAction::modify_slide))
        return;
    {
        const Guard guard = lock_slides();
        const std::size_t first = m_show.current_index();
        // On the last slide this returns from inside the guarded block, before save_state, so no
        // snapshot, send or version bump happens.
        if (first + 1 >= m_show.size())
            return;
        save_state();
        m_show.merge_with_next(first);
    }
    safe_send_current();
    bump_state();
}

void ShowController::delete_current_slide()
{
    if (!require("Delete slide", LiveAction::destructive) || m_show.empty())
        return;
    {
        const Guard guard = lock_slides();
        save_state();
        m_show.erase(m_show.current_index());
    }
    safe_send_current();
    bump_state();
}

void ShowController::insert_slide_after(std::string_view text)
{
    if (!require("Insert slide", LiveAction::modify_slide))
        return;
    {
        const Guard guard = lock_slides();
        save_state();
        // On an empty show the slide goes to index 0; otherwise it goes right after the current
        // one and becomes current. With current index 2, it is inserted at 3 and the index becomes
        // 3.
        const std::size_t position = m_show.empty() ? 0 : m_show.current_index() + 1;
        m_show.insert(position, new_slide_record(std::string(text)));
        m_show.set_current_index(static_cast<long long>(position));
    }
    safe_send_current();
    bump_state();
}

// Both helpers go through insert_slide_after, so its Live Lock check applies to them.
void ShowController::add_empty_slide() { insert_slide_after({}); }

void ShowController::insert_black_slide_after() { insert_slide_after("#BLACK"); }

void ShowController::make_current_black()
{
    if (!require("Make BLACK slide", LiveAction::modify_slide))
        return;
    {
        const Guard guard = lock_slides();
        save_state();
        // On an empty show a single black slide is created. Otherwise the current slide's text is
        // overwritten and both translations are cleared, as when update_slide detects a change of
        // meaning.
        if (m_show.empty()) {
            m_show.insert(0, new_slide_record("#BLACK"));
            m_show.set_current_index(0);
        } else {
            const auto target = static_cast<long long>(m_show.current_index());
            m_show.set_text(target, "#BLACK");
            for (const TranslationSlot slot : { TranslationSlot::primary, TranslationSlot::secondary }) {
                m_show.set_translation(target, slot, std::string());
                m_show.set_status(target, slot, TranslationStatus::empty);
            }
        }
    }
    safe_send_current();
    bump_state();
}

} // namespace vormelle
