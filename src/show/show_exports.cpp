// Exports of the show (CSV, emergency text, HTML) and the import of a corrected CSV sheet.
#include "show/show_controller.h"

#include "core/app/logging.h"
#include "core/project/exporters.h"
#include "core/project/project_state.h"
#include "core/text/text.h"

#include <unordered_map>

namespace vormelle {

namespace fs = std::filesystem;

namespace {

    constexpr auto logger = module_log<"show_control">;

    std::string describe_row(const CsvRow& row)
    {
        nlohmann::json object(row);
        return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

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

std::vector<ExportRow> ShowController::project_export_rows()
{
    ensure_lengths();
    const Guard guard = lock_slides();
    std::vector<ExportRow> rows;
    rows.reserve(m_subtitles.size());
    for (std::size_t index = 0; index < m_subtitles.size(); ++index) {
        const auto position = static_cast<long long>(index);
        ExportRow row;
        row.slide_number = static_cast<int>(index + 1);
        row.stable_id = m_slide_ids[index];
        row.type = std::string(to_string(classify_slide_text(m_subtitles[index])));
        row.original = m_subtitles[index];
        row.translation_1 = m_translations.get_translation(position);
        row.translation_1_status = std::string(to_string(m_status_1[index]));
        row.translation_2 = m_translations.get_secondary_translation(position);
        row.translation_2_status = std::string(to_string(m_status_2[index]));
        row.comment = m_comments[index];
        row.pinned = is_pinned(position);
        row.font_size_offset = m_font_offsets[index];
        row.effective_font_size = get_effective_font_size(position);
        rows.push_back(std::move(row));
    }
    return rows;
}

fs::path ShowController::export_project_csv(const fs::path& path)
{
    logger()->info("Exporting CSV: {}", path.string());
    return export_csv(path, project_export_rows());
}

fs::path ShowController::export_project_emergency_txt(const fs::path& path)
{
    logger()->info("Exporting emergency show file: {}", path.string());
    return export_emergency_txt(path, project_export_rows());
}

fs::path ShowController::export_project_html(const fs::path& path)
{
    logger()->info("Exporting HTML: {}", path.string());
    return export_simple_html(path, project_export_rows());
}

std::size_t ShowController::import_corrections_csv(const fs::path& path)
{
    if (!require("Import correction CSV", LiveAction::modify_slide))
        return 0;
    ensure_lengths();
    // Read before anything changes: an unreadable sheet leaves the show and its history as they were.
    const std::vector<CsvRow> rows = read_csv_rows(path);
    std::unordered_map<std::string, std::size_t> index_of_id;
    m_slide_ids.for_each([&index_of_id](std::size_t index, const std::string& id) {
        if (!id.empty())
            index_of_id[id] = index;
    });
    save_state();
    const bool has_translation_1 = !rows.empty()
        && std::any_of(rows.begin(), rows.end(), [](const CsvRow& row) { return row.count("translation_1") > 0; });
    const bool has_translation_2
        = std::any_of(rows.begin(), rows.end(), [](const CsvRow& row) { return row.count("translation_2") > 0; });
    const bool has_comment
        = std::any_of(rows.begin(), rows.end(), [](const CsvRow& row) { return row.count("comment") > 0; });

    std::size_t applied = 0;
    {
        const Guard guard = lock_slides();
        std::vector<std::string> translations = m_translations.get_all_translations();
        std::vector<std::string> secondary = m_translations.get_all_secondary_translations();
        const std::size_t count = m_subtitles.size();
        for (const CsvRow& row : rows) {
            std::optional<std::size_t> slide;
            const std::string* id_cell = cell(row, "stable_id");
            const std::string id = id_cell ? text::trim(*id_cell) : std::string();
            if (!id.empty()) {
                const auto found = index_of_id.find(id);
                if (found == index_of_id.end()) {
                    logger()->warn("Correction row skipped; unknown stable_id {}: {}", id, describe_row(row));
                    continue;
                }
                slide = found->second;
            } else if (const std::string* number = cell(row, "slide_number")) {
                const auto value = project_values::strict_integer(nlohmann::json(text::trim(*number)));
                if (value && *value >= 1 && static_cast<unsigned long long>(*value) <= count)
                    slide = static_cast<std::size_t>(*value - 1);
            }
            if (!slide) {
                logger()->warn("Correction row skipped; no matching slide: {}", describe_row(row));
                continue;
            }
            if (has_translation_1) {
                const std::string* text = cell(row, "translation_1");
                translations[*slide] = text ? *text : std::string();
                m_status_1.set(*slide, corrected_status(translations[*slide], cell(row, "translation_1_status")));
            }
            if (has_translation_2) {
                const std::string* text = cell(row, "translation_2");
                secondary[*slide] = text ? *text : std::string();
                m_status_2.set(*slide, corrected_status(secondary[*slide], cell(row, "translation_2_status")));
            }
            if (has_comment) {
                if (const std::string* comment = cell(row, "comment"))
                    m_comments.set(*slide, *comment);
            }
            ++applied;
        }
        m_translations.set_all_translations(translations);
        m_translations.set_all_secondary_translations(secondary);
    }
    mark_unsaved();
    logger()->info("Imported {} correction row(s) from {}", applied, path.string());
    return applied;
}

} // namespace vormelle
