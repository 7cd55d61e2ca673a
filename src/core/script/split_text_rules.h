#pragma once

#include "core/script/split_settings.h"

#include <cstddef>
#include <string>
#include <string_view>

// The text tests the split stages decide with. Lengths are in code points; "white space" includes line breaks.
namespace vormelle::split_rules {

// Runs of word characters, a run continuing over one apostrophe followed by more word characters ("l'homme").
std::size_t word_count(std::string_view text);
// The trimmed text ends with ".", "!", "?" or "…".
bool ends_sentence(std::string_view text);
// The trimmed text begins with "and", "but", "or", "because", "so", "then", "while" or "when" as a word.
bool has_weak_connector_start(std::string_view text);
// "MARIE:" with nothing but white space after the colon.
bool is_speaker_label_alone(std::string_view text);
// Length of "MARIE:" (colon included) in a speaker-prefixed text, 0 otherwise.
std::size_t speaker_prefix_length(std::string_view text);
bool is_short_rhythm_sentence(std::string_view text);
// Whether the theatre profile closes the slide in progress (`left`) before `right` to keep a short sentence
// apart.
bool should_split_for_sentence_rhythm(std::string_view left, std::string_view right, const SplitSettings& settings);
// Left without trailing blanks, one space, right without leading blanks, the whole trimmed.
std::string join(std::string_view left, std::string_view right);

} // namespace vormelle::split_rules
