/*
 * Builds three export texts from the same ExportRow list (a CSV sheet, a plain emergency text and
 * an HTML page) and reads CSV sheets back into maps keyed by their header. The format_ functions
 * only build strings; each export_ function pairs one with write_export, which makes the folder,
 * writes through write_file_atomically and turns any failure into a ProjectError naming the path.
 */
#include "core/project/exporters.h"

#include "core/app/atomic_file.h"
#include "core/project/project_error.h"
#include "core/text/csv.h"
#include "core/text/escaping.h"
#include "core/text/text.h"

#include <fstream>
#include <sstream>

namespace vormelle {

namespace fs = std::filesystem;

namespace {

    fs::path write_export(const fs::path& path, const std::string& content)
    {
        try {
            if (path.has_parent_path())
                fs::create_directories(path.parent_path());
            write_file_atomically(path, content);
        } catch (const std::exception& error) {
            // Folder creation and the write both report failure as std::exception types; each is
            // rethrown as ProjectError carrying the path and the cause.
            throw ProjectError("Could not write " + path.string() + ": " + error.what());
        }
        return path;
    }

} // namespace

const std::vector<std::string>& export_columns()
{
    // A function-local static built on first use; its order sets both the CSV header and the order
    // of each row's cells.
    static const std::vector<std::string> columns { "slide_number", "stable_id", "type", "original", "translation_1",
        "translation_1_status", "translation_2", "translation_2_status", "comment", "pinned", "font_size_offset",
        "effective_font_size" };
    return columns;
}

std::map<std::string, std::string> export_row_cells(const ExportRow& row)
{
    return {
        { "slide_number", std::to_string(row.slide_number) },
        { "stable_id", row.stable_id },
        { "type", row.type },
        { "original", row.original },
        { "translation_1", row.translation_1 },
        { "translation_1_status", row.translation_1_status },
        { "translation_2", row.translation_2 },
        { "translation_2_status", row.translation_2_status },
        { "comment", row.comment },
        { "pinned", row.pinned ? "yes" : "no" },
        { "font_size_offset", std::to_string(row.font_size_offset) },
        { "effective_font_size", std::to_string(row.effective_font_size) },
    };
}

std::string format_export_csv(const std::vector<ExportRow>& rows)
{
    std::string out = csv::format_record(export_columns());
    for (const auto& row : rows) {
        auto cells = export_row_cells(row);
        csv::Record record;
        record.reserve(export_columns().size());
        for (const auto& column : export_columns())
            record.push_back(std::move(cells[column]));
        out += csv::format_record(record);
    }
    return out;
}

std::string format_emergency_txt(const std::vector<ExportRow>& rows)
{
    std::string out;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const ExportRow& row = rows[index];
        // The separator goes only between chunks, and the text always ends with one newline, so no
        // rows give just "\n".
        if (index > 0)
            out += "\n\n---\n\n";
        // A black slide projects nothing, so its chunk is its first line alone (its "#BLACK" marker is no line
        // for the stage manager to read).
        const std::string body = row.type == "black" ? std::string()
            : row.translation_1.empty()              ? row.original
                                                     : row.translation_1;
        // trim_right drops the trailing line break: slide 3 of type "song" with translation
        // "Hello\n" becomes "#3 [song]\nHello", and a black slide keeps only its header line.
        out += text::trim_right("#" + std::to_string(row.slide_number) + " [" + row.type + "]\n" + body);
    }
    out += "\n";
    return out;
}

std::string format_simple_html(const std::vector<ExportRow>& rows)
{
    std::vector<std::string> lines {
        "<!doctype html>",
        "<html><head><meta charset=\"utf-8\"><title>Vormelle export</title>",
        "<style>body{font-family:system-ui,sans-serif;background:#0b1118;color:#e9eef2;padding:24px}"
        ".slide{border-bottom:1px solid #263241;padding:14px 0}.meta{color:#91a1ad;font-size:12px}"
        "pre{white-space:pre-wrap;font-size:18px}</style></head><body>",
        "<h1>Vormelle export</h1>",
    };
    for (const auto& row : rows) {
        lines.emplace_back("<section class=\"slide\">");
        lines.push_back("<div class=\"meta\">Slide " + std::to_string(row.slide_number) + " | "
            + text::html_escape(row.type) + " | " + text::html_escape(row.stable_id) + "</div>");
        lines.push_back("<pre>" + text::html_escape(row.original) + "</pre>");
        if (!row.translation_1.empty())
            lines.push_back("<pre>" + text::html_escape(row.translation_1) + "</pre>");
        if (!row.translation_2.empty())
            lines.push_back("<pre>" + text::html_escape(row.translation_2) + "</pre>");
        lines.emplace_back("</section>");
    }
    lines.emplace_back("</body></html>");
    return text::join(lines, "\n");
}

fs::path export_csv(const fs::path& path, const std::vector<ExportRow>& rows)
{
    return write_export(path, format_export_csv(rows));
}

fs::path export_emergency_txt(const fs::path& path, const std::vector<ExportRow>& rows)
{
    return write_export(path, format_emergency_txt(rows));
}

fs::path export_simple_html(const fs::path& path, const std::vector<ExportRow>& rows)
{
    return write_export(path, format_simple_html(rows));
}

std::vector<CsvRow> parse_csv_rows(std::string_view text)
{
    // A UTF-8 byte-order mark would otherwise become part of the first header name.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::vector<CsvRow> rows;
    const std::vector<csv::Record> records = csv::parse(text);
    std::size_t first = 0;
    // Empty records before the header are skipped, so a sheet opening with blank lines still finds
    // its header; a text with no non-empty record gives no rows.
    while (first < records.size() && records[first].empty())
        ++first;
    if (first >= records.size())
        return rows;
    const csv::Record& header = records[first];
    for (std::size_t index = first + 1; index < records.size(); ++index) {
        const csv::Record& record = records[index];
        if (record.empty())
            continue;
        CsvRow row;
        for (std::size_t column = 0; column < header.size() && column < record.size(); ++column)
            row[header[column]] = record[column];
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<CsvRow> read_csv_rows(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        throw ProjectError("Cannot read CSV file: " + path.string());
    std::ostringstream buffer;
    buffer << stream.rdbuf();
    const std::string bytes = std::move(buffer).str();
    // The whole file is checked before parsing, so invalid bytes fail with a message naming the
    // file instead of reaching the parser.
    if (!text::is_valid_utf8(bytes))
        throw ProjectError("CSV file is not valid UTF-8: " + path.string());
    return parse_csv_rows(bytes);
}

} // namespace vormelle
