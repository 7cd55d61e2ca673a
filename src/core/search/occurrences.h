#pragma once

#include "core/search/search_pattern.h"
#include "core/slides/slide_record.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vormelle::search {

// One place a query token matched: in the slide's original ("orig") or its translation 1 ("tr"), at character
// offsets of the field text as it was when searched. A pinned-slide row has the word "PIN" and the span 0-0.
struct Occurrence {
    std::string word;
    std::string where;
    int slide_idx = 0;
    int start = 0;
    int end = 0;
    std::string slide_text;

    bool operator==(const Occurrence&) const = default;
};

enum class SearchScope { original, translation, both };

// What became of an edit made at a place a search found.
enum class FoundEdit {
    applied,
    // Live Lock refused it; nothing changed.
    refused,
    // The slide no longer holds the text the search saw (slides were added, deleted or edited since): nothing
    // changed, and the caller searches again.
    stale,
    // The token no longer compiles with the options given; nothing changed.
    invalid_pattern,
};

// What a replace over many results did: the matches replaced, in how many slides, and how many slide fields were
// left alone because they changed since the search.
struct BatchReplaceSummary {
    bool refused = false;
    std::size_t occurrences = 0;
    std::size_t slides = 0;
    std::size_t stale_fields = 0;
};

// Phrases in double quotes and runs of other characters than white space, each trimmed, empty ones dropped:
// `hello "big bad" world` gives hello, big bad and world.
std::vector<std::string> parse_query_tokens(std::string_view query);

// Every match of every token, slide by slide: the original's matches token by token, then translation 1's. Empty
// tokens and tokens whose pattern is invalid are left out. Throws PatternError only when the match limits stop a
// search.
std::vector<Occurrence> find_occurrences(const SlideRecords& slides, const std::vector<std::string>& tokens,
    const SearchOptions& options, SearchScope scope);

} // namespace vormelle::search
