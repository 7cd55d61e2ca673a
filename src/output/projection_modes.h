#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vormelle {

// Which of a slide's three texts are projected: (original, translation 1 "primary", translation 2 "secondary").
struct ProjectionComponents {
    bool original = false;
    bool primary = false;
    bool secondary = false;
    bool operator==(const ProjectionComponents&) const = default;
};

struct ProjectionModeEntry {
    std::string_view name;
    ProjectionComponents components;
};

// The seven modes in table order, which is also the search order of mode_from_components.
inline constexpr std::array<ProjectionModeEntry, 7> PROJECTION_MODES { {
    { "original", { true, false, false } },
    { "translation", { false, true, false } },
    { "secondary", { false, false, true } },
    { "original_translation", { true, true, false } },
    { "original_secondary", { true, false, true } },
    { "translation_secondary", { false, true, true } },
    { "original_translation_secondary", { true, true, true } },
} };

bool is_projection_mode(std::string_view mode);

// The mode's triple; the triple of "original" for a name outside the table.
ProjectionComponents components_for_mode(std::string_view mode);

// The first mode in table order with this triple; "original" for the all-false triple.
std::string mode_from_components(bool original, bool primary, bool secondary);

// The text to project: the three texts trimmed, the shown ones joined by one blank line (which the layout
// engine turns into a language gap). A mode that would show nothing falls back to the original.
std::string compose_projection_text(std::string_view mode, std::string_view original, std::string_view translated = {},
    std::string_view secondary = {});

} // namespace vormelle
