// Search and replace on the controller: a slide's original or translation 1 rewritten from the search window or
// the companion tool, each change gated by Live Lock, one undo step, re-sent and bumped.
#include "show/show_controller.h"

#include "core/app/log_modules.h"
#include "core/search/search_replace.h"
#include "core/text/text.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace vormelle {

std::optional<std::size_t> ShowController::search_target(long long slide_idx) const
{
    if (m_show.empty())
        return std::nullopt;
    return static_cast<std::size_t>(std::clamp<long long>(slide_idx, 0, static_cast<long long>(slide_count()) - 1));
}

std::string ShowController::search_field_text(std::size_t slide, bool in_translation) const
{
    const auto at = static_cast<long long>(slide);
    return in_translation ? m_show.translation(at, TranslationSlot::primary) : m_show.text(at);
}

void ShowController::store_search_field(std::size_t slide, bool in_translation, std::string text)
{
    const auto at = static_cast<long long>(slide);
    {
        const Guard guard = lock_slides();
        if (in_translation) {
            m_show.set_status(at, TranslationSlot::primary, status_for_text(text));
            m_show.set_translation(at, TranslationSlot::primary, std::move(text));
        } else {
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
    safe_send_current();
    bump_state();
}

void ShowController::set_slide_text(long long slide_idx, std::string_view new_text, bool in_translation)
{
    if (!require("Edit slide from search", LiveAction::modify_slide))
        return;
    const auto slide = search_target(slide_idx);
    if (!slide)
        return;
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

void ShowController::replace_occurrences_batch(const std::vector<search::Occurrence>& occurrences,
    std::string_view replacement, const search::SearchOptions& options, bool clean_spaces)
{
    if (!require("Replace all results", LiveAction::destructive) || m_show.empty())
        return;
    // "orig" sorts before "tr", so the set's order is slide, then field, then token.
    std::set<std::tuple<int, std::string, std::string>> targets;
    for (const search::Occurrence& occurrence : occurrences) {
        if (occurrence.word.empty() || (occurrence.where != "orig" && occurrence.where != "tr")) {
            show_log()->debug("Ignoring invalid search occurrence {}", occurrence.word);
            continue;
        }
        targets.emplace(occurrence.slide_idx, occurrence.where, occurrence.word);
    }
    save_state();
    for (const auto& [slide, where, token] : targets)
        replace_all_in_slide(slide, token, replacement, where == "tr", options, clean_spaces);
    safe_send_current();
    bump_state();
}

} // namespace vormelle
