#pragma once

#include "core/search/occurrences.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The rows and texts of the search window, as pure functions of the show's slides so that they are tested without
// a window.
namespace vormelle::ui {

// A search result, or a pinned slide's field listed by "Show pins" (word "PIN", span 0-0). The kind is kept apart
// from the word, so a search for the word "PIN" still gives search results.
enum class SearchRowKind { result, pin };

struct SearchRow {
    search::Occurrence occurrence;
    SearchRowKind kind = SearchRowKind::result;

    bool is_pin() const { return kind == SearchRowKind::pin; }
    bool in_translation() const { return occurrence.where == "tr"; }
};

// The field text on one line for the list: line breaks become spaces, the ends are trimmed, and a text longer than
// 120 characters keeps its first 117 followed by "...".
std::string search_preview_text(std::string_view field_text);

// "Results: {count} occurrence(s)" and "Pins: {count} item(s)".
std::string results_title(std::size_t count);
std::string pins_title(std::size_t count);

// The preview's title for a row: "PIN Slide {n} (Original)" or "Slide {n} (Translation) - word: {token}".
std::string row_title(const SearchRow& row);

// One row per search result, in the order found.
std::vector<SearchRow> result_rows(std::vector<search::Occurrence> occurrences);

// The rows "Show pins" lists: the pinned indexes distinct and ascending, only those of existing slides, each with
// a row for the original and/or translation 1 as the scope says.
std::vector<SearchRow> pin_rows(const SlideRecords& slides, std::vector<int> pins, search::SearchScope scope);

// The row F3 selects: the one after `selected`, wrapping from the last to the first; the first without a
// selection; nothing in an empty list.
std::optional<int> next_row(std::optional<int> selected, int count);

} // namespace vormelle::ui
