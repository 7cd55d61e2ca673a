#include "core/text/ignorable.h"

#include "core/text/text.h"

namespace vormelle {

namespace {

    // True when `text` is two or more repetitions of `unit`.
    bool is_run_of(std::string_view text, std::string_view unit)
    {
        if (text.size() < 2 * unit.size() || text.size() % unit.size() != 0)
            return false;
        for (std::size_t at = 0; at < text.size(); at += unit.size()) {
            if (text.substr(at, unit.size()) != unit)
                return false;
        }
        return true;
    }

    bool is_ascii_space(char character)
    {
        return character == ' ' || (character >= '\t' && character <= '\r')
            || (character >= '\x1C' && character <= '\x1F');
    }

} // namespace

bool is_ignorable(std::string_view text)
{
    // Most texts start with an ASCII character after ASCII blanks: skip those without copying, and leave other
    // leading white space to the Unicode-aware helper.
    std::size_t start = 0;
    while (start < text.size() && is_ascii_space(text[start]))
        ++start;
    std::string stripped;
    std::string_view rest = text.substr(start);
    if (!rest.empty() && static_cast<unsigned char>(rest.front()) >= 0x80) {
        stripped = text::trim_left(rest);
        rest = stripped;
    }
    if (rest.ends_with('\n'))
        rest.remove_suffix(1);
    if (rest.empty())
        return true;
    if (rest.front() == '#')
        return rest.find('\n') == std::string_view::npos;
    return rest == "..." || rest == "\u2026" || is_run_of(rest, "/") || is_run_of(rest, "-")
        || is_run_of(rest, "\u2014");
}

} // namespace vormelle
