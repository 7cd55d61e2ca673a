#pragma once

#include "core/slides/slide_record.h"
#include "show/show_settings.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>

namespace vormelle {

// What a project cache gives the show it is installed over.
struct ProjectCacheContents {
    std::string project_id;
    std::string show_id;
    nlohmann::ordered_json file_metadata = nlohmann::ordered_json::object();
    ShowSettings settings;
    std::set<std::string> protected_terms;
    SlideRecords slides;
};

// Reads a project cache by its rules, over the slides read from the same file (their texts and translation 1 stay;
// every other per-slide value comes from the cache, a short list giving the rest empty values and fresh ids, a long
// one cut), the settings in force and the current project id (kept when the cache names none). Anything that is
// not a map reads as an empty cache. Never throws for content.
ProjectCacheContents read_project_cache(const nlohmann::ordered_json& cache, const SlideRecords& slides,
    const ShowSettings& settings, const std::string& current_project_id);

} // namespace vormelle
