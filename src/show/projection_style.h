#pragma once

#include "core/projection/projection_look.h"
#include "output/projection_modes.h"

#include <optional>
#include <string_view>

namespace vormelle {

// The projection's look as the operator sets it: fonts, colours, spacing, the frame, the projection mode and its
// components, the upcoming list. What the console's setup center and live controls ask of the show; the show
// controller implements it (show_style.cpp).
//
// Each setter is refused by Live Lock (projection settings), clamps, sends what changed, resends the slide where
// that matters and marks the show unsaved. Colours are "#rrggbb" or "rrggbb"; any other text keeps the current
// colour.
class ProjectionStyle {
public:
    virtual ~ProjectionStyle() = default;

    virtual void set_prompter_style(std::string_view font_name = kDefaultFontFamily, int font_size = kDefaultFontSize,
        std::string_view fg = "#FFFFFF", std::string_view bg = "#000000")
        = 0;
    virtual void set_text_fx(int outline = 3, int shadow = 3, std::optional<int> margin = std::nullopt) = 0;
    virtual void set_stage_projection_options(bool show_stage, bool show_sound) = 0;
    virtual void set_stage_text_style(
        std::string_view fg = "#BED2DC", std::string_view bg = "#000000", double font_scale = 0.72, bool italic = true)
        = 0;
    virtual void set_line_spacing(int value) = 0;
    virtual void set_font_scale(double scale_x, double scale_y) = 0;
    virtual void set_max_lines(int value) = 0;
    virtual void set_language_gap(int value) = 0;
    virtual void adjust_language_gap(int delta) = 0;
    virtual void adjust_font(int delta) = 0;
    virtual void toggle_projection_frame(bool show) = 0;
    virtual void set_projection_mode(std::string_view mode) = 0;
    virtual ProjectionComponents get_projection_components() const = 0;
    virtual void set_projection_components(bool original, bool primary, bool secondary) = 0;
    virtual void set_upcoming_options(int count = 18, bool show_stage = true, bool show_sound = true,
        bool show_comments = true, bool show_black = true, bool skip_hidden_comments = true)
        = 0;
    virtual void set_upcoming_style(int font_size = 11, int stage_font_size = 10, int line_spacing = 3,
        std::string_view text_fg = "#E2EAF0", std::string_view bg = "#0F1418", std::string_view stage_fg = "#96BED7",
        std::string_view sound_fg = "#DCBA60", std::string_view black_fg = "#FF7878",
        std::string_view index_fg = "#919EA8")
        = 0;
    // Not gated: console colours only.
    virtual void set_ui_text_colors(std::string_view fg = "#E9EEF2", std::string_view original_bg = "#0F1418",
        std::string_view translation_bg = "#0E181C", std::string_view secondary_bg = "#12121F")
        = 0;
};

} // namespace vormelle
