#pragma once

#include "core/search/search_pattern.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// The text layer of search and replace: patterns from the operator's token, spacing tidied around punctuation,
// one span or every match of one text replaced. Offsets are characters (code points).
namespace vormelle::search {

// Throws PatternError on an invalid regular expression.
std::unique_ptr<SearchPattern> compile_pattern(
    std::string_view token, bool case_sensitive = false, bool whole_word = false, bool regex_mode = false);

// Runs of spaces and tabs become one space; white space before , . ! ? ; : goes; one space follows such a mark
// when something other than white space comes next; "..." counts as an ordinary character; the result is trimmed.
std::string clean_spacing(std::string_view text);

// The text before `start`, the replacement and the text from `end` on; `start` bounded to the text and `end` to
// `start` and the text. Cleaned when asked.
std::string replace_span_text(
    std::string_view text, long long start, long long end, std::string_view replacement, bool clean_spaces = true);

// Every match, left to right and without overlap, replaced by the template (see expand_template). Cleaned when
// asked. Throws PatternError.
std::string replace_all_text(std::string_view text, std::string_view token, std::string_view replacement,
    bool case_sensitive = false, bool whole_word = false, bool regex_mode = false, bool clean_spaces = true);

} // namespace vormelle::search
