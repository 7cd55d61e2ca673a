#pragma once

#include "web/audience_state.h"

#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vormelle::audience {

// A static file or page template that is not there; the server answers 404 for a static file and fails only that
// request for a template.
class FileNotFoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StaticAsset {
    std::string bytes;
    std::string content_type;
};

// The folders the pages come from: "web/templates" and "web/static" under the data root.
std::filesystem::path templates_folder();
std::filesystem::path static_folder();

// A file of the static folder named by the last path component of `name` only, so no name leaves the folder.
// ".css" is served as CSS, every other file as JavaScript.
StaticAsset static_asset(std::string_view name);

std::string render_index(std::string_view show_title, const std::vector<AudienceLanguage>& languages,
    bool audience_enabled, std::string_view warning = {});
std::string render_watch(std::string_view show_title, std::string_view language, std::string_view label);

// Compact UTF-8 JSON with non-ASCII characters as they are.
std::string json_response(const Json& payload);
std::string json_response(const nlohmann::json& payload);

// "event: message\ndata: {json}\n\n".
std::string sse_event(const Json& payload, std::string_view event_name = "message");

} // namespace vormelle::audience
