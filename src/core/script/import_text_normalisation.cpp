// The first pass over an imported script's text: line breaks, Unicode form, typography and spacing, before any
// line is read for its part in the play.
#include "core/script/script_import.h"

#include "core/text/text.h"

namespace vormelle {

namespace {

    // ---- Normalisation ------------------------------------------------------------------------------------

    void replace_every(std::string& text, std::string_view found, std::string_view replacement)
    {
        std::string result;
        result.reserve(text.size());
        std::size_t copied = 0;
        for (std::size_t at = text.find(found); at != std::string::npos; at = text.find(found, copied)) {
            result.append(text, copied, at - copied);
            result.append(replacement);
            copied = at + found.size();
        }
        result.append(text, copied);
        text = std::move(result);
    }

    // UTF-8 quotes and dashes that were decoded as Windows-1252, then the typographic characters themselves.
    // The sequences go first because some of them end in one of the single characters.
    void replace_typography(std::string& text)
    {
        static const std::array<std::pair<std::string_view, std::string_view>, 8> sequences { {
            { "\u00e2\u20ac\u0153", "\"" },
            { "\u00e2\u20ac\u009d", "\"" },
            { "\u00c2\u00ab", "\"" },
            { "\u00c2\u00bb", "\"" },
            { "\u00e2\u20ac\u02dc", "'" },
            { "\u00e2\u20ac\u2122", "'" },
            { "\u00e2\u20ac\u201c", "-" },
            { "\u00e2\u20ac\u201d", "-" },
        } };
        static const std::array<std::pair<std::string_view, std::string_view>, 9> singles { {
            { "\u201c", "\"" },
            { "\u201d", "\"" },
            { "\u00ab", "\"" },
            { "\u00bb", "\"" },
            { "\u2018", "'" },
            { "\u2019", "'" },
            { "\u2013", "-" },
            { "\u2014", "-" },
            { "\u00a0", " " },
        } };
        for (const auto& [found, replacement] : sequences)
            replace_every(text, found, replacement);
        for (const auto& [found, replacement] : singles)
            replace_every(text, found, replacement);
    }

    // Stands for one ellipsis while the spacing rules run: not a code point, so no input can contain it, and
    // neither white space nor punctuation.
    constexpr char32_t kEllipsis = 0x110000;

    bool is_spacing_mark(char32_t code_point)
    {
        return code_point == U'?' || code_point == U'!' || code_point == U':' || code_point == U';'
            || code_point == U',' || code_point == U'.';
    }

    bool is_space(char32_t code_point) { return code_point != kEllipsis && text::is_space(code_point); }

    std::u32string set_ellipses_aside(std::u32string_view text)
    {
        std::u32string result;
        result.reserve(text.size());
        for (std::size_t index = 0; index < text.size(); ++index) {
            if (text[index] == U'\u2026') {
                result.push_back(kEllipsis);
            } else if (text.substr(index, 3) == U"...") {
                result.push_back(kEllipsis);
                index += 2;
            } else {
                result.push_back(text[index]);
            }
        }
        return result;
    }

    std::u32string collapse_spaces_and_tabs(std::u32string_view text)
    {
        std::u32string result;
        result.reserve(text.size());
        for (const char32_t code_point : text) {
            const bool blank = code_point == U' ' || code_point == U'\t';
            if (!blank)
                result.push_back(code_point);
            else if (result.empty() || result.back() != U' ')
                result.push_back(U' ');
        }
        return result;
    }

    std::u32string remove_space_before_marks(std::u32string_view text)
    {
        std::u32string result;
        result.reserve(text.size());
        for (const char32_t code_point : text) {
            if (is_spacing_mark(code_point)) {
                while (!result.empty() && is_space(result.back()))
                    result.pop_back();
            }
            result.push_back(code_point);
        }
        return result;
    }

    bool is_emphasis_marker(char32_t code_point) { return code_point == U'*' || code_point == U'_'; }

    // The end of the run of emphasis markers that starts at `start` (== `start` when there is none).
    std::size_t marker_run_end(std::u32string_view text, std::size_t start)
    {
        std::size_t end = start;
        while (end < text.size() && is_emphasis_marker(text[end]))
            ++end;
        return end;
    }

    std::u32string space_after_marks(std::u32string_view text)
    {
        std::u32string result;
        result.reserve(text.size() + text.size() / 8);
        for (std::size_t index = 0; index < text.size(); ++index) {
            result.push_back(text[index]);
            if (!is_spacing_mark(text[index]))
                continue;
            // Emphasis that closes right after the mark ("**MARIE:** Bonjour", "*Il sort.*") stays on it: a space
            // between them would leave the markers standing alone, where no rule can tell them from a typed star.
            // A run followed by a word character opens emphasis and gets its space before it, like any text.
            const std::size_t run_end = marker_run_end(text, index + 1);
            if (run_end > index + 1
                && (run_end == text.size() || text[run_end] == kEllipsis || !text::is_word_char(text[run_end]))) {
                result.append(text.substr(index + 1, run_end - index - 1));
                index = run_end - 1;
            }
            // A closing bracket stays on the mark it closes over: "(Aside.)", not "(Aside. )".
            const bool closes_bracket = index + 1 < text.size()
                && (text[index + 1] == U')' || text[index + 1] == U']' || text[index + 1] == U'}');
            if (index + 1 < text.size() && !is_space(text[index + 1]) && !closes_bracket) {
                // The character after the mark is taken along, so "?!" becomes "? !" and not "? ! ".
                result.push_back(U' ');
                result.push_back(text[++index]);
            }
        }
        return result;
    }

    std::string write_ellipses(std::u32string_view text)
    {
        std::string result;
        result.reserve(text.size());
        for (const char32_t code_point : text)
            result += code_point == kEllipsis ? std::string("...") : text::encode(code_point);
        return result;
    }

    std::string trim_spaces_and_line_breaks(std::string_view text)
    {
        const std::size_t first = text.find_first_not_of(" \n");
        if (first == std::string_view::npos)
            return {};
        return std::string(text.substr(first, text.find_last_not_of(" \n") - first + 1));
    }

} // namespace

std::string normalize_import_text(std::string_view raw)
{
    std::string text = text::nfc(text::normalize_newlines(raw));
    replace_typography(text);
    std::u32string spaced = set_ellipses_aside(text::decode(text));
    spaced = collapse_spaces_and_tabs(spaced);
    spaced = space_after_marks(remove_space_before_marks(spaced));
    return trim_spaces_and_line_breaks(write_ellipses(spaced));
}

} // namespace vormelle
