#include "show/show_look.h"

#include <cstdint>

namespace vormelle {

namespace {

    // Settings colours are normalised to 0-255, so each component fits a byte as it stands.
    Rgb to_rgb(const RgbColor& colour)
    {
        return { static_cast<std::uint8_t>(colour[0]), static_cast<std::uint8_t>(colour[1]),
            static_cast<std::uint8_t>(colour[2]) };
    }

} // namespace

ProjectionLook projection_look(const ShowSettings& settings, int effective_font_size)
{
    ProjectionLook look;
    look.font = { settings.prompter_font_name, effective_font_size, settings.font_scale_x, settings.font_scale_y };
    look.layout = { settings.max_lines, settings.language_gap_px, settings.line_spacing_px, settings.text_margin_px };
    look.style = { to_rgb(settings.text_fg), to_rgb(settings.text_bg), settings.outline_px,
        to_rgb(settings.outline_color), settings.shadow_px, to_rgb(settings.shadow_color) };
    look.stage = { to_rgb(settings.stage_text_fg), to_rgb(settings.stage_text_bg), settings.stage_font_scale,
        settings.stage_italic };
    look.show_frame = settings.show_frame;
    look.frame_rect = settings.projection_frame_rect;
    return look;
}

} // namespace vormelle
