#pragma once

#include "core/script/split_settings.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The six stages of the split engine, in the order `split_subtitles` runs them. Each is a pure function; they
// are declared here so that each can be checked on its own.
namespace vormelle::split_stages {

struct Candidate {
    std::string text;
    // A protected candidate always becomes a slide of its own.
    bool is_protected = false;
    // 1-based number of the emitted line it came from.
    std::size_t source_line = 0;

    bool operator==(const Candidate&) const = default;
};

// Stage 1: paragraphs (cut at blank lines), pieces (cut before every -"), then lines with a pending speaker
// label and a pending cue combined into the line that follows them.
std::vector<std::string> source_lines(std::string_view text);
// Lines of one piece, with the pending slots.
std::vector<std::string> normalized_lines(std::string_view piece);

// Stage 2: the candidates of one source line.
std::vector<Candidate> line_candidates(std::string_view line, const SplitSettings& settings, std::size_t source_line);
std::vector<std::string> split_long_text(std::string_view text, const SplitSettings& settings);
std::vector<std::string> split_dialogue_line(std::string_view line, const SplitSettings& settings);
std::vector<std::string> build_from_pieces(const std::vector<std::string>& pieces, const SplitSettings& settings);
std::vector<std::string> chunk_words(std::string_view text, const SplitSettings& settings);

// Stage 3: candidates packed into slides.
std::vector<std::string> pack_candidates(const std::vector<Candidate>& candidates, const SplitSettings& settings);
// Stage 4 (only when `merge_orphans` is on): tiny slides joined to a neighbour.
std::vector<std::string> merge_orphans(const std::vector<std::string>& slides, const SplitSettings& settings);
// Stage 5: a slide that begins with a weak connector moves, whole or up to its first cut point, onto the
// previous slide.
std::vector<std::string> avoid_weak_connector_starts(
    const std::vector<std::string>& slides, const SplitSettings& settings);
// Stage 6: an ellipsis slide, or a slide beginning with "...", joins the slide before it.
std::vector<std::string> attach_ellipsis_slides(const std::vector<std::string>& slides);

} // namespace vormelle::split_stages
