#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <string>
#include <vector>

namespace vormelle {

inline constexpr std::size_t kRecentProjectLimit = 8;

struct RecentProject {
    std::string path;
    bool exists = false; // a missing file is listed greyed, so the operator sees where the show was
};

// The "recent_projects" list of the settings, newest first, each entry with whether its file is still there.
// Entries that are not text, empty or repeated are skipped; at most `kRecentProjectLimit` are returned.
std::vector<RecentProject> recent_projects(const nlohmann::ordered_json& settings);

// The new value of "recent_projects" after `path` was opened or saved: it moves to the front (a path already listed is
// not repeated) and the oldest entries beyond the limit leave.
nlohmann::ordered_json with_recent_project(const nlohmann::ordered_json& settings, const std::string& path);

} // namespace vormelle
