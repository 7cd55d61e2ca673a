// Search and replace on the controller: a slide's original or translation 1 rewritten from the search window or
// the companion tool, each change gated by Live Lock, one undo step, re-sent and bumped.
#include "show/show_controller.h"

#include "core/app/log_modules.h"
#include "core/search/search_replace.h"
#include "core/text/text.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace vormelle {

// An index out of range is clamped to the nearest slide, not rejected: with 5 slides, -3 gives
// slide 0 and 9 gives slide 4. Only an empty show gives no target.
std::optional<std::size_t> ShowController::search_target(long long slide_idx) const
{
    if (m_show.empty())
        return std::nullopt;
    return static_cast<std::size_t>(std::clamp<long long>(slide_idx, 0, static_cast<long long>(slide_count()) - 1));
}

// The translation side is always translation 1 (the primary slot), so search and replace never
// read or write the secondary translation.
std::string ShowController::search_field_text(std::size_t slide, bool in_translation) const
{
    const auto at = static_cast<long long>(slide);
    return in_translation ? m_show.translation(at, TranslationSlot::primary) : m_show.text(at);
}

// Callers reach this both without the slides lock and while already holding it (the batch and
// found-occurrence paths). It takes no undo step of its own.
void ShowController::write_search_field(std::size_t slide, bool in_translation, std::string text)
{
    const auto at = static_cast<long long>(slide);
    const Guard guard = lock_slides();
    if (in_translation) {
        // The status is computed from the new text before that text is moved into the slide.
        m_show.set_status(at, TranslationSlot::primary, status_for_text(text));
        m_show.set_translation(at, TranslationSlot::primary, std::move(text));
    } else {
        // Trimmed texts are compared so that a whitespace-only edit keeps the translations. A real
        // change empties both translations and marks them empty, because they no longer match the
        // new original.
        const bool changed = text::trim(m_show.text(at)) != text::trim(text);
        m_show.set_text(at, std::move(text));
        if (changed) {
            for (const TranslationSlot slot : { TranslationSlot::primary, TranslationSlot::secondary }) {
                m_show.set_translation(at, slot, std::string());
                m_show.set_status(at, slot, TranslationStatus::empty);
            }
        }
    }
}

// Takes no undo step: each caller calls save_state first, and only once it knows a write will
// happen.
void ShowController::store_search_field(std::size_t slide, bool in_translation, std::string text)
{
    write_search_field(slide, in_translation, std::move(text));
    safe_send_current();
    bump_state();
}

bool ShowController::found_field_unchanged(const search::Occurrence& found) const
{
    // An index that no longer exists counts as changed, so a search made before slides were
    // removed is reported as stale rather than written to.
    if (found.slide_idx < 0 || static_cast<std::size_t>(found.slide_idx) >= slide_count())
        return false;
    // Requires exact equality with the text recorded at search time; "tr" selects translation 1,
    // and any other value selects the original.
    return search_field_text(static_cast<std::size_t>(found.slide_idx), found.where == "tr") == found.slide_text;
}

void ShowController::set_slide_text(long long slide_idx, std::string_view new_text, bool in_translation)
{
    if (!require("Edit slide from search", LiveAction::modify_slide))
        return;
    const auto slide = search_target(slide_idx);
    if (!slide)
        return;
    // The snapshot is taken only after the gate and the target check pass, so a refused or
    // empty-show edit leaves no undo step.
    save_state();
    store_search_field(*slide, in_translation, text::trim(new_text));
}

void ShowController::replace_span(long long slide_idx, long long start, long long end, std::string_view replacement,
    bool in_translation, bool clean_spaces)
{
    if (!require("Replace text span", LiveAction::modify_slide))
        return;
    const auto slide = search_target(slide_idx);
    if (!slide)
        return;
    // `start` and `end` are offsets into this current text, and the text is read before the undo
    // step is taken.
    const std::string current = search_field_text(*slide, in_translation);
    save_state();
    store_search_field(
        *slide, in_translation, search::replace_span_text(current, start, end, replacement, clean_spaces));
}

void ShowController::replace_all_in_slide(long long slide_idx, std::string_view token, std::string_view replacement,
    bool in_translation, const search::SearchOptions& options, bool clean_spaces)
{
    if (!require("Replace all in slide", LiveAction::modify_slide))
        return;
    const auto slide = search_target(slide_idx);
    if (!slide)
        return;
    // The replacement is computed before save_state, so an invalid pattern returns with no change
    // and no empty undo step.
    std::string replaced;
    try {
        replaced = search::replace_all_text(search_field_text(*slide, in_translation), token, replacement,
            options.case_sensitive, options.whole_word, options.regex_mode, clean_spaces);
    } catch (const search::PatternError& error) {
        show_log()->warn("Replace all in slide stopped: {}", error.what());
        return;
    }
    save_state();
    store_search_field(*slide, in_translation, std::move(replaced));
}

