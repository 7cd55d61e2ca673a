/*
 * Turns show settings into the look records the projection is sent. Each helper copies one group
 * of settings fields, with colours narrowed to bytes, and projection_look puts the four groups
 * together with the frame settings. The font size comes from the caller instead of the settings,
 * so the on-screen size (offset included) is the one that gets sent.
 */
#include "show/show_look.h"

#include <cstdint>

namespace vormelle {

namespace {

    // Settings colours are normalised to 0-255, so each component fits a byte as it stands.
    Rgb to_rgb(const RgbColor& colour)
    {
        // static_cast to uint8_t keeps only the low byte, so a component outside 0-255 would wrap
        // instead of saturating.
        return { static_cast<std::uint8_t>(colour[0]), static_cast<std::uint8_t>(colour[1]),
            static_cast<std::uint8_t>(colour[2]) };
    }

} // namespace

ProjectionFont projection_font(const ShowSettings& settings, int effective_size)
{
    // The caller's effective size goes in where a stored size would be, and the scales are passed
    // unchanged.
    return { settings.prompter_font_name, effective_size, settings.font_scale_x, settings.font_scale_y };
}

ProjectionLayout projection_layout(const ShowSettings& settings)
{
    return { settings.max_lines, settings.language_gap_px, settings.line_spacing_px, settings.text_margin_px };
}

ProjectionTextStyle projection_text_style(const ShowSettings& settings)
{
    return { to_rgb(settings.text_fg), to_rgb(settings.text_bg), settings.outline_px, to_rgb(settings.outline_color),
        settings.shadow_px, to_rgb(settings.shadow_color) };
}

ProjectionStageStyle projection_stage_style(const ShowSettings& settings)
{
    return { to_rgb(settings.stage_text_fg), to_rgb(settings.stage_text_bg), settings.stage_font_scale,
        settings.stage_italic };
}

ProjectionLook projection_look(const ShowSettings& settings, int effective_font_size)
{
    ProjectionLook look;
    look.font = projection_font(settings, effective_font_size);
    look.layout = projection_layout(settings);
    look.style = projection_text_style(settings);
    look.stage = projection_stage_style(settings);
    // Both the frame flag and the frame rectangle are copied as stored, with no default filled in
    // here.
    look.show_frame = settings.show_frame;
    look.frame_rect = settings.projection_frame_rect;
    return look;
}

} // namespace vormelle
