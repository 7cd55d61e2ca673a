/*
 * Wraps PCRE2 to compile a search token and match it against slide text, and expands replacement
 * templates from those matches. pattern_text turns the token into pattern source, and the
 * constructor compiles it with Unicode flags, JIT and a match context that caps the work per
 * match. match_from fills the object's single match-data buffer, and last_span and last_match read
 * that buffer, so each result must be read before the next match on the same object.
 * Resource-limit hits and other PCRE2 errors both surface as PatternError.
 */
#include "core/search/search_pattern.h"

#include "core/text/text.h"

#include <pcre2.h>

#include <cctype>
#include <new>

namespace vormelle::search {

namespace {

    // Enough for any reasonable search over a slide, far below what makes the console stall.
    constexpr uint32_t kMatchLimit = 1'000'000;
    constexpr uint32_t kDepthLimit = 10'000;

    std::string pcre2_message(int code)
    {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(code, message, sizeof message);
        return reinterpret_cast<const char*>(message);
    }

    std::size_t code_point_size(std::string_view subject, std::size_t offset)
    {
        std::size_t next = offset;
        text::next_code_point(subject, next);
        // At least 1, so a caller always moves forward even when no code point is read at
        // `offset`.
        return std::max<std::size_t>(1, next - offset);
    }

} // namespace

std::string pattern_text(std::string_view token, const SearchOptions& options)
{
    std::string pattern;
    if (options.regex_mode) {
        pattern = std::string(token);
    } else {
        // Every ASCII punctuation character escaped; letters, digits and everything beyond ASCII match as they are.
        for (const char c : token) {
            const auto byte = static_cast<unsigned char>(c);
            // Example: "a.b?" becomes "a\.b\?", and with whole_word it is then wrapped as
            // "\ba\.b\?\b".
            if (byte < 0x80 && !std::isalnum(byte) && !std::isspace(byte))
                pattern += '\\';
            pattern += c;
        }
    }
    return options.whole_word ? "\\b" + pattern + "\\b" : pattern;
}

SearchPattern::SearchPattern(std::string_view token, const SearchOptions& options)
{
    const std::string pattern = pattern_text(token, options);
    // UTF reads pattern and subject as UTF-8, UCP makes \w, \b and caseless matching follow
    // Unicode properties, and MATCH_INVALID_UTF lets text with invalid UTF-8 be searched instead
    // of failing.
    uint32_t flags = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (!options.case_sensitive)
        flags |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE offset = 0;
    m_code
        = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), flags, &error, &offset, nullptr);
    if (m_code == nullptr)
        throw PatternError("Invalid pattern at position " + std::to_string(offset) + ": " + pcre2_message(error));
    // A search runs the pattern over every slide of the show. JIT keeps the match limit; where the platform has no
    // JIT, matching falls back to the interpreter with the same results.
    pcre2_jit_compile(m_code, PCRE2_JIT_COMPLETE);
    uint32_t captures = 0;
    pcre2_pattern_info(m_code, PCRE2_INFO_CAPTURECOUNT, &captures);
    m_groups = captures;
    m_context = pcre2_match_context_create(nullptr);
    m_match_data = pcre2_match_data_create_from_pattern(m_code, nullptr);
    // Frees in reverse order of creation before throwing, because the destructor does not run for
    // a constructor that throws; PCRE2's free functions accept null.
    if (m_context == nullptr || m_match_data == nullptr) {
        pcre2_match_data_free(m_match_data);
        pcre2_match_context_free(m_context);
        pcre2_code_free(m_code);
        throw std::bad_alloc();
    }
    pcre2_set_match_limit(m_context, kMatchLimit);
    pcre2_set_depth_limit(m_context, kDepthLimit);
}

SearchPattern::~SearchPattern()
{
    pcre2_match_data_free(m_match_data);
    pcre2_match_context_free(m_context);
    pcre2_code_free(m_code);
}

bool SearchPattern::match_from(std::string_view subject, std::size_t start) const
{
    // An empty view may carry a null data pointer, so a literal empty string is passed instead.
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.empty() ? "" : subject.data());
    const int result = pcre2_match(m_code, bytes, subject.size(), start, 0, m_match_data, m_context);
    if (result == PCRE2_ERROR_NOMATCH)
        return false;
    if (result == PCRE2_ERROR_MATCHLIMIT || result == PCRE2_ERROR_DEPTHLIMIT || result == PCRE2_ERROR_HEAPLIMIT
        || result == PCRE2_ERROR_JIT_STACKLIMIT)
        throw PatternError("Pattern too complex: the search was stopped");
    if (result < 0)
        throw PatternError("Search failed: " + pcre2_message(result));
    return true;
}

