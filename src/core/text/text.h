#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text helpers over UTF-8 strings. Every length, index and slice here counts Unicode code points, never bytes.
// Invalid UTF-8 is read as U+FFFD per bad byte, so no input can make these functions fail.
namespace vormelle::text {

// What an ill-formed byte or an impossible character reference reads as.
inline constexpr char32_t replacement_character = 0xFFFD;

std::u32string decode(std::string_view utf8);
std::string encode(std::u32string_view code_points);
std::string encode(char32_t code_point);

// True when `utf8` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view utf8);
// `utf8` with every ill-formed byte replaced by U+FFFD.
std::string sanitize_utf8(std::string_view utf8);

// The code point at `index`, advancing past it; an ill-formed byte gives U+FFFD and advances by one, as decode()
// reads it. `index` must lie inside the text.
char32_t next_code_point(std::string_view utf8, std::size_t& index);

std::size_t length(std::string_view utf8);
// Code points [start, end) clamped to the text; end defaults to the end.
std::string slice(std::string_view utf8, std::size_t start, std::size_t end = std::string_view::npos);

// Unicode white space as a scripting language's strip() sees it: space separators and the characters whose
// bidirectional class is paragraph, segment or white-space separator (tab, line feed, U+2028, U+3000, ...).
bool is_space(char32_t code_point);
// Letters of any script (general category L*).
bool is_letter(char32_t code_point);
// Letters and numbers of any script, or the underscore: a regular expression's \w.
bool is_word_char(char32_t code_point);
// Decimal digits of any script (general category Nd).
bool is_digit(char32_t code_point);
bool is_upper(char32_t code_point);
bool is_lower(char32_t code_point);

std::string trim(std::string_view utf8);
// trim() as a view into `utf8`, for the hot paths that run on every line or slide and mostly find nothing to cut.
std::string_view trim_view(std::string_view utf8);
std::string trim_left(std::string_view utf8);
std::string trim_right(std::string_view utf8);
bool is_blank(std::string_view utf8);

// Pieces between runs of white space; no empty pieces.
std::vector<std::string> split_whitespace(std::string_view utf8);
// The lines between line feeds, empty ones kept: a text with n line feeds has n + 1 lines.
std::vector<std::string> split_lines(std::string_view text);
// Pieces joined by `separator`.
std::string join(const std::vector<std::string>& pieces, std::string_view separator);

char32_t to_lower(char32_t code_point);
char32_t to_upper(char32_t code_point);
std::string to_lower(std::string_view utf8);
// Upper-cases with simple mappings, except that "ß" becomes "SS" as in full case mapping.
std::string to_upper(std::string_view utf8);
// First code point upper-cased, the rest lower-cased.
std::string capitalize(std::string_view utf8);

// Canonical composition (NFC).
std::string nfc(std::string_view utf8);

bool starts_with(std::string_view text, std::string_view prefix);
bool ends_with(std::string_view text, std::string_view suffix);
// Line ends CR LF and lone CR turned into LF.
std::string normalize_newlines(std::string_view text);

} // namespace vormelle::text
