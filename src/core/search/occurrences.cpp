/*
 * Turns a search query into tokens and collects every match of those tokens in the slides'
 * original and translation 1 texts. Each token is compiled once into a SearchPattern.
 * find_occurrences first records raw byte spans as Found entries, then reserves the result once
 * their total is known and converts each span to character offsets.
 */
#include "core/search/occurrences.h"

#include "core/text/text.h"

#include <memory>

namespace vormelle::search {

namespace {

    // Character offset of byte offset `byte` in `text`.
    int character_offset(std::string_view text, std::size_t byte)
    {
        // Counts the code points before the byte: in "été x" the "x" is at byte 6 but at character
        // 4.
        return static_cast<int>(text::length(text.substr(0, byte)));
    }

    struct TokenPattern {
        std::string token;
        std::unique_ptr<SearchPattern> pattern;
    };

    // A match found in the first pass: the occurrences are built once their number is known, so the list of
    // thousands is allocated once instead of grown (each growth moving every occurrence into fresh memory).
    struct Found {
        // These pointers are read only in the second loop of find_occurrences, so the field text
        // and the token they point to must stay in place until then.
        const std::string* text = nullptr;
        const std::string* token = nullptr;
        const char* where = nullptr;
        int slide = 0;
        RegexMatch::Span span;
    };

    void find_matches(std::vector<Found>& found, const std::vector<TokenPattern>& patterns, const char* where,
        int slide, const std::string& text)
    {
        // The outer loop is over tokens, so a field's matches come grouped by token rather than in
        // text order, and a token given twice is matched and reported twice.
        for (const TokenPattern& token : patterns) {
            token.pattern->for_each_match(text, [&](const RegexMatch::Span& span) {
                found.push_back({ &text, &token.token, where, slide, span });
            });
        }
    }

} // namespace

std::vector<std::string> parse_query_tokens(std::string_view query)
{
    std::vector<std::string> tokens;
    const std::string trimmed = text::trim(query);
    std::size_t i = 0;
    while (i < trimmed.size()) {
        const auto byte = static_cast<unsigned char>(trimmed[i]);
        if (std::isspace(byte)) {
            ++i;
            continue;
        }
        std::string token;
        // A quote opens a phrase only when a closing quote follows with something between them:
        // `"a b"c` gives a b and c, while `""` or an unclosed `"hi` becomes a plain run that keeps
        // its quotes.
        const std::size_t close = trimmed[i] == '"' ? trimmed.find('"', i + 1) : std::string::npos;
        if (close != std::string::npos && close > i + 1) {
            token = trimmed.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const std::size_t stop = i;
            while (i < trimmed.size() && !std::isspace(static_cast<unsigned char>(trimmed[i])))
                ++i;
            token = trimmed.substr(stop, i - stop);
        }
        // Quoted phrases are trimmed too, so `" x "` gives x and a quoted run of blanks is
        // dropped.
        if (std::string clean = text::trim(token); !clean.empty())
            tokens.push_back(std::move(clean));
    }
    return tokens;
}

std::vector<Occurrence> find_occurrences(
    const SlideRecords& slides, const std::vector<std::string>& tokens, const SearchOptions& options, SearchScope scope)
{
    std::vector<TokenPattern> patterns;
    for (const std::string& token : tokens) {
        if (token.empty())
            continue;
        // Only PatternError is caught here; an allocation failure from the constructor still
        // propagates.
        try {
            patterns.push_back({ token, std::make_unique<SearchPattern>(token, options) });
        } catch (const PatternError&) {
            // An invalid token is left out; the others still search.
        }
    }
    std::vector<Occurrence> occurrences;
    if (patterns.empty())
        return occurrences;
    std::vector<Found> found;
    slides.for_each([&](std::size_t index, const SlideRecord& slide) {
        const int at = static_cast<int>(index);
        if (scope != SearchScope::translation)
            find_matches(found, patterns, "orig", at, slide.text);
        if (scope != SearchScope::original)
            find_matches(found, patterns, "tr", at, slide.translation_1);
    });
    occurrences.reserve(found.size());
    for (const Found& match : found) {
        occurrences.push_back({ *match.token, match.where, match.slide, character_offset(*match.text, match.span.begin),
            character_offset(*match.text, match.span.end), *match.text });
    }
    return occurrences;
}

} // namespace vormelle::search
