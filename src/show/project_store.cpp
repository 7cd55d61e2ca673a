/*
 * Keeps the open project's identity and save times and runs its saves and autosaves. Explicit
 * saves and direct autosaves write on the calling thread after waiting for the background writer.
 * The cadence path splits into autosave_due, called each tick with an edit counter, and
 * submit_autosave, which hands a copy of the show to m_writer. The background task shares
 * m_autosave_failed with the next due check, which uses it to force a retry.
 */
#include "show/project_store.h"

#include "core/app/app_paths.h"
#include "core/app/log_modules.h"
#include "core/project/project_error.h"
#include "core/project/project_io.h"
#include "core/project/project_state.h"
#include "core/slides/slide_model.h"

#include <algorithm>

namespace vormelle {

namespace fs = std::filesystem;

namespace {

    constexpr double autosave_check_spacing_sec = 2.0;
    constexpr double minimum_autosave_interval_sec = 15.0;
    constexpr double default_autosave_interval_sec = 60.0;

    // A missing, non-numeric or zero setting gives 60 s, and anything below 15 s, negatives
    // included, is raised to 15 s; e.g. 5 gives 15 and 120 gives 120.
    double autosave_interval(const nlohmann::ordered_json& settings)
    {
        // settings.end() also serves as the not-found marker for non-object settings, so found is
        // compared against it either way.
        const auto found = settings.is_object() ? settings.find("autosave_interval_sec") : settings.end();
        double interval = found == settings.end() ? 0 : project_values::to_number(*found).value_or(0);
        if (interval == 0)
            interval = default_autosave_interval_sec;
        return std::max(minimum_autosave_interval_sec, interval);
    }

    // The slide texts and translation 1, the two lists every project format stores beside its cache.
    std::pair<std::vector<std::string>, std::vector<std::string>> text_columns(const ShowSnapshot& show)
    {
        std::pair<std::vector<std::string>, std::vector<std::string>> columns;
        columns.first.reserve(show.slides.size());
        columns.second.reserve(show.slides.size());
        show.slides.for_each([&columns](std::size_t, const SlideRecord& slide) {
            columns.first.push_back(slide.text);
            columns.second.push_back(slide.translation_1);
        });
        return columns;
    }

} // namespace

// Fills only what is empty, so an existing id is kept; the show id falls back to the project id.
void ProjectStore::ensure_identity()
{
    if (m_identity.current_project_id.empty())
        m_identity.current_project_id = new_slide_id();
    if (m_identity.current_show_id.empty())
        m_identity.current_show_id = m_identity.current_project_id;
}

// Forgets the path and metadata and makes a fresh id pair, with the show id equal to the project
// id.
void ProjectStore::reset_identity()
{
    m_identity.current_project_path.reset();
    m_identity.current_project_id = new_slide_id();
    m_identity.current_show_id = m_identity.current_project_id;
    m_identity.project_file_metadata = nlohmann::ordered_json::object();
}

fs::path ProjectStore::save(const fs::path& target, ProjectCacheInputs inputs, bool force_json)
{
    // An autosave still being written must end before this save: finishing after it, it would look newer than the
    // project and the next start would offer its older show as a recovery.
    m_writer.wait_idle();
    // The text columns are taken before inputs is moved into build_project_cache, which empties
    // the snapshot.
    const auto [originals, translations] = text_columns(inputs.show);
    const nlohmann::ordered_json cache = build_project_cache(std::move(inputs));
    // Unlike write_autosave, the save honours force_json and passes true for the two trailing
    // options.
    const fs::path written = ::vormelle::save_project(
        target, originals, translations, cache, ProjectSaveOptions { force_json, true, true });
    // The path and save time are recorded only after save_project returns; if it throws, the
    // identity is unchanged.
    m_identity.current_project_path = written;
    m_identity.last_saved_at = seconds_since_epoch();
    return written;
}

fs::path ProjectStore::autosave(const fs::path& target, ProjectCacheInputs inputs)
{
    // A write still running in the background holds an older show: it must not land after this one.
    m_writer.wait_idle();
    const fs::path written = write_autosave(target, std::move(inputs));
    // Recorded here so that autosave_due's interval counts from this write.
    m_identity.last_autosave_at = seconds_since_epoch();
    return written;
}

// Runs either directly from autosave or as the background task queued by submit_autosave; apart
// from logging, it changes no store state itself.
fs::path ProjectStore::write_autosave(const fs::path& target, ProjectCacheInputs inputs)
{
    const auto [originals, translations] = text_columns(inputs.show);
    const nlohmann::ordered_json cache = build_project_cache(std::move(inputs));
    // Autosaves are always written as JSON.
    const fs::path written
        = ::vormelle::save_project(target, originals, translations, cache, ProjectSaveOptions { true, false, false });
    show_log()->info("Autosaved project: {}", written.string());
    return written;
}

bool ProjectStore::autosave_due(const nlohmann::ordered_json& settings, double now, std::uint64_t edits)
{
    // Looked at on every tick, so the time of the last edit is known to a tick.
    if (edits != m_seen_edits) {
        // A change in the edit counter records the edit time. The first pending edit time is kept
        // until submit_autosave clears it, so continuous editing still autosaves 15 s after it
        // began.
        m_seen_edits = edits;
        m_last_edit_at = now;
        if (!m_first_pending_edit_at)
            m_first_pending_edit_at = now;
    }
    // Edit-driven path: unsaved edits trigger once they pause for quiet_after_edit_sec or 15 s
    // have passed since the first of them. This path ignores the 2 s check spacing.
    if (edits != m_autosaved_edits && m_last_edit_at) {
        const bool paused = now - *m_last_edit_at >= quiet_after_edit_sec;
        const bool waited_long
            = m_first_pending_edit_at && now - *m_first_pending_edit_at >= minimum_autosave_interval_sec;
        if (paused || waited_long)
            return true;
    }
    // The interval path runs at most once every 2 s.
    if (m_last_autosave_check && now - *m_last_autosave_check < autosave_check_spacing_sec)
        return false;
    m_last_autosave_check = now;
    // A failed background write clears the last autosave time, so the check below returns true and
    // the write is retried.
    if (m_autosave_failed.exchange(false))
        m_identity.last_autosave_at.reset();
    const auto& last = m_identity.last_autosave_at;
    // E.g. with a 60 s interval and the last autosave at 100: now 150 gives false and now 160
    // gives true.
    return !last || now - *last >= autosave_interval(settings);
}

fs::path ProjectStore::submit_autosave(ProjectCacheInputs inputs, double now, std::uint64_t edits)
{
    // The edit mark and timestamps are set when the write is queued, not when it lands; a failure
    // only undoes last_autosave_at, through m_autosave_failed.
    m_autosaved_edits = edits;
    m_first_pending_edit_at.reset();
    const fs::path target = autosave_path();
    // The task captures this, so the store must outlive any queued write; the copy of the show
    // moves into the task.
    m_writer.submit([this, target, inputs = std::move(inputs)]() mutable {
        try {
            write_autosave(target, std::move(inputs));
        } catch (const std::exception& error) {
            show_log()->error("Autosave failed: {}", error.what());
            // Set on the writer thread and read back with exchange in autosave_due.
            m_autosave_failed = true;
        }
    });
    // Counting from submission keeps the next interval check from queueing another write while
    // this one is still running.
    m_identity.last_autosave_at = now;
    return target;
}

} // namespace vormelle