search::BatchReplaceSummary ShowController::replace_occurrences_batch(
    const std::vector<search::Occurrence>& occurrences, std::string_view replacement,
    const search::SearchOptions& options, bool clean_spaces)
{
    search::BatchReplaceSummary summary;
    // `refused` distinguishes a Live Lock refusal from a replace that simply found nothing.
    if (!require("Replace all results", LiveAction::destructive)) {
        summary.refused = true;
        return summary;
    }
    if (m_show.empty())
        return summary;
    // "orig" sorts before "tr", so the set's order is slide, then field, then token.
    std::set<std::tuple<int, std::string, std::string>> targets;
    // The text each slide field had when it was searched (the first occurrence's word for it).
    std::map<std::pair<int, std::string>, std::string> searched;
    for (const search::Occurrence& occurrence : occurrences) {
        // Occurrences with an empty word or an unknown field are skipped. Duplicate occurrences
        // collapse into one target in the set.
        if (occurrence.word.empty() || (occurrence.where != "orig" && occurrence.where != "tr")) {
            show_log()->debug("Ignoring invalid search occurrence {}", occurrence.word);
            continue;
        }
        targets.emplace(occurrence.slide_idx, occurrence.where, occurrence.word);
        // try_emplace keeps the first occurrence's text for each slide field, and later
        // occurrences of the same field are not compared.
        searched.try_emplace({ occurrence.slide_idx, occurrence.where }, occurrence.slide_text);
    }
    std::set<int> changed_slides;
    {
        // Checked and written under one hold of the lock, against the show as it was before the first change: an
        // original replaced first empties its translation, which is no sign that the search is out of date.
        const Guard guard = lock_slides();
        std::set<std::pair<int, std::string>> stale;
        for (const auto& [field, text] : searched) {
            search::Occurrence probe;
            probe.slide_idx = field.first;
            probe.where = field.second;
            probe.slide_text = text;
            if (!found_field_unchanged(probe))
                stale.insert(field);
        }
        summary.stale_fields = stale.size();
        // Returning here when every field is stale avoids an undo step with no change. An empty or
        // fully invalid occurrence list also returns here, since 0 equals 0.
        if (stale.size() == searched.size())
            return summary;
        // One undo step for the whole replace: one Undo gives every slide back.
        save_state();
        // Each token is applied to the field's current text, so a later token in the same field
        // sees the result of earlier replacements.
        for (const auto& [slide, where, token] : targets) {
            if (stale.contains({ slide, where }))
                continue;
            const bool in_translation = where == "tr";
            const auto index = static_cast<std::size_t>(slide);
            const std::string current = search_field_text(index, in_translation);
            try {
                const auto pattern
                    = search::compile_pattern(token, options.case_sensitive, options.whole_word, options.regex_mode);
                // Matches are counted with the same pattern options before replacing. A field with
                // no remaining match is skipped, so its translations are not cleared by an empty
                // rewrite.
                const std::size_t matches = pattern->find_all(current).size();
                if (matches == 0)
                    continue;
                std::string replaced = search::replace_all_text(current, token, replacement, options.case_sensitive,
                    options.whole_word, options.regex_mode, clean_spaces);
                summary.occurrences += matches;
                changed_slides.insert(slide);
                write_search_field(index, in_translation, std::move(replaced));
            } catch (const search::PatternError& error) {
                show_log()->warn("Replace all results skipped \"{}\": {}", token, error.what());
            }
        }
    }
    // Counts distinct slides, so a slide changed in both its original and its translation counts
    // once.
    summary.slides = changed_slides.size();
    show_log()->info("Replaced {} occurrence(s) in {} slide(s); {} changed field(s) left alone", summary.occurrences,
        summary.slides, summary.stale_fields);
    // Sent and bumped only after the lock is released.
    safe_send_current();
    bump_state();
    return summary;
}

search::FoundEdit ShowController::replace_found_span(
    const search::Occurrence& found, std::string_view replacement, bool clean_spaces)
{
    if (!require("Replace text span", LiveAction::modify_slide))
        return search::FoundEdit::refused;
    {
        const Guard guard = lock_slides();
        // The check and the write share one hold of the lock, so no other write to the slides can
        // land between them. That is why the span can be cut from `found.slide_text`, which by
        // then equals the current field.
        if (!found_field_unchanged(found))
            return search::FoundEdit::stale;
        save_state();
        write_search_field(static_cast<std::size_t>(found.slide_idx), found.where == "tr",
            search::replace_span_text(found.slide_text, found.start, found.end, replacement, clean_spaces));
    }
    safe_send_current();
    bump_state();
    return search::FoundEdit::applied;
}

search::FoundEdit ShowController::replace_all_in_found_slide(const search::Occurrence& found,
    std::string_view replacement, const search::SearchOptions& options, bool clean_spaces)
{
    if (!require("Replace all in slide", LiveAction::modify_slide))
        return search::FoundEdit::refused;
    {
        const Guard guard = lock_slides();
        if (!found_field_unchanged(found))
            return search::FoundEdit::stale;
        // The replacement is built before save_state, so an invalid pattern returns
        // invalid_pattern with the slide and the undo history untouched.
        std::string replaced;
        try {
            replaced = search::replace_all_text(found.slide_text, found.word, replacement, options.case_sensitive,
                options.whole_word, options.regex_mode, clean_spaces);
        } catch (const search::PatternError& error) {
            show_log()->warn("Replace all in slide stopped: {}", error.what());
            return search::FoundEdit::invalid_pattern;
        }
        save_state();
        write_search_field(static_cast<std::size_t>(found.slide_idx), found.where == "tr", std::move(replaced));
    }
    safe_send_current();
    bump_state();
    return search::FoundEdit::applied;
}

search::FoundEdit ShowController::set_found_slide_text(const search::Occurrence& found, std::string_view new_text)
{
    if (!require("Edit slide from search", LiveAction::modify_slide))
        return search::FoundEdit::refused;
    {
        const Guard guard = lock_slides();
        if (!found_field_unchanged(found))
            return search::FoundEdit::stale;
        save_state();
        // Trimmed, as set_slide_text does it, and written without a check that the text actually
        // differs.
        write_search_field(static_cast<std::size_t>(found.slide_idx), found.where == "tr", text::trim(new_text));
    }
    safe_send_current();
    bump_state();
    return search::FoundEdit::applied;
}

} // namespace vormelle
