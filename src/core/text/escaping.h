#pragma once

#include <string>
#include <string_view>

namespace vormelle::text {

// Whether html_escape() also escapes quotes: needed inside attribute values, not in element text.
enum class Quotes { escaped, kept };

// `text` with the characters that could open or close markup written as character references.
std::string html_escape(std::string_view text, Quotes quotes = Quotes::escaped);

// The value of an ASCII hexadecimal digit, or -1 for any other character.
int hex_digit_value(char character);

} // namespace vormelle::text
