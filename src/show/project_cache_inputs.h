#pragma once

#include "core/project/project_state.h"
#include "show/show_settings.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vormelle {

// Everything a project cache is made of, copied out of the controller in one locked moment. Building the cache
// (thousands of JSON nodes) and writing it can then run on another thread without the show changing under them.
struct ProjectCacheInputs {
    std::string source_project_path;
    std::string project_id;
    std::string show_id;
    ShowSnapshot show; // the slides, the index, the projection mode
    nlohmann::ordered_json file_metadata = nlohmann::ordered_json::object();
    ShowSettings settings;
    std::vector<std::string> protected_terms;
    nlohmann::json translation_cache;
};

nlohmann::ordered_json build_project_cache(ProjectCacheInputs inputs);

} // namespace vormelle
