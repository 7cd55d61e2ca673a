#include "core/text/csv.h"

namespace vormelle::csv {

std::string quote_field(std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(field);
    std::string quoted;
    quoted.reserve(field.size() + 2);
    quoted.push_back('"');
    for (const char character : field) {
        if (character == '"')
            quoted.push_back('"');
        quoted.push_back(character);
    }
    quoted.push_back('"');
    return quoted;
}

std::string format_record(const Record& fields)
{
    // A lone empty field is written quoted, or its record would read back as a blank line.
    if (fields.size() == 1 && fields.front().empty())
        return "\"\"\r\n";
    std::string line;
    for (std::size_t index = 0; index < fields.size(); ++index) {
        if (index > 0)
            line.push_back(',');
        line += quote_field(fields[index]);
    }
    line += "\r\n";
    return line;
}

std::vector<Record> parse(std::string_view text)
{
    std::vector<Record> records;
    Record record;
    std::string field;
    bool in_quotes = false;
    // Whether the record under construction has begun (a field, a comma or a quote was seen).
    bool record_started = false;

    const auto end_field = [&] {
        record.push_back(std::move(field));
        field.clear();
    };
    const auto end_record = [&] {
        // A blank line is a record without fields, which readers skip.
        if (record_started || !record.empty() || !field.empty())
            end_field();
        records.push_back(std::move(record));
        record.clear();
        record_started = false;
    };

    for (std::size_t position = 0; position < text.size(); ++position) {
        const char character = text[position];
        if (in_quotes) {
            if (character != '"') {
                field.push_back(character);
            } else if (position + 1 < text.size() && text[position + 1] == '"') {
                field.push_back('"');
                ++position;
            } else {
                in_quotes = false;
            }
            continue;
        }
        switch (character) {
        case '"':
            // A quote opens a quoted section only at the start of a field; elsewhere it is an ordinary character.
            if (field.empty())
                in_quotes = true;
            else
                field.push_back(character);
            record_started = true;
            break;
        case ',':
            end_field();
            record_started = true;
            break;
        case '\r':
            if (position + 1 < text.size() && text[position + 1] == '\n')
                ++position;
            end_record();
            break;
        case '\n':
            end_record();
            break;
        default:
            field.push_back(character);
            record_started = true;
            break;
        }
    }
    if (record_started || in_quotes || !field.empty())
        end_record();
    return records;
}

} // namespace vormelle::csv
