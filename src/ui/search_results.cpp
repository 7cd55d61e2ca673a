/*
 * Turns search occurrences and pinned slide indexes into the search window's rows, and makes the
 * one-line preview text and the titles for a list or a row. Each function reads only its
 * arguments, so the window and its table model call them with the show's current slides and
 * occurrences. Pin rows reuse the occurrence type with the word "PIN" and a 0-0 span. Their kind
 * field, not that word, marks them as pins.
 */
#include "ui/search_results.h"

#include "core/text/text.h"

#include <algorithm>

namespace vormelle::ui {

namespace {
    // Compared with text::length of the flattened text, so the limit counts characters rather than
    // UTF-8 bytes.
    constexpr std::size_t search_preview_limit = 120;

    std::string field_name(const SearchRow& row) { return row.in_translation() ? "Translation" : "Original"; }
} // namespace

std::string search_preview_text(std::string_view field_text)
{
    std::string flat(field_text);
    // Each break character becomes its own space, so "\r\n" turns into two spaces. Spaces inside
    // the text are not merged; only the ends are trimmed.
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    std::replace(flat.begin(), flat.end(), '\r', ' ');
    flat = text::trim(flat);
    if (text::length(flat) <= search_preview_limit)
        return flat;
    // A 200-character text keeps characters 0 to 116 and gains "...", 120 characters in all. A
    // text of exactly 120 is returned whole by the check above.
    return text::slice(flat, 0, search_preview_limit - 3) + "...";
}

std::string results_title(std::size_t count) { return "Results: " + std::to_string(count) + " occurrence(s)"; }

std::string pins_title(std::size_t count) { return "Pins: " + std::to_string(count) + " item(s)"; }

std::string row_title(const SearchRow& row)
{
    // slide_idx is zero-based, and titles number slides from 1.
    const std::string slide = std::to_string(row.occurrence.slide_idx + 1);
    if (row.is_pin())
        return "PIN Slide " + slide + " (" + field_name(row) + ")";
    return "Slide " + slide + " (" + field_name(row) + ") - word: " + row.occurrence.word;
}

std::vector<SearchRow> result_rows(std::vector<search::Occurrence> occurrences)
{
    std::vector<SearchRow> rows;
    rows.reserve(occurrences.size());
    for (auto& occurrence : occurrences)
        rows.push_back({ std::move(occurrence), SearchRowKind::result });
    return rows;
}

std::vector<SearchRow> pin_rows(const SlideRecords& slides, std::vector<int> pins, search::SearchScope scope)
{
    // Sorting and then unique drops duplicates, so pins {5, 2, 5} list slide 2 and then slide 5.
    std::sort(pins.begin(), pins.end());
    pins.erase(std::unique(pins.begin(), pins.end()), pins.end());
    std::vector<SearchRow> rows;
    for (const int index : pins) {
        // Indexes of slides that do not exist, negatives included, are skipped rather than
        // failing.
        if (index < 0 || static_cast<std::size_t>(index) >= slides.size())
            continue;
        const SlideRecord& slide = slides[static_cast<std::size_t>(index)];
        // Scope both gives two rows per pin, the original first. Scope original or translation
        // gives one row.
        if (scope != search::SearchScope::translation)
            rows.push_back({ { "PIN", "orig", index, 0, 0, slide.text }, SearchRowKind::pin });
        if (scope != search::SearchScope::original)
            rows.push_back({ { "PIN", "tr", index, 0, 0, slide.translation_1 }, SearchRowKind::pin });
    }
    return rows;
}

// With count 3: no selection gives 0, 0 gives 1, 2 wraps to 0, and an out-of-range selection such
// as 7 gives 0.
std::optional<int> next_row(std::optional<int> selected, int count)
{
    if (count <= 0)
        return std::nullopt;
    if (!selected || *selected < 0 || *selected + 1 >= count)
        return 0;
    return *selected + 1;
}

} // namespace vormelle::ui
