/*
 * Builds search patterns from the operator's token, tidies spacing around punctuation, and
 * replaces text either in one character span or at every match. replace_all_text compiles a
 * SearchPattern, walks its find_all matches left to right, copies the untouched text between them
 * and appends each expanded template. Both replacement paths may end in clean_spacing.
 * clean_spacing decodes to code points and runs a chain of passes, each building a new string from
 * the last, with a private-use character holding each ellipsis so that its full stops are not
 * taken for marks.
 */
#include "core/search/search_replace.h"

#include "core/text/text.h"

#include <algorithm>

namespace vormelle::search {

namespace {

    // The six marks that passes 3 and 4 of clean_spacing close up and space after.
    bool is_mark(char32_t c) { return c == U',' || c == U'.' || c == U'!' || c == U'?' || c == U';' || c == U':'; }

    // Wider than the blanks that pass 1 folds: newlines and the other controls also count as white
    // space before and after a mark.
    bool is_space(char32_t c)
    {
        return c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == U'\v';
    }

    // An ellipsis stands in the text as this private-use character while the marks are tidied, so that none of
    // its full stops counts as a mark.
    constexpr char32_t kEllipsis = 0xF8FF;

} // namespace

std::unique_ptr<SearchPattern> compile_pattern(
    std::string_view token, bool case_sensitive, bool whole_word, bool regex_mode)
{
    return std::make_unique<SearchPattern>(token, SearchOptions { case_sensitive, whole_word, regex_mode });
}

std::string clean_spacing(std::string_view text)
{
    // 1. Runs of spaces and tabs become one space.
    std::u32string folded;
    for (const char32_t c : text::decode(text)) {
        const bool blank = c == U' ' || c == U'\t';
        // A blank is dropped only when the text so far already ends in a space, so "a \t  b" folds
        // to "a b" while a newline between blanks keeps a space on each side.
        if (blank && !folded.empty() && folded.back() == U' ')
            continue;
        folded += blank ? U' ' : c;
    }
    // 2. Each "..." (left to right) is one ordinary character meanwhile.
    std::u32string marked;
    for (std::size_t i = 0; i < folded.size(); ++i) {
        // Matched left to right, three dots at a time: "...." becomes the ellipsis followed by one
        // ordinary full stop, which then counts as a mark.
        if (i + 2 < folded.size() && folded[i] == U'.' && folded[i + 1] == U'.' && folded[i + 2] == U'.') {
            marked += kEllipsis;
            i += 2;
        } else {
            marked += folded[i];
        }
    }
    // 3. No white space before a mark.
    std::u32string tight;
    for (const char32_t c : marked) {
        if (is_mark(c)) {
            // White space of any kind, newlines included, is stripped back before each mark, so
            // "word ,x" becomes "word,x".
            while (!tight.empty() && is_space(tight.back()))
                tight.pop_back();
        }
        tight += c;
    }
    // 4. One space after a mark followed by something else than white space.
    std::u32string spaced;
    for (std::size_t i = 0; i < tight.size(); ++i) {
        spaced += tight[i];
        // The character after the mark is copied at once with the inserted space, so "a,b" becomes
        // "a, b"; a mark already followed by white space or ending the text is left alone.
        if (is_mark(tight[i]) && i + 1 < tight.size() && !is_space(tight[i + 1])) {
            spaced += U' ';
            spaced += tight[++i];
        }
    }
    // The private-use character is turned back into "..." only after the mark passes, so no space
    // is added or removed around an ellipsis.
    std::u32string restored;
    for (const char32_t c : spaced) {
        if (c == kEllipsis)
            restored += U"...";
        else
            restored += c;
    }
    // 5. Trimmed.
    return text::trim(text::encode(restored));
}

std::string replace_span_text(
    std::string_view text, long long start, long long end, std::string_view replacement, bool clean_spaces)
{
    const auto length = static_cast<long long>(text::length(text));
    const long long from = std::clamp(start, 0LL, length);
    const long long to = std::clamp(end, from, length);
    // Offsets are characters, so text::slice cuts by code point. With a five-character text, start
    // -3 and end 10 clamp to 0 and 5 and the whole text is replaced; start 4 and end 2 give to =
    // 4, an insertion at 4.
    std::string result = text::slice(text, 0, static_cast<std::size_t>(from)) + std::string(replacement)
        + text::slice(text, static_cast<std::size_t>(to));
    return clean_spaces ? clean_spacing(result) : result;
}

std::string replace_all_text(std::string_view text, std::string_view token, std::string_view replacement,
    bool case_sensitive, bool whole_word, bool regex_mode, bool clean_spaces)
{
    const auto pattern = compile_pattern(token, case_sensitive, whole_word, regex_mode);
    std::string result;
    std::size_t copied = 0;
    for (const RegexMatch& match : pattern->find_all(text)) {
        // Match spans are byte offsets into `text`, ascending and without overlap, so each begin
        // is at or past `copied`.
        result.append(text.substr(copied, match.whole.begin - copied));
        result += expand_template(replacement, match, text, pattern->group_count());
        copied = match.whole.end;
    }
    result.append(text.substr(copied));
    // Cleaning runs over the whole result, not only the replaced parts.
    return clean_spaces ? clean_spacing(result) : result;
}

} // namespace vormelle::search
