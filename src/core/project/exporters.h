#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Exports of the show for people who do not run the program (a CSV sheet, an emergency text, an HTML page) and
// the reader of corrected CSV sheets. Every file is written through a temporary file renamed over the target.
namespace vormelle {

// One slide of an export, in slide order.
struct ExportRow {
    int slide_number = 0;
    std::string stable_id;
    std::string type;
    std::string original;
    std::string translation_1;
    std::string translation_1_status;
    std::string translation_2;
    std::string translation_2_status;
    std::string comment;
    bool pinned = false;
    int font_size_offset = 0;
    int effective_font_size = 0;
};

// The CSV columns, in their order.
const std::vector<std::string>& export_columns();

// A row as column name to cell text ("pinned" is "yes" or "no").
std::map<std::string, std::string> export_row_cells(const ExportRow& row);

std::string format_export_csv(const std::vector<ExportRow>& rows);
std::string format_emergency_txt(const std::vector<ExportRow>& rows);
std::string format_simple_html(const std::vector<ExportRow>& rows);

// Each writes the file (creating its folder) and returns the path; failures throw ProjectError.
std::filesystem::path export_csv(const std::filesystem::path& path, const std::vector<ExportRow>& rows);
std::filesystem::path export_emergency_txt(const std::filesystem::path& path, const std::vector<ExportRow>& rows);
std::filesystem::path export_simple_html(const std::filesystem::path& path, const std::vector<ExportRow>& rows);

using CsvRow = std::map<std::string, std::string>;

// The records after the first, each as a map from the first record's column names to its cells; a record shorter
// than the header lacks the last keys, cells beyond the header are dropped, blank lines are skipped. A UTF-8
// byte-order mark is skipped. Throws ProjectError when the file cannot be read or is not UTF-8.
std::vector<CsvRow> read_csv_rows(const std::filesystem::path& path);
std::vector<CsvRow> parse_csv_rows(std::string_view text);

} // namespace vormelle
