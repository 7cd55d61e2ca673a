/*
 * Implements the code-point-level text helpers on top of utf8proc. next_code_point is the single
 * decoding step that nearly every other function loops over. Because of this, ill-formed bytes
 * read as U+FFFD in the same way in length, slice, trimming, splitting and case mapping. ASCII is
 * handled inline on the hot paths before the library's decoding and character tables are
 * consulted. encode turns code points back into UTF-8 and writes U+FFFD for any value the library
 * will not encode.
 */
#include "core/text/text.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace vormelle::text {

namespace {

    utf8proc_category_t category(char32_t code_point)
    {
        return utf8proc_category(static_cast<utf8proc_int32_t>(code_point));
    }

    // Maps one code point at a time and re-encodes each one, so conversions that change the byte
    // length still work; ill-formed bytes come out as U+FFFD.
    template <typename Predicate> std::string transform(std::string_view utf8, Predicate convert)
    {
        std::string result;
        result.reserve(utf8.size());
        for (std::size_t index = 0; index < utf8.size();)
            result += encode(convert(next_code_point(utf8, index)));
        return result;
    }

    // This is the ASCII part of is_space, kept at byte level so that trim_view can skip ASCII
    // without decoding.
    bool is_ascii_space(unsigned char byte)
    {
        return byte == ' ' || (byte >= 0x09 && byte <= 0x0D) || (byte >= 0x1C && byte <= 0x1F);
    }

    bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

} // namespace

char32_t next_code_point(std::string_view utf8, std::size_t& index)
{
    const auto lead = static_cast<unsigned char>(utf8[index]);
    // ASCII needs no library call and is the common case.
    if (lead < 0x80) {
        ++index;
        return lead;
    }
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data()) + index;
    utf8proc_int32_t code_point = 0;
    const utf8proc_ssize_t used
        = utf8proc_iterate(bytes, static_cast<utf8proc_ssize_t>(utf8.size() - index), &code_point);
    // A failed decode consumes exactly one byte, so a run of n bad bytes gives n replacement
    // characters and every caller's loop keeps advancing.
    if (used <= 0) {
        ++index;
        return replacement_character;
    }
    index += static_cast<std::size_t>(used);
    return static_cast<char32_t>(code_point);
}

std::u32string decode(std::string_view utf8)
{
    std::u32string result;
    // One slot per byte is reserved, because a text can never hold more code points than bytes.
    result.reserve(utf8.size());
    for (std::size_t index = 0; index < utf8.size();)
        result.push_back(next_code_point(utf8, index));
    return result;
}

std::string encode(char32_t code_point)
{
    utf8proc_uint8_t buffer[4];
    const utf8proc_ssize_t size = utf8proc_encode_char(static_cast<utf8proc_int32_t>(code_point), buffer);
    // When the library writes no bytes for a value, the UTF-8 encoding of U+FFFD is returned
    // instead.
    if (size <= 0)
        return "\xEF\xBF\xBD";
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
}

std::string encode(std::u32string_view code_points)
{
    std::string result;
    result.reserve(code_points.size());
    for (const char32_t code_point : code_points)
        result += encode(code_point);
    return result;
}

bool is_valid_utf8(std::string_view utf8)
{
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
    for (std::size_t index = 0; index < utf8.size();) {
        // ASCII is most of any text and always valid: only the other sequences need the library's decoding.
        if (bytes[index] < 0x80) {
            ++index;
            continue;
        }
        utf8proc_int32_t code_point = 0;
        const utf8proc_ssize_t used
            = utf8proc_iterate(bytes + index, static_cast<utf8proc_ssize_t>(utf8.size() - index), &code_point);
        if (used <= 0)
            return false;
        index += static_cast<std::size_t>(used);
    }
    return true;
}

std::string sanitize_utf8(std::string_view utf8)
{
    if (is_valid_utf8(utf8))
        return std::string(utf8);
    // Only ill-formed input is decoded and re-encoded; valid input is copied as it is.
    return encode(decode(utf8));
}

std::size_t length(std::string_view utf8)
{
    std::size_t count = 0;
    // The count rises once per code point read, not per byte, so "é" (two bytes) has length 1.
    for (std::size_t index = 0; index < utf8.size(); ++count)
        next_code_point(utf8, index);
    return count;
}

