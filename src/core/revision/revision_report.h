#pragma once

#include "core/revision/slide_alignment.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vormelle::revision {

// One line of the report an operator reads before applying a revised script.
struct RevisionRow {
    // "kept", "changed", "moved", "split", "merged", "added" or "removed".
    std::string change;
    // Slide numbers as the console shows them (from 1); none for an added slide or a removed one's new place.
    std::vector<std::size_t> old_numbers;
    std::optional<std::size_t> new_number;
    std::string old_text;
    std::string new_text;
};

std::string_view to_string(SlideFate fate);

// Every slide of the revised script in its order, each removed slide where it stood between them; the old text of
// a merged slide is its two slides' texts on two lines.
std::vector<RevisionRow> revision_rows(const std::vector<std::string>& old_texts,
    const std::vector<std::string>& new_texts, const SlideAlignment& alignment);

// "Kept 2840, changed 95, moved 12, split 4, merged 2, added 30, removed 41": the report's first line.
std::string revision_summary(const SlideAlignment& alignment);

// The rows as a spreadsheet: a header ("change,old_slide,new_slide,old_text,new_text"), then one record per row;
// the old slides of a merge are joined by "+".
std::string revision_csv(const std::vector<RevisionRow>& rows);

} // namespace vormelle::revision
