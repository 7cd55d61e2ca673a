/*
 * Writes markup characters as character references and reads single hexadecimal digits.
 */
#include "core/text/escaping.h"

namespace vormelle::text {

std::string html_escape(std::string_view text, Quotes quotes)
{
    std::string escaped;
    // The reserve covers only the unescaped size; each reference written grows the string past it.
    escaped.reserve(text.size());
    for (const char character : text) {
        switch (character) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            // With Quotes::kept both quote characters are copied as they are, while '&', '<' and
            // '>' are escaped in both modes.
            escaped += quotes == Quotes::escaped ? "&quot;" : "\"";
            break;
        case '\'':
            escaped += quotes == Quotes::escaped ? "&#x27;" : "'";
            break;
        default:
            escaped.push_back(character);
        }
    }
    return escaped;
}

int hex_digit_value(char character)
{
    if (character >= '0' && character <= '9')
        return character - '0';
    if (character >= 'a' && character <= 'f')
        return character - 'a' + 10;
    if (character >= 'A' && character <= 'F')
        return character - 'A' + 10;
    // Every byte outside these ranges gives -1, including every non-ASCII byte.
    return -1;
}

} // namespace vormelle::text
