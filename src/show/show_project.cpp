// Projects on the controller side: the project cache, applying a cache, opening a project or an autosave, saving.
#include "show/show_controller.h"

#include "core/app/log_modules.h"
#include "core/project/project_error.h"
#include "core/project/project_io.h"
#include "core/project/project_state.h"
#include "core/text/text.h"
#include "show/project_cache_inputs.h"
#include "show/project_cache_reader.h"
#include "show/project_settings.h"
#include "translation/translator_cache.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

namespace vormelle {

namespace fs = std::filesystem;

namespace {

    using project_values::member;
    using project_values::to_integer;
    using project_values::to_text;

} // namespace

// ----- The project cache ------------------------------------------------------------------------------------------

nlohmann::ordered_json ShowController::get_project_cache()
{
    // A show with no project path yet is cached with an empty source path.
    const ProjectIdentity& project = project_identity();
    return project_cache_for(project.current_project_path ? project.current_project_path->string() : "");
}

nlohmann::ordered_json ShowController::project_cache_for(const std::string& source_project_path)
{
    return build_project_cache(capture_project_cache_inputs(source_project_path));
}

ProjectCacheInputs ShowController::capture_project_cache_inputs(const std::string& source_project_path)
{
    // Ensured first so the identity read next is filled in. An empty show id falls back to the
    // project id.
    ensure_project_identity();
    const ProjectIdentity& project = project_identity();
    ProjectCacheInputs inputs;
    inputs.source_project_path = source_project_path;
    inputs.project_id = project.current_project_id;
    inputs.show_id = project.current_show_id.empty() ? project.current_project_id : project.current_show_id;
    // Shares the slides' storage: the copy costs a few pointers, whatever the size of the show.
    inputs.show = make_history_snapshot();
    // File metadata is carried only when it is a JSON object; anything else leaves the inputs'
    // default.
    if (project.project_file_metadata.is_object())
        inputs.file_metadata = project.project_file_metadata;
    inputs.settings = m_settings;
    inputs.protected_terms.assign(m_protected_terms.begin(), m_protected_terms.end());
    inputs.translation_cache = translator().cache();
    return inputs;
}

// Builds the whole cache, snapshot included, just to return its "settings" section.
nlohmann::ordered_json ShowController::get_runtime_settings() { return get_project_cache()["settings"]; }

void ShowController::apply_runtime_settings(const nlohmann::json& settings)
{
    // A non-object or empty map changes nothing. Any other keys overwrite the current settings,
    // and the merged cache then goes through apply_cache as an opened project's would.
    if (!settings.is_object() || settings.empty())
        return;
    nlohmann::ordered_json cache = get_project_cache();
    for (const auto& [key, value] : settings.items())
        cache["settings"][key] = value;
    apply_cache(cache);
}

void ShowController::apply_cache(const nlohmann::ordered_json& cache)
{
    try {
        // A translation cache that fails to merge is only logged; the slides and settings below
        // are still applied.
        if (const auto& stored = project_values::member(cache, "translation_cache"); !stored.is_null())
            translator().merge_cache(stored);
    } catch (const std::exception& error) {
        show_log()->warn("Could not merge translation cache: {}", error.what());
    }
    {
        // The slides are read and replaced under one hold of the lock: a translation the worker writes meanwhile
        // lands before the read or after the replacement, never in a copy about to be thrown away.
        const Guard guard = lock_slides();
        ProjectCacheContents contents
            = read_project_cache(cache, m_show.records(), m_settings, project_identity().current_project_id);
        ProjectIdentity& project = project_identity();
        project.project_file_metadata = std::move(contents.file_metadata);
        project.current_project_id = std::move(contents.project_id);
        project.current_show_id = std::move(contents.show_id);
        m_protected_terms = std::move(contents.protected_terms);
        m_settings = std::move(contents.settings);
        // The current slide index is carried over unchanged; callers that want another index set
        // it afterwards.
        m_show.replace(std::move(contents.slides), static_cast<long long>(m_show.current_index()));
    }
    bump_state();
    send_opened_project_style();
}

void ShowController::send_opened_project_style() { send_projection_style(); }

// ----- Opening ----------------------------------------------------------------------------------------------------

nlohmann::ordered_json ShowController::load_project(const fs::path& path)
{
    // A refused open or an empty path returns an empty object, which load_autosave_recovery takes
    // as "nothing opened". Reader errors from load_project leave the show unchanged.
    if (!require("Open project", LiveAction::edit_project) || path.empty())
        return nlohmann::ordered_json::object();
    LoadedProject loaded = ::vormelle::load_project(path);
    {
        const Guard guard = lock_slides();
        std::vector<SlideRecord> slides;
        slides.reserve(loaded.originals.size());
        for (std::size_t index = 0; index < loaded.originals.size(); ++index) {
            SlideRecord slide;
            slide.text = loaded.originals[index];
            // Translations shorter than the originals leave the remaining slides without
            // translation 1.
            if (index < loaded.translations.size())
                slide.translation_1 = loaded.translations[index];
            slides.push_back(std::move(slide));
        }
        // These slides are what apply_cache hands to the cache reader, as the current records,
        // right after.
        m_show.replace(SlideRecords(slides), 0);
        project_identity().original_text = text::join(loaded.originals, "\n\n");
        project_identity().current_project_path = path;
    }
    apply_cache(loaded.cache);
    // Set after apply_cache, which keeps the index from the replace above. A missing or
    // non-integer "current_index" gives slide 0.
    const auto index = to_integer(member(loaded.cache, "current_index"));
    m_show.set_current_index(index.value_or(0));
    // Cleared after every replacement so Undo cannot step back into the previous project.
    m_show.clear_history();
    clear_unsaved();
    project_identity().last_saved_at = seconds_since_epoch();
    // Released as Resume does it (backends and projection window told too), which sends the first slide.
    if (output_state() != OutputState::normal)
        resume_output();
    else
        safe_send_current();
    bump_state();
    return std::move(loaded.cache);
}

nlohmann::ordered_json ShowController::load_autosave_recovery(const fs::path& path)
{
    nlohmann::ordered_json cache = load_project(path);
    if (cache.empty())
        return cache;
    const std::string source = text::trim(to_text(member(cache, "source_project_path")));
    std::error_code error;
    // The error_code overload keeps a failing check from throwing. Without an existing source, the
    // project has no path, so a save must be given one.
    if (!source.empty() && fs::exists(source, error))
        project_identity().current_project_path = fs::path(source);
    else
        project_identity().current_project_path.reset();
    // A recovered autosave is shown as unsaved with no last save time, even though load_project
    // cleared both.
    project_identity().last_saved_at.reset();
    mark_unsaved();
    safe_send_current();
    bump_state();
    return cache;
}

// ----- Saving -----------------------------------------------------------------------------------------------------

fs::path ShowController::save_project(const std::optional<fs::path>& path, bool force_json)
{
    // An empty path argument counts as absent and falls back to the current project path.
    const std::optional<fs::path> target = path && !path->empty() ? path : project_identity().current_project_path;
    if (!target || target->empty())
        throw ProjectError("No project path selected");
    // The cache records the target as its source path. If saving throws, the unsaved mark stays.
    const fs::path written = m_store.save(*target, capture_project_cache_inputs(target->string()), force_json);
    clear_unsaved();
    return written;
}

} // namespace vormelle
