#pragma once

#include "core/search/occurrences.h"

#include <string_view>
#include <vector>

namespace vormelle {

// Replacing in the show what a search found: one slide's field, a found place, or a batch of found places. What the
// console's search window and the companion's "search" ask of the show; the show controller implements it
// (show_search.cpp).
//
// Each works on the original or, `in_translation`, translation 1 of a slide (the index bounded to the show), does
// nothing on an empty show or when Live Lock refuses it, takes one undo step, re-sends and bumps. A new original
// that differs beyond surrounding blanks empties both translations and their statuses; a new translation 1 gets
// "edited" ("empty" when blank).
class SlideSearch {
public:
    virtual ~SlideSearch() = default;

    virtual void set_slide_text(long long slide_idx, std::string_view new_text, bool in_translation = false) = 0;
    virtual void replace_span(long long slide_idx, long long start, long long end, std::string_view replacement,
        bool in_translation = false, bool clean_spaces = true)
        = 0;
    // A pattern error (invalid expression, unknown group, too complex) changes nothing, not even the history.
    virtual void replace_all_in_slide(long long slide_idx, std::string_view token, std::string_view replacement,
        bool in_translation = false, const search::SearchOptions& options = {}, bool clean_spaces = true)
        = 0;
    // Every match of each distinct (slide, field, token), in that order, replaced as one undo step (Live Lock asked
    // once, as a destructive action). A slide field whose text is no longer the one its occurrences were found in
    // is left alone and counted as stale.
    virtual search::BatchReplaceSummary replace_occurrences_batch(const std::vector<search::Occurrence>& occurrences,
        std::string_view replacement, const search::SearchOptions& options = {}, bool clean_spaces = true)
        = 0;
    // The search window's edits at a place it found: each first checks, under the slide lock, that the slide of
    // `found` still holds the text it was found in (`slide_text`, in its field), and otherwise changes nothing and
    // says so. Never bounds a stale index to another slide.
    virtual search::FoundEdit replace_found_span(
        const search::Occurrence& found, std::string_view replacement, bool clean_spaces = true)
        = 0;
    virtual search::FoundEdit replace_all_in_found_slide(const search::Occurrence& found, std::string_view replacement,
        const search::SearchOptions& options = {}, bool clean_spaces = true)
        = 0;
    virtual search::FoundEdit set_found_slide_text(const search::Occurrence& found, std::string_view new_text) = 0;
};

} // namespace vormelle
