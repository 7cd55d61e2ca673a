#pragma once

#include "core/slides/slide_record.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vormelle {
class ShowController;
}

namespace vormelle::ui {

struct LanguageDiagnostic;

// How many slides of each kind a show holds, by the slide classification: "comments" counts every comment slide,
// stage directions and sound cues included.
struct SlideCensus {
    std::size_t slides = 0;
    std::size_t black = 0;
    std::size_t comments = 0;
    std::size_t stage_directions = 0;
    std::size_t sound_cues = 0;
    std::size_t pins = 0;
    std::size_t with_font_offset = 0;
    // Translations 1 and 2 kept from before a revision of the script, waiting for review.
    std::size_t to_review_1 = 0;
    std::size_t to_review_2 = 0;

    // Slides minus black and comment slides.
    std::size_t normal_projected() const;
};

SlideCensus slide_census(const SlideRecords& slides);

// The project diagnostics window's rows, label and value, in its fixed order.
using DiagnosticRows = std::vector<std::pair<std::string, std::string>>;
DiagnosticRows project_diagnostic_rows(ShowController& controller, const LanguageDiagnostic& language);

} // namespace vormelle::ui
