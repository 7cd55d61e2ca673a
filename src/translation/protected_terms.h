#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vormelle {

// A slide text with the show's protected names replaced by placeholders the translation service leaves alone,
// and what each placeholder stands for, in the order the placeholders were made.
struct ProtectedText {
    std::string text;
    std::vector<std::pair<std::string, std::string>> placeholders; // placeholder, term as spelled in the set
};

// "STTERM" + k with at least three digits + "X": "STTERM000X", "STTERM001X", ..., "STTERM1000X".
std::string protected_term_placeholder(std::size_t number);

// Replaces every whole-word occurrence (not next to a letter, digit or underscore), whatever its letter case, of
// each non-blank term by its placeholder. Terms are numbered longest first, so "Jean" inside "Jean-Pierre" is left
// to the longer name. Only the terms found are recorded. Cost: one pass over the text per term.
ProtectedText protect_terms_for_translation(std::string_view text, const std::set<std::string>& terms);

// Puts the recorded terms back, in the set's spelling, wherever the service returned a placeholder in any case.
std::string restore_protected_terms(std::string_view translated, const ProtectedText& protection);

} // namespace vormelle
