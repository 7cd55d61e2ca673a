#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vormelle::document_import {

// The value of a named character reference as written after "&" (with its ";" if it has one), if it is in the
// HTML5 table.
std::optional<std::string_view> html_entity_value(std::string_view name);

// Resolves every character reference in HTML text content once, by the HTML5 rules for text: named references
// take the longest name in the table (legacy names such as "&eacute" also without ";", the rest kept as text),
// numeric references may lack ";", and code points that cannot stand in text (0, surrogates, past U+10FFFF)
// become U+FFFD while 0x80-0x9F are read as Windows-1252. An "&" that starts no reference stays as it is.
std::string resolve_character_references(std::string_view text);

} // namespace vormelle::document_import
