// Autosave of the controller: one fixed recovery file, written on the console tick's cadence.
#include "show/show_controller.h"

#include "core/app_paths.h"
#include "core/logging.h"
#include "core/project_io.h"
#include "core/project_state.h"
#include "core/split_settings.h"

#include <algorithm>

namespace vormelle {

namespace fs = std::filesystem;

namespace {

    const std::shared_ptr<spdlog::logger>& logger()
    {
        static const auto instance = module_logger("show_control");
        return instance;
    }

    constexpr double autosave_check_spacing_sec = 2.0;
    constexpr double minimum_autosave_interval_sec = 15.0;
    constexpr double default_autosave_interval_sec = 60.0;

    const nlohmann::ordered_json& setting(const nlohmann::ordered_json& settings, const char* key)
    {
        static const nlohmann::ordered_json null_value;
        if (!settings.is_object())
            return null_value;
        const auto found = settings.find(key);
        return found == settings.end() ? null_value : *found;
    }

} // namespace

std::optional<fs::path> ShowController::autosave_project(const std::optional<fs::path>& path)
{
    if (!is_unsaved() || empty())
        return std::nullopt;
    ensure_lengths();
    const fs::path target = path && !path->empty() ? *path : autosave_path();
    const nlohmann::ordered_json cache
        = project_cache_for(m_project.current_project_path ? m_project.current_project_path->string() : "");
    const fs::path written = ::vormelle::save_project(target, m_subtitles.to_vector(),
        m_translations.get_all_translations(), cache, ProjectSaveOptions { true, false, false });
    m_project.last_autosave_at = seconds_since_epoch();
    logger()->info("Autosaved project: {}", written.string());
    return written;
}

std::optional<fs::path> ShowController::run_autosave_cadence(const nlohmann::ordered_json& settings, double now)
{
    if (!as_bool(setting(settings, "autosave_enabled"), true) || !is_unsaved() || empty())
        return std::nullopt;
    if (m_last_autosave_check && now - *m_last_autosave_check < autosave_check_spacing_sec)
        return std::nullopt;
    m_last_autosave_check = now;
    double interval = project_values::to_number(setting(settings, "autosave_interval_sec")).value_or(0);
    if (interval == 0)
        interval = default_autosave_interval_sec;
    interval = std::max(minimum_autosave_interval_sec, interval);
    const auto& last = m_project.last_autosave_at;
    if (last && now - *last < interval)
        return std::nullopt;
    try {
        auto written = autosave_project();
        if (written)
            m_project.last_autosave_at = now;
        return written;
    } catch (const std::exception& error) {
        logger()->error("Autosave failed: {}", error.what());
        return std::nullopt;
    }
}

} // namespace vormelle