std::string slice(std::string_view utf8, std::size_t start, std::size_t end)
{
    std::size_t index = 0;
    std::size_t position = 0;
    // Both loops stop at the end of the text, so a start or end past the length is clamped, and
    // start >= end gives an empty string.
    while (position < start && index < utf8.size()) {
        next_code_point(utf8, index);
        ++position;
    }
    const std::size_t begin = index;
    while (position < end && index < utf8.size()) {
        next_code_point(utf8, index);
        ++position;
    }
    // The result is a byte substring of the input, so the bytes come out exactly as they were, bad
    // ones included.
    return std::string(utf8.substr(begin, index - begin));
}

bool is_space(char32_t code_point)
{
    if (code_point == U' ' || (code_point >= 0x09 && code_point <= 0x0D) || (code_point >= 0x1C && code_point <= 0x1F))
        return true;
    // Any ASCII character outside the ranges above is never space, which saves the table lookup.
    if (code_point < 0x80)
        return false;
    if (category(code_point) == UTF8PROC_CATEGORY_ZS)
        return true;
    // A character outside the space-separator category still counts as space when its
    // bidirectional class is white space, paragraph separator or segment separator.
    const int bidi = utf8proc_get_property(static_cast<utf8proc_int32_t>(code_point))->bidi_class;
    return bidi == UTF8PROC_BIDI_CLASS_WS || bidi == UTF8PROC_BIDI_CLASS_B || bidi == UTF8PROC_BIDI_CLASS_S;
}

bool is_letter(char32_t code_point)
{
    switch (category(code_point)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
        return true;
    default:
        return false;
    }
}

bool is_digit(char32_t code_point) { return category(code_point) == UTF8PROC_CATEGORY_ND; }

bool is_word_char(char32_t code_point)
{
    // Letters are tested through is_letter, and decimal, letter and other numbers (Nd, Nl, No)
    // complete the \w set.
    if (code_point == U'_' || is_letter(code_point))
        return true;
    const auto kind = category(code_point);
    return kind == UTF8PROC_CATEGORY_ND || kind == UTF8PROC_CATEGORY_NL || kind == UTF8PROC_CATEGORY_NO;
}

bool is_upper(char32_t code_point) { return utf8proc_isupper(static_cast<utf8proc_int32_t>(code_point)); }

bool is_lower(char32_t code_point) { return utf8proc_islower(static_cast<utf8proc_int32_t>(code_point)); }

std::string_view trim_view(std::string_view utf8)
{
    std::size_t begin = 0;
    while (begin < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[begin]);
        if (byte < 0x80) {
            if (!is_ascii_space(byte))
                break;
            ++begin;
            continue;
        }
        // A non-ASCII lead byte is decoded on a copy of the position, so begin moves only when the
        // code point is space.
        std::size_t next = begin;
        if (!is_space(next_code_point(utf8, next)))
            break;
        begin = next;
    }
    std::size_t end = utf8.size();
    while (end > begin) {
        const auto byte = static_cast<unsigned char>(utf8[end - 1]);
        if (byte < 0x80) {
            if (!is_ascii_space(byte))
                break;
            --end;
            continue;
        }
        // Step back to the lead byte of the last sequence; a stray continuation byte reads as U+FFFD, never space.
        std::size_t start = end - 1;
        // The scan goes at most three bytes back, the longest run of continuation bytes in a valid
        // sequence, and never past begin.
        while (start > begin && end - start < 4 && is_continuation_byte(utf8[start]))
            --start;
        std::size_t next = start;
        const char32_t code_point = next_code_point(utf8, next);
        // When next != end, the bytes from start do not form one sequence that ends exactly at
        // end, as with a truncated sequence, so trimming stops rather than cut inside it.
        if (next != end || !is_space(code_point))
            break;
        end = start;
    }
    return utf8.substr(begin, end - begin);
}

std::string trim_left(std::string_view utf8)
{
    std::size_t index = 0;
    while (index < utf8.size()) {
        std::size_t next = index;
        if (!is_space(next_code_point(utf8, next)))
            break;
        index = next;
    }
    return std::string(utf8.substr(index));
}

std::string trim_right(std::string_view utf8)
{
    std::size_t end = 0;
    // A single forward pass records the byte offset just after the last non-space code point; an
    // all-space text leaves end at 0 and gives an empty string.
    for (std::size_t index = 0; index < utf8.size();) {
        if (!is_space(next_code_point(utf8, index)))
            end = index;
    }
    return std::string(utf8.substr(0, end));
}

