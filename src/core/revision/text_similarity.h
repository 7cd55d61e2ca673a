#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vormelle::revision {

// What two slide texts are compared by: lower case, every run of blanks and line breaks one space, no blanks at the
// ends. Two slides with the same key say the same thing, as the editor already holds (a change of case or of
// spacing keeps a slide's translations).
std::string slide_key(std::string_view text);

// The words of a text in lower case, without punctuation.
std::vector<std::string> slide_words(std::string_view text);

// How much of two texts is the same words in the same order, from 0 (nothing) to 1 (the same words): twice the
// words they share in order over the words of both. Texts with no words at all (a "..." slide) are 1 when their
// keys agree, else 0.
double text_similarity(std::string_view old_text, std::string_view new_text);
double word_similarity(const std::vector<std::string>& old_words, const std::vector<std::string>& new_words);

// From this similarity up, a new slide is the old one reworded: it keeps the old translations, to be reviewed.
// Below it, the new slide is new. One word changed in a line of two words is still 0.5, so a short line with one
// word replaced counts as changed; a line with most of its words replaced does not.
inline constexpr double changed_slide_similarity = 0.5;

} // namespace vormelle::revision
