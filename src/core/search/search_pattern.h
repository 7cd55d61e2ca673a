#pragma once

#include "core/text/unicode_regex.h"

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;
struct pcre2_real_match_context_8;
struct pcre2_real_match_data_8;

namespace vormelle::search {

// A search the operator typed cannot run: an invalid regular expression, a replacement that names a group the
// pattern lacks, or a pattern that backtracks too much ("pattern too complex"). The message is the operator's.
class PatternError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SearchOptions {
    bool case_sensitive = false;
    bool whole_word = false;
    bool regex_mode = false;
};

// The operator's token compiled by the search rules: literal unless in regular-expression mode, between word
// boundaries with whole word, caseless (Unicode-aware) unless case-sensitive. Matching runs under match and depth
// limits, so a pattern that would backtrack for seconds fails with PatternError instead of freezing the console.
// One pattern serves one thread at a time: its matches share one match block, since a fresh block per match (with
// the matcher's working memory) costs more than the match itself on a short slide.
class SearchPattern {
public:
    // Throws PatternError.
    SearchPattern(std::string_view token, const SearchOptions& options);
    ~SearchPattern();
    SearchPattern(const SearchPattern&) = delete;
    SearchPattern& operator=(const SearchPattern&) = delete;

    // The first match at or after byte offset `start`. Throws PatternError when the limits stop the match.
    std::optional<RegexMatch> search(std::string_view subject, std::size_t start = 0) const;
    // Every match, left to right, without overlap; an empty match advances by one character.
    std::vector<RegexMatch> find_all(std::string_view subject) const;
    // Calls `found(span)` with the whole span of every match find_all gives, without building its groups (a search
    // of the whole show lists thousands).
    template <typename Found> void for_each_match(std::string_view subject, Found&& found) const;
    std::size_t group_count() const { return m_groups; }

private:
    // Runs the matcher from `start`; true when it matched (the spans are then in the match block).
    bool match_from(std::string_view subject, std::size_t start) const;
    RegexMatch::Span last_span() const;
    // The match the match block holds, with its groups.
    RegexMatch last_match() const;
    static std::size_t after_match(std::string_view subject, const RegexMatch::Span& whole);

    pcre2_real_code_8* m_code = nullptr;
    pcre2_real_match_context_8* m_context = nullptr;
    pcre2_real_match_data_8* m_match_data = nullptr;
    std::size_t m_groups = 0;
};

template <typename Found> void SearchPattern::for_each_match(std::string_view subject, Found&& found) const
{
    for (std::size_t position = 0; position <= subject.size() && match_from(subject, position);) {
        const RegexMatch::Span whole = last_span();
        position = after_match(subject, whole);
        found(whole);
    }
}

// The pattern text a token gives under the options (what SearchPattern compiles).
std::string pattern_text(std::string_view token, const SearchOptions& options);

// Expands a replacement template for one match: "\1" to "\99" and "\g<n>" stand for groups (an absent group
// gives ""), "\n", "\t", "\r", "\f", "\v", "\a" and "\\" for their characters; another escaped letter is an error
// and any other escaped character stays as written. Throws PatternError for a group the pattern lacks.
std::string expand_template(
    std::string_view replacement, const RegexMatch& match, std::string_view subject, std::size_t group_count);

} // namespace vormelle::search
