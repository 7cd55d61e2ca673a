#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <optional>

namespace vormelle {

// The open show's files: opening, saving, the autosave file and its cadence, the exports and the corrections
// sheet. What the console's file commands and the companion's project commands ask of the show; the show
// controller implements it (show_project.cpp, show_autosave.cpp, show_exports.cpp) over its ProjectStore.
class ProjectFiles {
public:
    virtual ~ProjectFiles() = default;

    // Opens a project file ("Open project", edit project). Refused or an empty path: an empty map and no change.
    // A file that cannot be read throws ProjectError before anything has changed.
    virtual nlohmann::ordered_json load_project(const std::filesystem::path& path) = 0;
    // Opens the autosave file as an unsaved show, attached to its original project file when that still exists.
    virtual nlohmann::ordered_json load_autosave_recovery(const std::filesystem::path& path) = 0;
    // Replaces the show by an empty, saved one with a new identity and no history ("New project").
    virtual void new_project() = 0;
    // Saves to `path` or the current project path (ProjectError "No project path selected" without either), with
    // a backup of the previous file and the translator export; never refused by Live Lock.
    virtual std::filesystem::path save_project(
        const std::optional<std::filesystem::path>& path = std::nullopt, bool force_json = true)
        = 0;
    // Writes the unsaved, non-empty show as JSON to `path` or the autosave file; absent when nothing needed it.
    // Leaves the unsaved flag, the project path and the last save time alone.
    virtual std::optional<std::filesystem::path> autosave_project(
        const std::optional<std::filesystem::path>& path = std::nullopt)
        = 0;
    // The console tick's autosave: due a few seconds after the edits pause (at the latest 15 s after the first of
    // them), and besides at most one check every 2 s, an autosave when none happened yet in this run or the last is
    // one interval old ("autosave_interval_sec", at least 15 s). `now` is seconds since the epoch; `settings` is
    // the settings file's map. A failure is logged and retried at the next due check. The file is built and written
    // on a background thread from a copy of the show taken here; the path it will be written to is returned at
    // once.
    virtual std::optional<std::filesystem::path> run_autosave_cadence(
        const nlohmann::ordered_json& settings, double now)
        = 0;
    // Waits until a background autosave has landed.
    virtual void wait_for_autosave() = 0;

    virtual std::filesystem::path export_project_csv(const std::filesystem::path& path) = 0;
    virtual std::filesystem::path export_project_emergency_txt(const std::filesystem::path& path) = 0;
    virtual std::filesystem::path export_project_html(const std::filesystem::path& path) = 0;
    // Applies a corrected CSV sheet ("Import correction CSV", modify slide); the number of rows applied.
    virtual std::size_t import_corrections_csv(const std::filesystem::path& path) = 0;
};

} // namespace vormelle
