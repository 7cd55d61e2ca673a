/*
 * Hides protected names behind numbered placeholders before translation and puts them back
 * afterwards. protect_terms_for_translation orders the non-blank terms longest first and builds
 * one case-insensitive whole-word pattern per term from literal_pattern. It records a placeholder
 * only for the terms it actually replaced, and restore_protected_terms walks those records in the
 * same order. A placeholder's number is the term's position in the sorted list, so numbers skip
 * over terms that were not found.
 */
#include "translation/protected_terms.h"

#include "core/text/text.h"
#include "core/text/unicode_regex.h"

#include <algorithm>
#include <cstdio>

namespace vormelle {

namespace {

    // The term as a literal inside a PCRE2 pattern: every character that is not a letter or digit is escaped, so
    // a name holding "\E", a dot or a bracket stays plain text.
    std::string literal_pattern(std::string_view term)
    {
        std::string pattern;
        for (const char byte : term) {
            const auto code = static_cast<unsigned char>(byte);
            // Bytes of 0x80 and above pass unescaped, so no backslash ever lands inside a UTF-8
            // sequence.
            const bool plain = code >= 0x80 || (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z')
                || (byte >= 'A' && byte <= 'Z');
            if (!plain)
                pattern += '\\';
            pattern += byte;
        }
        return pattern;
    }

} // namespace

std::string protected_term_placeholder(std::size_t number)
{
    char digits[32];
    // 7 gives "007" and 1234 gives "1234"; 32 bytes hold any size_t in decimal.
    std::snprintf(digits, sizeof digits, "%03zu", number);
    return "STTERM" + std::string(digits) + "X";
}

ProtectedText protect_terms_for_translation(std::string_view text, const std::set<std::string>& terms)
{
    std::vector<std::string> ordered;
    for (const std::string& term : terms) {
        if (!text::is_blank(term))
            ordered.push_back(term);
    }
    // stable_sort keeps the set's ascending order among terms of equal length, so the same set
    // always gives the same numbers; {"Jean", "Jean-Pierre"} numbers "Jean-Pierre" 0 and "Jean" 1.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const std::string& left, const std::string& right) { return text::length(left) > text::length(right); });

    ProtectedText protection { std::string(text), {} };
    for (std::size_t number = 0; number < ordered.size(); ++number) {
        // Unlike \b, these lookarounds still match a term that begins or ends with a non-word
        // character, such as "Dr.".
        const UnicodeRegex whole_word(
            "(?<![\\w])" + literal_pattern(ordered[number]) + "(?![\\w])", RegexCase::insensitive);
        // The number still advances for a term not found, which is why placeholders can skip
        // numbers.
        if (!whole_word.found_in(protection.text))
            continue;
        const std::string placeholder = protected_term_placeholder(number);
        protection.text = whole_word.replace_all(protection.text, placeholder);
        protection.placeholders.emplace_back(placeholder, ordered[number]);
    }
    return protection;
}

std::string restore_protected_terms(std::string_view translated, const ProtectedText& protection)
{
    std::string restored(translated);
    for (const auto& [placeholder, term] : protection.placeholders)
        restored = UnicodeRegex(placeholder, RegexCase::insensitive).replace_all(restored, term);
    return restored;
}

} // namespace vormelle
