// Autosave of the controller: one fixed recovery file, written on the console tick's cadence.
#include "show/autosave_recovery.h"
#include "show/project_cache_inputs.h"
#include "show/show_controller.h"

#include "core/app/app_paths.h"
#include "core/app/log_modules.h"
#include "core/project/project_io.h"
#include "core/project/project_state.h"
#include "core/script/split_settings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

namespace vormelle {

namespace fs = std::filesystem;

namespace {

    // A missing key or a settings value that is not a map reads as a shared static null, so
    // callers fall back to their defaults without throwing, and the returned reference stays
    // valid.
    const nlohmann::ordered_json& setting(const nlohmann::ordered_json& settings, const char* key)
    {
        static const nlohmann::ordered_json null_value;
        if (!settings.is_object())
            return null_value;
        const auto found = settings.find(key);
        return found == settings.end() ? null_value : *found;
    }

} // namespace

// Nothing is written for a saved or empty show; an empty or absent path means the fixed autosave
// file.
std::optional<fs::path> ShowController::autosave_project(const std::optional<fs::path>& path)
{
    if (!is_unsaved() || empty())
        return std::nullopt;
    return m_store.autosave(path && !path->empty() ? *path : autosave_path(), capture_autosave());
}

ProjectCacheInputs ShowController::capture_autosave()
{
    const ProjectIdentity& project = m_store.identity();
    // A project never saved passes an empty source path.
    return capture_project_cache_inputs(project.current_project_path ? project.current_project_path->string() : "");
}

std::optional<fs::path> ShowController::run_autosave_cadence(const nlohmann::ordered_json& settings, double now)
{
    // A settings file without "autosave_enabled" counts as enabled.
    if (!as_bool(setting(settings, "autosave_enabled"), true) || !is_unsaved() || empty())
        return std::nullopt;
    // The count is read once and passed both to the due check and to the submission, so the store
    // records exactly which edits this write covers.
    const std::uint64_t edits = m_show.edit_count();
    if (!m_store.autosave_due(settings, now, edits))
        return std::nullopt;
    // Only the copy of the show is taken on this (the console's) thread; building the file and writing it would
    // stall the console for a large show.
    try {
        // Failures while capturing or handing off the copy are only logged; the console tick
        // carries on.
        return m_store.submit_autosave(capture_autosave(), now, edits);
    } catch (const std::exception& error) {
        show_log()->error("Autosave failed: {}", error.what());
        return std::nullopt;
    }
}

} // namespace vormelle

namespace vormelle {

namespace {

    // The file's write time converted to seconds since the epoch, matching the settings' stored
    // times; nullopt when it cannot be read.
    std::optional<double> modification_seconds(const fs::path& path)
    {
        std::error_code error;
        const auto time = fs::last_write_time(path, error);
        if (error)
            return std::nullopt;
        const auto since_epoch = std::chrono::file_clock::to_sys(time).time_since_epoch();
        return std::chrono::duration<double>(since_epoch).count();
    }

} // namespace

double autosave_modification_time(const fs::path& autosave_file)
{
    // 0 when the time cannot be read.
    return modification_seconds(autosave_file).value_or(0);
}

// Recovery is offered only into an empty show.
bool should_offer_autosave_recovery(
    bool show_is_empty, const fs::path& autosave_file, const nlohmann::ordered_json& settings)
{
    if (!show_is_empty)
        return false;
    std::error_code error;
    // The error check after file_size catches a failed size query as well as a missing or
    // irregular file.
    if (!fs::is_regular_file(autosave_file, error) || fs::file_size(autosave_file, error) == 0 || error)
        return false;
    const auto autosaved = modification_seconds(autosave_file);
    if (!autosaved)
        return false;
    // An autosave the operator already dismissed is recognised by its write time, equal within a
    // millisecond.
    const double ignored = project_values::to_number(setting(settings, "ignored_autosave_mtime")).value_or(0);
    if (std::abs(*autosaved - ignored) < 0.001)
        return false;
    const auto& last_project = setting(settings, "last_project");
    if (last_project.is_string() && !last_project.get<std::string>().empty()) {
        const fs::path project = last_project.get<std::string>();
        // A last project that no longer exists does not block the offer. Example: autosave written
        // at 1000.0 and project saved at 1000.5 gives no offer.
        if (fs::exists(project, error)) {
            const auto saved = modification_seconds(project);
            if (saved && *autosaved <= *saved)
                return false;
        }
    }
    return true;
}

} // namespace vormelle
