#pragma once

#include "core/records/stored_values.h"
#include "core/slides/history.h"
#include "core/slides/slide_model.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace vormelle {

// The show's core as plain data: what a project file stores under "state" and "cache"/"project_state".
struct ProjectState {
    std::vector<std::string> subtitles;
    std::vector<std::string> slide_ids;
    std::vector<std::string> translations;
    std::vector<std::string> secondary_translations;
    std::vector<std::string> translation_status_1;
    std::vector<std::string> translation_status_2;
    std::vector<std::string> comments;
    std::vector<int> slide_font_size_offsets;
    long long index = 0;
    std::vector<int> pins;
    std::string projection_mode = "original";
    nlohmann::ordered_json metadata = nlohmann::ordered_json::object();

    // The map form with exactly the twelve keys, in the order of the fields above.
    nlohmann::ordered_json to_dict() const;
    // Tolerant: anything that is not a map reads as an empty one; lists are taken as they stand (null or absent
    // gives an empty list, elements converted to text); offsets and pins keep only the values that convert to
    // integers; "index" 0 when absent or not a number; "projection_mode" "original" when absent or empty.
    static ProjectState from_dict(const nlohmann::json& data);

    bool operator==(const ProjectState&) const = default;
};

// Every list aligned to the number of slide texts (cut or padded with "" or 0), pins distinct and inside the
// show in ascending order, the index clamped into the show (0 when empty), an empty projection mode "original".
ProjectState normalize_project_state(ProjectState state);

// The per-slide lists the controller holds, each optional but the slide texts.
struct LegacyProjectLists {
    std::vector<std::string> subtitles;
    std::optional<std::vector<std::string>> slide_ids;
    std::optional<std::vector<std::string>> translations;
    std::optional<std::vector<std::string>> secondary_translations;
    std::optional<std::vector<std::string>> translation_status_1;
    std::optional<std::vector<std::string>> translation_status_2;
    std::optional<std::vector<std::string>> comments;
    std::optional<std::vector<int>> slide_font_size_offsets;
    long long index = 0;
    std::optional<std::vector<int>> pins;
    std::string projection_mode = "original";
    nlohmann::ordered_json metadata = nlohmann::ordered_json::object();
};

ProjectState project_state_from_legacy(LegacyProjectLists lists);
// Every list of the snapshot's slides, its index and projection mode.
LegacyProjectLists legacy_lists_from_snapshot(const ShowSnapshot& snapshot);

// Between the plain record and the controller's undo snapshot (statuses that are not one of the five values
// become "empty"; offsets are kept as they are).
ProjectState project_state_from_snapshot(const ShowSnapshot& snapshot);
ShowSnapshot project_state_to_snapshot(const ProjectState& state);

std::vector<Slide> project_state_to_slides(const ProjectState& state);
ProjectState project_state_from_slides(const std::vector<Slide>& slides, long long index = 0,
    std::string projection_mode = "original", nlohmann::ordered_json metadata = nlohmann::ordered_json::object());

} // namespace vormelle