RegexMatch::Span SearchPattern::last_span() const
{
    const PCRE2_SIZE* pairs = pcre2_get_ovector_pointer(m_match_data);
    // Byte offsets of the whole match in the subject.
    return { pairs[0], pairs[1] };
}

RegexMatch SearchPattern::last_match() const
{
    const PCRE2_SIZE* pairs = pcre2_get_ovector_pointer(m_match_data);
    RegexMatch match;
    match.whole = last_span();
    // Group 0 is the whole match, as in RegexMatch::group.
    match.groups.reserve(m_groups + 1);
    match.groups.emplace_back(match.whole);
    for (std::size_t group = 1; group <= m_groups; ++group) {
        // A group that took no part in the match is unset and becomes nullopt: for `(a)|b`
        // matching "b", group 1 is nullopt.
        if (pairs[2 * group] == PCRE2_UNSET)
            match.groups.emplace_back(std::nullopt);
        else
            match.groups.emplace_back(RegexMatch::Span { pairs[2 * group], pairs[2 * group + 1] });
    }
    return match;
}

std::size_t SearchPattern::after_match(std::string_view subject, const RegexMatch::Span& whole)
{
    // After a non-empty match the next search starts at its end; an empty match at 0 in "éa" moves
    // past the whole "é" to byte 2, and an empty match at the end returns size + 1, which search
    // rejects.
    if (whole.end > whole.begin)
        return whole.end;
    return whole.end + (whole.end < subject.size() ? code_point_size(subject, whole.end) : 1);
}

std::optional<RegexMatch> SearchPattern::search(std::string_view subject, std::size_t start) const
{
    // start may equal the size, so an empty match at the very end can still be found.
    if (start > subject.size() || !match_from(subject, start))
        return std::nullopt;
    return last_match();
}

std::vector<RegexMatch> SearchPattern::find_all(std::string_view subject) const
{
    std::vector<RegexMatch> matches;
    // The callback ignores its span and copies last_match(), so it relies on the match data still
    // holding the match being reported.
    for_each_match(subject, [&](const RegexMatch::Span&) { matches.push_back(last_match()); });
    return matches;
}

std::string expand_template(
    std::string_view replacement, const RegexMatch& match, std::string_view subject, std::size_t group_count)
{
    const auto group_text = [&](std::size_t number) -> std::string_view {
        if (number > group_count)
            throw PatternError("Invalid group reference " + std::to_string(number) + " in the replacement");
        return match.group(subject, number);
    };
    std::string result;
    for (std::size_t i = 0; i < replacement.size(); ++i) {
        const char c = replacement[i];
        if (c != '\\' || i + 1 == replacement.size()) {
            result += c;
            continue;
        }
        const char next = replacement[++i];
        if (std::isdigit(static_cast<unsigned char>(next))) {
            std::size_t number = static_cast<std::size_t>(next - '0');
            // At most two digits are read: "\123" is group 12 followed by a literal 3, and "\0" is
            // the whole match.
            if (i + 1 < replacement.size() && std::isdigit(static_cast<unsigned char>(replacement[i + 1])))
                number = number * 10 + static_cast<std::size_t>(replacement[++i] - '0');
            result += group_text(number);
        } else if (next == 'g' && i + 1 < replacement.size() && replacement[i + 1] == '<') {
            const std::size_t close = replacement.find('>', i + 2);
            const std::string_view name
                = replacement.substr(i + 2, close == std::string_view::npos ? 0 : close - i - 2);
            // \g<N> takes one to four digits only: "\g<10>" is group 10, while "\g<name>", "\g<>"
            // or an unclosed "\g<1" throws.
            if (close == std::string_view::npos || name.empty()
                || name.find_first_not_of("0123456789") != std::string_view::npos || name.size() > 4)
                throw PatternError("Invalid group reference in the replacement");
            result += group_text(static_cast<std::size_t>(std::stoi(std::string(name))));
            i = close;
        } else {
            switch (next) {
            case 'n':
                result += '\n';
                break;
            case 't':
                result += '\t';
                break;
            case 'r':
                result += '\r';
                break;
            case 'f':
                result += '\f';
                break;
            case 'v':
                result += '\v';
                break;
            case 'a':
                result += '\a';
                break;
            case '\\':
                result += '\\';
                break;
            default:
                // An unknown letter escape is an error, while any other character keeps its
                // backslash: "\$" stays "\$".
                if (std::isalpha(static_cast<unsigned char>(next)))
                    throw PatternError(std::string("Bad escape \\") + next + " in the replacement");
                result += '\\';
                result += next;
            }
        }
    }
    return result;
}

} // namespace vormelle::search
