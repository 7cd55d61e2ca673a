/*
 * Reads and updates the "recent_projects" list in the settings. listed_paths gives both functions
 * the same cleaned list: only non-empty strings, no repeats, at most kRecentProjectLimit entries.
 */
#include "core/app/recent_projects.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace vormelle {

namespace {
    std::vector<std::string> listed_paths(const nlohmann::ordered_json& settings)
    {
        std::vector<std::string> paths;
        // Settings that are not an object are treated like settings without the key.
        const auto found = settings.is_object() ? settings.find("recent_projects") : settings.end();
        if (found == settings.end() || !found->is_array())
            return paths;
        for (const auto& entry : *found) {
            if (!entry.is_string() || entry.get_ref<const std::string&>().empty())
                continue;
            const std::string& path = entry.get_ref<const std::string&>();
            // The first occurrence is kept, so a repeated path stays at its newest position.
            if (std::find(paths.begin(), paths.end(), path) == paths.end())
                paths.push_back(path);
            // Reading stops at the limit, so later entries are never looked at, even when they are
            // not repeats.
            if (paths.size() == kRecentProjectLimit)
                break;
        }
        return paths;
    }
} // namespace

std::vector<RecentProject> recent_projects(const nlohmann::ordered_json& settings)
{
    std::vector<RecentProject> recent;
    for (std::string& path : listed_paths(settings)) {
        std::error_code error;
        // The error_code overload makes a path that cannot be checked count as missing instead of
        // throwing.
        const bool exists = std::filesystem::is_regular_file(path, error);
        recent.push_back(RecentProject { std::move(path), exists });
    }
    return recent;
}

nlohmann::ordered_json with_recent_project(const nlohmann::ordered_json& settings, const std::string& path)
{
    std::vector<std::string> paths = listed_paths(settings);
    // With eight entries a to h, opening c gives c, a, b, d to h; opening a new x gives x, a to g,
    // and h leaves.
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
    paths.insert(paths.begin(), path);
    if (paths.size() > kRecentProjectLimit)
        paths.resize(kRecentProjectLimit);
    // Only the array is returned; the caller stores it under "recent_projects".
    return nlohmann::ordered_json(paths);
}

} // namespace vormelle
