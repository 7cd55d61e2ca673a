#pragma once

#include "core/script/split_settings.h"
#include "show/show_settings.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vormelle {

// Preparing a show from a script: importing a document, the split settings, and re-splitting the source text.
// What the console's import and re-split commands and the companion's "import" ask of the show; the show controller
// implements it (show_import.cpp).
class ShowPreparation {
public:
    virtual ~ShowPreparation() = default;

    // The split settings the show holds, as the record the split engine takes, and as a map.
    virtual SplitSettings get_split_settings() const = 0;
    virtual nlohmann::ordered_json get_split_settings_dict() const = 0;
    // Stores the settings within the show's bounds (5-240 characters per line, 1-12 lines, target and soft
    // minimum within characters x lines); absent settings store the current ones, a map is read with the current
    // characters per line as fallback. A project change marks the show unsaved, else only bumps. Not gated.
    virtual SplitSettings apply_split_settings(
        const std::optional<SplitSettings>& settings = std::nullopt, SettingsChange kind = SettingsChange::project)
        = 0;
    virtual SplitSettings apply_split_settings(
        const nlohmann::json& settings, SettingsChange kind = SettingsChange::project)
        = 0;

    // Replaces the whole show by the slides of the document at `path` ("Import document"). Reader failures
    // (ProjectError) reach the caller before anything changes. With `auto_translate`, `language` (a code or a
    // "Name - code" choice) becomes the target of translation 1 and the automatic translation job is started.
    virtual void import_and_extract(const std::filesystem::path& path, int max_length = 40, bool auto_translate = false,
        std::string_view language = "fr")
        = 0;
    // The slides a re-split of the source text would give with these settings (absent: the current ones; a map is
    // read with the current characters per line as fallback). Changes nothing; no source text gives no slides.
    virtual std::vector<std::string> preview_resplit(
        const std::optional<SplitSettings>& settings = std::nullopt) const = 0;
    virtual std::vector<std::string> preview_resplit(const nlohmann::json& settings) const = 0;
    // Cuts the source text again ("Re-split project"); a new slide whose trimmed text equals an old slide's takes
    // over its id, translations, statuses, comment, font offset and pin, equal texts pairing in order.
    // `new_max_length` replaces the settings' characters per line, bounded to 5-240.
    virtual void apply_settings(std::optional<long long> new_max_length = std::nullopt,
        const std::optional<SplitSettings>& settings = std::nullopt)
        = 0;
    virtual void apply_settings(std::optional<long long> new_max_length, const nlohmann::json& settings) = 0;
};

} // namespace vormelle
