/*
 * Decodes HTML character references in text: resolve_character_references copies the text up to
 * each "&", tries a numeric reference when "#" follows and a named one otherwise, and keeps the
 * "&" as it stands when neither matches. Named lookups go through html_entity_value, a binary
 * search over kHtmlEntities, and the scan for a name is bounded by the table's longest name.
 * Numeric values pass through numeric_reference_character, which replaces code points that cannot
 * be text and remaps 0x80..0x9F.
 */
#include "import/html_character_references.h"

#include "core/text/text.h"
#include "import/html_entities_table.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace vormelle::document_import {

namespace {

    // Numeric references to 0x80..0x9F name the Windows-1252 character of that byte; zero where the code page has
    // none, in which case the control character itself stands.
    constexpr std::array<char32_t, 32> kC1Replacements = {
        0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D,
        0, //
        0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E,
        0x0178, //
    };

    // Computed at compile time from the table, so the name scan never reads further than any entry
    // could match.
    constexpr std::size_t kLongestEntityName = [] {
        std::size_t longest = 0;
        for (const HtmlEntity& entity : kHtmlEntities)
            longest = std::max(longest, entity.name.size());
        return longest;
    }();

    bool is_ascii_alphanumeric(char character)
    {
        return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')
            || (character >= '0' && character <= '9');
    }

    int digit_value(char character, int base)
    {
        int value = -1;
        if (character >= '0' && character <= '9')
            value = character - '0';
        else if (character >= 'a' && character <= 'f')
            value = character - 'a' + 10;
        else if (character >= 'A' && character <= 'F')
            value = character - 'A' + 10;
        // Rejects digits too large for the base: 'a' in base 10 gives 10, which is not below 10,
        // so -1.
        return value < base ? value : -1;
    }

    char32_t numeric_reference_character(unsigned long code)
    {
        // Example: "&#0;" and "&#xD800;" both give U+FFFD.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return text::replacement_character;
        if (code >= 0x80 && code <= 0x9F && kC1Replacements[code - 0x80] != 0)
            return kC1Replacements[code - 0x80];
        return static_cast<char32_t>(code);
    }

    // At `text[start]` == '&' followed by '#': appends the character and returns the length used, or 0 when no
    // digits follow.
    std::size_t numeric_reference(std::string_view text, std::size_t start, std::string& out)
    {
        std::size_t position = start + 2;
        int base = 10;
        if (position < text.size() && (text[position] == 'x' || text[position] == 'X')) {
            base = 16;
            ++position;
        }
        const std::size_t digits_start = position;
        unsigned long code = 0;
        // Example: "&#x41;" takes base 16 from the "x", reads 0x41 from "41", consumes the ";" and
        // returns 6.
        while (position < text.size() && digit_value(text[position], base) >= 0) {
            // Anything past U+10FFFF is replaced anyway; stop growing before the value can overflow.
            code = std::min(
                code * static_cast<unsigned long>(base) + static_cast<unsigned long>(digit_value(text[position], base)),
                0x110000UL);
            ++position;
        }
        // For "&#;" or "&#x;" nothing is consumed, and the caller writes the "&" alone.
        if (position == digits_start)
            return 0;
        if (position < text.size() && text[position] == ';')
            ++position;
        out += text::encode(numeric_reference_character(code));
        return position - start;
    }

    // At `text[start]` == '&': appends the value of the longest entity name there and returns the length used, or
    // 0 when no name matches.
    std::size_t named_reference(std::string_view text, std::size_t start, std::string& out)
    {
        const std::size_t name_start = start + 1;
        std::size_t name_end = name_start;
        while (name_end < text.size() && name_end - name_start < kLongestEntityName
            && is_ascii_alphanumeric(text[name_end]))
            ++name_end;
        // Table names include their ";" when written with one, so the full name with ";" is tried
        // before any shorter prefix.
        if (name_end < text.size() && text[name_end] == ';') {
            if (const auto value = html_entity_value(text.substr(name_start, name_end + 1 - name_start))) {
                out += *value;
                return name_end + 1 - start;
            }
        }
        // Falls back to the longest prefix without ";", one character shorter each time: in
        // "&ampx" the scan tries "ampx", then "amp", and a match leaves "x" as text.
        for (std::size_t end = name_end; end > name_start; --end) {
            if (const auto value = html_entity_value(text.substr(name_start, end - name_start))) {
                out += *value;
                return end - start;
            }
        }
        return 0;
    }

} // namespace

std::optional<std::string_view> html_entity_value(std::string_view name)
{
    // Binary search, so kHtmlEntities must be sorted by name in std::string_view order.
    const auto* found = std::lower_bound(std::begin(kHtmlEntities), std::end(kHtmlEntities), name,
        [](const HtmlEntity& entity, std::string_view wanted) { return entity.name < wanted; });
    if (found == std::end(kHtmlEntities) || found->name != name)
        return std::nullopt;
    return found->value;
}

std::string resolve_character_references(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t ampersand = text.find('&', position);
        if (ampersand == std::string_view::npos) {
            out.append(text.substr(position));
            break;
        }
        out.append(text.substr(position, ampersand - position));
        std::size_t used = 0;
        if (ampersand + 1 < text.size() && text[ampersand + 1] == '#')
            used = numeric_reference(text, ampersand, out);
        else
            used = named_reference(text, ampersand, out);
        // No reference here: the "&" is kept and the scan resumes right after it, so "a & b"
        // passes through unchanged.
        if (used == 0) {
            out += '&';
            used = 1;
        }
        // Output is never rescanned, so "&amp;lt;" becomes "&lt;", not "<".
        position = ampersand + used;
    }
    return out;
}

} // namespace vormelle::document_import
