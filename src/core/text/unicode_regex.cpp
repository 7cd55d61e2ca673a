/*
 * Wraps a PCRE2 pattern compiled in UTF mode with Unicode properties, and builds search, split and
 * replace-all on a single search call. The constructor compiles the pattern, throws logic_error
 * when it is invalid, and attempts JIT compilation; the destructor frees the code. search returns
 * the byte offsets of the whole match and of each group. split and replace_all loop over search
 * and step one code point past empty matches so that they always advance.
 */
#include "core/text/unicode_regex.h"

#include <pcre2.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace vormelle {

namespace {

    // This gives sixteen offset pairs: the whole match plus up to fifteen groups fit the shared
    // match block, and patterns with more groups get a block of their own.
    constexpr uint32_t kSharedPairs = 16;

    struct MatchDataDeleter {
        void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
    };

    // Length in bytes of the code point that starts at `offset`, at least 1 so that scanning always advances.
    std::size_t code_point_size(std::string_view subject, std::size_t offset)
    {
        const auto lead = static_cast<unsigned char>(subject[offset]);
        // The size is taken from the lead byte and then shortened to the continuation bytes
        // actually present. A truncated or stray sequence therefore advances by its real length
        // and never past the end.
        std::size_t size = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::size_t valid = 1;
        while (valid < size && offset + valid < subject.size()
            && (static_cast<unsigned char>(subject[offset + valid]) & 0xC0) == 0x80)
            ++valid;
        return valid;
    }

} // namespace

std::string_view RegexMatch::group(std::string_view subject, std::size_t number) const
{
    // An out-of-range group and an unset group both give an empty view, so this call cannot tell
    // an empty group from a missing one.
    if (number >= groups.size() || !groups[number])
        return {};
    return subject.substr(groups[number]->begin, groups[number]->end - groups[number]->begin);
}

UnicodeRegex::UnicodeRegex(std::string_view pattern, RegexCase letter_case)
{
    // PCRE2_MATCH_INVALID_UTF lets subjects containing ill-formed UTF-8 be searched rather than
    // rejected.
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (letter_case == RegexCase::insensitive)
        options |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    m_code = pcre2_compile(
        reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error, &error_offset, nullptr);
    if (m_code == nullptr) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::logic_error("Invalid regular expression at offset " + std::to_string(error_offset) + ": "
            + reinterpret_cast<const char*>(message));
    }
    // Machine code makes the many small line tests of the split engine several times faster; when the platform
    // has no JIT, matching falls back to the interpreter with the same results.
    pcre2_jit_compile(m_code, PCRE2_JIT_COMPLETE);
}

UnicodeRegex::~UnicodeRegex() { pcre2_code_free(m_code); }

std::optional<RegexMatch> UnicodeRegex::search(std::string_view subject, std::size_t start) const
{
    // A start equal to the size is allowed, so an empty match at the very end can still be found.
    if (start > subject.size())
        return std::nullopt;
    // One match block per thread, large enough for every pattern of the program, saves an allocation per match.
    thread_local const std::unique_ptr<pcre2_match_data, MatchDataDeleter> shared(
        pcre2_match_data_create(kSharedPairs, nullptr));
    uint32_t captures = 0;
    pcre2_pattern_info(m_code, PCRE2_INFO_CAPTURECOUNT, &captures);
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> own;
    // captures + 1 counts the whole match as pair zero.
    if (captures + 1 > kSharedPairs)
        own.reset(pcre2_match_data_create_from_pattern(m_code, nullptr));
    pcre2_match_data* data = own ? own.get() : shared.get();
    if (data == nullptr)
        throw std::bad_alloc();
    // An empty view may carry a null pointer, which PCRE2 refuses even with a zero length.
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.empty() ? "" : subject.data());
    // Any negative result, whether no match or an error, reads as no match.
    const int result = pcre2_match(m_code, bytes, subject.size(), start, 0, data, nullptr);
    if (result < 0)
        return std::nullopt;
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data);
    // Only the pattern's own groups are copied, even when the shared block holds more pairs.
    const uint32_t pairs = std::min(captures + 1, pcre2_get_ovector_count(data));
    RegexMatch match;
    match.whole = { offsets[0], offsets[1] };
    match.groups.resize(pairs);
    for (uint32_t index = 0; index < pairs; ++index) {
        if (offsets[2 * index] != PCRE2_UNSET)
            match.groups[index] = RegexMatch::Span { offsets[2 * index], offsets[2 * index + 1] };
    }
    return match;
}

std::vector<std::string> UnicodeRegex::split(std::string_view subject) const
{
    std::vector<std::string> pieces;
    std::size_t piece_start = 0;
    std::size_t search_from = 0;
    while (search_from <= subject.size()) {
        const auto match = search(subject, search_from);
        if (!match)
            break;
        if (match->whole.end == match->whole.begin) {
            // An empty match cuts only between characters, and never twice at the same place.
            if (match->whole.begin >= subject.size())
                break;
            // A cut is made only when the piece would be non-empty, so an empty match at the start
            // or right after the previous cut adds nothing: splitting "ab" on an empty pattern
            // gives "a" and "b".
            if (match->whole.begin > piece_start) {
                pieces.emplace_back(subject.substr(piece_start, match->whole.begin - piece_start));
                piece_start = match->whole.begin;
            }
            search_from = match->whole.begin + code_point_size(subject, match->whole.begin);
            continue;
        }
        // A non-empty match ends the current piece even when that piece is empty, so matches at
        // the start or side by side give empty pieces.
        pieces.emplace_back(subject.substr(piece_start, match->whole.begin - piece_start));
        piece_start = match->whole.end;
        search_from = match->whole.end;
    }
    // The text after the last match is always added, so the result has at least one piece.
    pieces.emplace_back(subject.substr(piece_start));
    return pieces;
}

std::string UnicodeRegex::replace_all(std::string_view subject, std::string_view replacement) const
{
    std::string result;
    result.reserve(subject.size());
    std::size_t copied = 0;
    std::size_t search_from = 0;
    while (search_from <= subject.size()) {
        const auto match = search(subject, search_from);
        if (!match)
            break;
        result.append(subject.substr(copied, match->whole.begin - copied));
        result.append(replacement);
        copied = match->whole.end;
        // After an empty match the next code point is copied and skipped, so the replacement goes
        // between every pair of characters: replacing empty matches in "ab" with "-" gives
        // "-a-b-".
        if (match->whole.end == match->whole.begin) {
            if (match->whole.end >= subject.size())
                break;
            const std::size_t step = code_point_size(subject, match->whole.end);
            result.append(subject.substr(match->whole.end, step));
            copied = match->whole.end + step;
        }
        search_from = copied;
    }
    if (copied < subject.size())
        result.append(subject.substr(copied));
    return result;
}

} // namespace vormelle
