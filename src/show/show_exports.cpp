// Exports of the show (CSV, emergency text, HTML) and the import of a corrected CSV sheet.
#include "show/show_controller.h"

#include "core/app/log_modules.h"
#include "core/project/exporters.h"
#include "core/project/project_state.h"
#include "core/text/text.h"

#include <algorithm>
#include <unordered_map>

namespace vormelle {

namespace fs = std::filesystem;

namespace {

    // Produces compact one-line JSON of a row for warnings. Non-ASCII is kept as is, and invalid
    // UTF-8 is replaced instead of throwing.
    std::string describe_row(const CsvRow& row)
    {
        nlohmann::json object(row);
        return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

    // Returns nullptr for a missing column, so callers can tell an absent column apart from an
    // empty cell. The pointer is valid only while row lives.
    const std::string* cell(const CsvRow& row, const char* column)
    {
        const auto found = row.find(column);
        return found == row.end() ? nullptr : &found->second;
    }

    // The stored status of a corrected translation: the sheet's status when given (exactly one of the five values,
    // else "empty"), otherwise "edited" for a non-blank text and "empty" for a blank one.
    TranslationStatus corrected_status(const std::string& translation, const std::string* status)
    {
        if (status && !status->empty())
            return translation_status_from_string(*status).value_or(TranslationStatus::empty);
        return text::is_blank(translation) ? TranslationStatus::empty : TranslationStatus::edited;
    }

} // namespace

// Builds one row per slide in show order, with a 1-based slide_number. The three exporters below
// share this builder.
std::vector<ExportRow> ShowController::project_export_rows()
{
    const SlideRecords slides = m_show.records();
    std::vector<ExportRow> rows;
    rows.reserve(slides.size());
    slides.for_each([this, &rows](std::size_t index, const SlideRecord& slide) {
        ExportRow row;
        row.slide_number = static_cast<int>(index + 1);
        row.stable_id = slide.id;
        row.type = std::string(to_string(classify_slide_text(slide.text)));
        row.original = slide.text;
        row.translation_1 = slide.translation_1;
        row.translation_1_status = std::string(to_string(slide.status_1));
        row.translation_2 = slide.translation_2;
        row.translation_2_status = std::string(to_string(slide.status_2));
        row.comment = slide.comment;
        row.pinned = slide.pinned;
        row.font_size_offset = slide.font_offset;
        // The per-slide offset is applied to the look's effective font size.
        row.effective_font_size = effective_font_size(m_settings.look.font.effective_size, slide.font_offset);
        rows.push_back(std::move(row));
    });
    return rows;
}

fs::path ShowController::export_project_csv(const fs::path& path)
{
    show_log()->info("Exporting CSV: {}", path.string());
    return export_csv(path, project_export_rows());
}

fs::path ShowController::export_project_emergency_txt(const fs::path& path)
{
    show_log()->info("Exporting emergency show file: {}", path.string());
    return export_emergency_txt(path, project_export_rows());
}

fs::path ShowController::export_project_html(const fs::path& path)
{
    show_log()->info("Exporting HTML: {}", path.string());
    return export_simple_html(path, project_export_rows());
}

// Rows are matched by stable_id when that cell is non-blank, and by slide_number otherwise. The
// return value counts matched rows, including rows that changed nothing.
std::size_t ShowController::import_corrections_csv(const fs::path& path)
{
    if (!require("Import correction CSV", LiveAction::modify_slide))
        return 0;
    // Read before anything changes: an unreadable sheet leaves the show and its history as they were.
    const std::vector<CsvRow> rows = read_csv_rows(path);
    // Slides with an empty id are not indexed. If two slides share an id, the index visited last
    // wins.
    std::unordered_map<std::string, std::size_t> index_of_id;
    m_show.records().for_each([&index_of_id](std::size_t index, const SlideRecord& slide) {
        if (!slide.id.empty())
            index_of_id[slide.id] = index;
    });
    // One undo snapshot covers the whole import and is taken even when no row matches.
    save_state();
    // Column presence is decided per sheet. If any row has translation_1, every matched row
    // overwrites that translation, and a row lacking the cell gets an empty one.
    const bool has_translation_1 = !rows.empty()
        && std::any_of(rows.begin(), rows.end(), [](const CsvRow& row) { return row.count("translation_1") > 0; });
    const bool has_translation_2
        = std::any_of(rows.begin(), rows.end(), [](const CsvRow& row) { return row.count("translation_2") > 0; });
    const bool has_comment
        = std::any_of(rows.begin(), rows.end(), [](const CsvRow& row) { return row.count("comment") > 0; });

    std::size_t applied = 0;
    {
        const Guard guard = lock_slides();
        SlideRecords slides = m_show.records();
        const std::size_t count = slides.size();
        for (const CsvRow& row : rows) {
            std::optional<std::size_t> slide;
            const std::string* id_cell = cell(row, "stable_id");
            const std::string id = id_cell ? text::trim(*id_cell) : std::string();
            if (!id.empty()) {
                const auto found = index_of_id.find(id);
                // A non-blank id that is not found skips the row without falling back to
                // slide_number.
                if (found == index_of_id.end()) {
                    show_log()->warn("Correction row skipped; unknown stable_id {}: {}", id, describe_row(row));
                    continue;
                }
                slide = found->second;
            } else if (const std::string* number = cell(row, "slide_number")) {
                // Accepts only numbers from 1 to count. With five slides, "3" maps to index 2,
                // while "0" or "6" leave slide unset and the row is skipped.
                const auto value = project_values::strict_integer(nlohmann::json(text::trim(*number)));
                if (value && *value >= 1 && static_cast<unsigned long long>(*value) <= count)
                    slide = static_cast<std::size_t>(*value - 1);
            }
            if (!slide) {
                show_log()->warn("Correction row skipped; no matching slide: {}", describe_row(row));
                continue;
            }
            // Corrections are made on a copy of the records, which is swapped in once with the
            // current index kept.
            SlideRecord corrected = slides[*slide];
            if (has_translation_1) {
                const std::string* text = cell(row, "translation_1");
                corrected.translation_1 = text ? *text : std::string();
                corrected.status_1 = corrected_status(corrected.translation_1, cell(row, "translation_1_status"));
            }
            if (has_translation_2) {
                const std::string* text = cell(row, "translation_2");
                corrected.translation_2 = text ? *text : std::string();
                corrected.status_2 = corrected_status(corrected.translation_2, cell(row, "translation_2_status"));
            }
            // Unlike the translations, a row without a comment cell keeps the existing comment.
            if (has_comment) {
                if (const std::string* comment = cell(row, "comment"))
                    corrected.comment = *comment;
            }
            slides.set(*slide, std::move(corrected));
            ++applied;
        }
        m_show.replace(std::move(slides), static_cast<long long>(m_show.current_index()));
    }
    // The project is marked unsaved, but no slide is sent and the version is not bumped.
    mark_unsaved();
    show_log()->info("Imported {} correction row(s) from {}", applied, path.string());
    return applied;
}

} // namespace vormelle
