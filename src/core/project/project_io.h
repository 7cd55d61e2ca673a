#pragma once

#include <nlohmann/json.hpp>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The project file formats: the JSON project (".sproj", ".json"), the grouped surtitle text (".sur.txt"), the flat
// pair text for translators, and plain text (read only). Readers return the slide texts, translation 1 and a
// project cache; writers go through a temporary file renamed over the target, so a crash never tears a project.
namespace vormelle {

inline constexpr std::string_view kGroupedSlideSeparator = "\n@@@\n";
inline constexpr std::string_view kOriginalTag = "ORIG:";
inline constexpr std::string_view kTranslationTag = "TRANS:";
inline constexpr std::string_view kSecondaryTranslationTag = "TRANS2:";
inline constexpr int kProjectFormatVersion = 2;
inline constexpr std::string_view kFlatPairHeader = "# Vormelle export v2";
inline constexpr std::string_view kFlatPairOlderHeader = "# Vozezerid export v2";
inline constexpr std::string_view kOriginalSectionMark = "=== ORIGINAL";
inline constexpr std::string_view kTranslationSectionMark = "=== TRANSLATION";
inline constexpr std::string_view kDefaultProjectFileName = "Vormelle.sur.txt";
inline constexpr std::string_view kProjectRootNotObject = "Project JSON root must be an object";

struct LoadedProject {
    std::vector<std::string> originals;
    std::vector<std::string> translations;
    nlohmann::ordered_json cache = nlohmann::ordered_json::object();
};

// Which format a save writes: JSON when `force_json` is true, grouped text when false, and by the extension
// (".json" or ".sproj") when absent.
struct ProjectSaveOptions {
    std::optional<bool> force_json;
    bool create_backup = true;
    bool export_translator = true;
};

// Writes the project and returns the path actually written (an existing folder gets "Vormelle.sur.txt" inside it;
// a name without extension gets ".sproj" or ".sur.txt"). Absent translations count as one empty text per slide.
// A failed backup or translator export is logged and does not fail the save; any other failure is logged and
// thrown as ProjectError.
std::filesystem::path save_project(const std::filesystem::path& filepath, const std::vector<std::string>& originals,
    const std::optional<std::vector<std::string>>& translations = std::nullopt,
    const nlohmann::ordered_json& cache = nlohmann::ordered_json::object(), const ProjectSaveOptions& options = {});

// Reads any project file. Recognition order: JSON extension; JSON content (a file whose text is one JSON object,
// whatever its name); the flat pair headers or both section marks in the first 512 characters; both grouped tags
// there; else plain text. Throws ProjectError for a missing or unreadable file, invalid UTF-8, invalid JSON under a
// JSON extension and a JSON root that is not an object.
LoadedProject load_project(const std::filesystem::path& filepath);

// The same recognition on text already read; `filepath` only supplies the extension.
LoadedProject parse_project_text(const std::filesystem::path& filepath, std::string_view text);

// Which of the formats that recognition picks for this text; text that is not UTF-8 counts as plain.
enum class ProjectTextFormat { json, flat_pair, grouped, plain };
ProjectTextFormat project_text_format(const std::filesystem::path& filepath, std::string_view text);

// The flat pair text's path beside a project: ‘Play.sproj’ from French to English gives ‘Play__fr_en_export.txt’.
std::filesystem::path get_translator_export_path(
    const std::filesystem::path& main_filepath, const nlohmann::ordered_json& cache);

// Copies an existing regular file to the backups folder beside it, with its times and permissions; the backup's
// path, or absent when there is no file or the copy failed (logged).
std::optional<std::filesystem::path> backup_existing_file(const std::filesystem::path& path);
// ‘Play.sproj’ at 2025-03-14 20:05:09 local time gives ‘Play_20250314_200509.sproj’; no extension gives ".bak".
std::string backup_file_name(const std::filesystem::path& path, const std::tm& local_time);

// The pieces, exposed for tests, fuzzing and benchmarks.
namespace project_format {
    bool is_json_path(const std::filesystem::path& path);
    std::filesystem::path normalize_path(const std::filesystem::path& path, bool want_json);
    // `saved_at` is the ISO 8601 UTC time written into the file.
    std::string format_json_project(const std::vector<std::string>& originals,
        const std::vector<std::string>& translations, const nlohmann::ordered_json& cache, const std::string& saved_at);
    LoadedProject parse_json_project(std::string_view text);
    std::string format_grouped_text(std::vector<std::string> originals, std::vector<std::string> translations,
        std::vector<std::string> secondary_translations);
    LoadedProject parse_grouped_text(std::string_view text);
    std::string format_flat_pair_text(std::vector<std::string> originals, std::vector<std::string> translations,
        std::string_view source_code, std::string_view target_code);
    LoadedProject parse_flat_pair_text(std::string_view text);
    LoadedProject parse_plain_text(std::string_view text);
    // The current time as 2025-03-14T20:05:09Z.
    std::string utc_timestamp();
} // namespace project_format

} // namespace vormelle