std::string trim(std::string_view utf8) { return std::string(trim_view(utf8)); }

bool is_blank(std::string_view utf8)
{
    // An empty text gives true; any code point that is not space, including the U+FFFD read from a
    // bad byte, gives false.
    for (std::size_t index = 0; index < utf8.size();) {
        if (!is_space(next_code_point(utf8, index)))
            return false;
    }
    return true;
}

std::vector<std::string> split_lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // There is always at least one line: an empty text gives one empty line, and a trailing line
    // feed gives an empty last line.
    while (true) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            return lines;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::vector<std::string> split_whitespace(std::string_view utf8)
{
    std::vector<std::string> pieces;
    // npos means the scan is between pieces; a piece starts at the first non-space code point and
    // ends at the next space.
    std::size_t piece_start = std::string_view::npos;
    for (std::size_t index = 0; index < utf8.size();) {
        const std::size_t here = index;
        const bool space = is_space(next_code_point(utf8, index));
        if (space && piece_start != std::string_view::npos) {
            pieces.emplace_back(utf8.substr(piece_start, here - piece_start));
            piece_start = std::string_view::npos;
        } else if (!space && piece_start == std::string_view::npos) {
            piece_start = here;
        }
    }
    if (piece_start != std::string_view::npos)
        pieces.emplace_back(utf8.substr(piece_start));
    return pieces;
}

std::string join(const std::vector<std::string>& pieces, std::string_view separator)
{
    std::string result;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        if (index > 0)
            result += separator;
        result += pieces[index];
    }
    return result;
}

char32_t to_lower(char32_t code_point)
{
    return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(code_point)));
}

char32_t to_upper(char32_t code_point)
{
    return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(code_point)));
}

std::string to_lower(std::string_view utf8)
{
    return transform(utf8, [](char32_t code_point) { return to_lower(code_point); });
}

std::string to_upper(std::string_view utf8)
{
    // The sharp s has no single-letter capital in everyday text: full case mapping writes "SS".
    std::string result;
    result.reserve(utf8.size());
    for (std::size_t index = 0; index < utf8.size();) {
        const char32_t code_point = next_code_point(utf8, index);
        // Every other code point uses the simple one-to-one mapping, so no expansion other than
        // the sharp s is applied.
        result += code_point == U'ß' ? std::string("SS") : encode(to_upper(code_point));
    }
    return result;
}

std::string capitalize(std::string_view utf8)
{
    std::size_t index = 0;
    if (utf8.empty())
        return {};
    const char32_t first = next_code_point(utf8, index);
    // The rest is lower-cased as well, so "hELLO" becomes "Hello".
    return encode(to_upper(first)) + to_lower(utf8.substr(index));
}

std::string nfc(std::string_view utf8)
{
    // The text is sanitized first so that the library sees only well-formed input; this sanitized
    // text is also what a failure returns.
    std::string clean = sanitize_utf8(utf8);
    utf8proc_uint8_t* output = nullptr;
    const utf8proc_ssize_t size = utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(clean.data()),
        static_cast<utf8proc_ssize_t>(clean.size()), &output,
        static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    // The library's output buffer belongs to the caller and is freed here on every path.
    std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> composed(output, &std::free);
    // On any library error the sanitized but uncomposed text is returned.
    if (size < 0 || !composed)
        return clean;
    return std::string(reinterpret_cast<const char*>(composed.get()), static_cast<std::size_t>(size));
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

bool ends_with(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

std::string normalize_newlines(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    // Copied a line at a time: a project of several megabytes is normalised on every open.
    std::size_t start = 0;
    while (true) {
        const std::size_t carriage_return = text.find('\r', start);
        if (carriage_return == std::string_view::npos) {
            result.append(text.substr(start));
            return result;
        }
        // A lone CR and a CR LF both become one LF, while a lone LF is copied as part of the line
        // text.
        result.append(text.substr(start, carriage_return - start));
        result += '\n';
        start = carriage_return + 1;
        // Skipping the LF right after a CR keeps a CR LF from producing two line breaks.
        if (start < text.size() && text[start] == '\n')
            ++start;
    }
}

} // namespace vormelle::text
