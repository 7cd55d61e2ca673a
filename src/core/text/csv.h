#pragma once

#include <string>
#include <string_view>
#include <vector>

// Comma-separated values as spreadsheets read and write them (RFC 4180): fields in double quotes when they hold a
// comma, a double quote, a carriage return or a line feed, a quote inside doubled, records ended by CR LF.
namespace vormelle::csv {

using Record = std::vector<std::string>;

// The field as it is written: quoted only when it must be.
std::string quote_field(std::string_view field);
// The fields joined by commas, followed by "\r\n"; a record of one empty field is written as "\"\"".
std::string format_record(const Record& fields);

// Every record of `text`. Records end at CR LF, a lone LF or a lone CR outside quotes; a quoted field keeps its
// line breaks as they are. Lenient where spreadsheets are: a quote in the middle of an unquoted field is kept as a
// character, text after a closing quote joins the field, and an unterminated quote runs to the end of the text.
// A blank line gives a record without fields; a final line break does not start a record. Never throws.
std::vector<Record> parse(std::string_view text);

} // namespace vormelle::csv
