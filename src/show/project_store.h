#pragma once

#include "show/background_writer.h"
#include "show/project_cache_inputs.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vormelle {

// Identity of the open project and its save times.
struct ProjectIdentity {
    std::optional<std::filesystem::path> current_project_path;
    std::string current_project_id;
    std::string current_show_id;
    // What the opened file carried besides the show (its unknown root keys in their order, first version, ids).
    nlohmann::ordered_json project_file_metadata = nlohmann::ordered_json::object();
    // The prepared script text the show was split from; re-split works from it.
    std::string original_text;
    std::optional<double> last_saved_at;
    std::optional<double> last_autosave_at;
};

// The open project's identity and its files: saving, the autosave file and the autosave cadence. It writes what
// it is given (a copy of the show taken by the controller) and never reads the show itself, so a background write
// cannot race an edit.
class ProjectStore {
public:
    ProjectIdentity& identity() { return m_identity; }
    const ProjectIdentity& identity() const { return m_identity; }
    // A new project id when it is empty; the show id defaults to the project id.
    void ensure_identity();
    // A new identity for a show that replaces the old one: no path, new ids, no file metadata.
    void reset_identity();

    // Writes the project to `target` with a backup of the previous file and the translator export, after any
    // autosave still being written; remembers the path written and the save time. Throws ProjectError.
    std::filesystem::path save(const std::filesystem::path& target, ProjectCacheInputs inputs, bool force_json);
    // Writes the autosave file now, after any background autosave; remembers the time.
    std::filesystem::path autosave(const std::filesystem::path& target, ProjectCacheInputs inputs);
    // The console tick's cadence, called at every tick. Due a few seconds after the last edit not yet autosaved
    // (once the edits pause for `quiet_after_edit_sec`, or at the latest 15 s after the first of them), so a crash
    // loses at most those seconds; besides, at most one check every 2 s, due when no autosave happened yet in this
    // run, the last is one interval old ("autosave_interval_sec", at least 15 s) or the last background write
    // failed. `settings` is the settings file's map, `now` seconds since the epoch, `edits` the show's edit count.
    bool autosave_due(const nlohmann::ordered_json& settings, double now, std::uint64_t edits);
    // Hands the write of the show as of edit count `edits` to the background thread and returns the file it will
    // write.
    std::filesystem::path submit_autosave(ProjectCacheInputs inputs, double now, std::uint64_t edits);

    static constexpr double quiet_after_edit_sec = 3.0;
    void wait_for_autosave() { m_writer.wait_idle(); }

    // Safe on any thread: touches no store state.
    static std::filesystem::path write_autosave(const std::filesystem::path& target, ProjectCacheInputs inputs);

private:
    ProjectIdentity m_identity;
    std::optional<double> m_last_autosave_check;
    // The edit count last seen by the cadence, when it was first seen, and the count the last autosave held.
    std::uint64_t m_seen_edits = 0;
    std::optional<double> m_last_edit_at;
    std::optional<double> m_first_pending_edit_at;
    std::uint64_t m_autosaved_edits = 0;
    std::atomic<bool> m_autosave_failed = false;
    // Last member: destroyed first, it finishes a pending autosave while the rest of the store still exists.
    BackgroundWriter m_writer { "Autosave" };
};

} // namespace vormelle
