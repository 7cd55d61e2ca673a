#include "show/show_settings.h"

#include <algorithm>
#include <cmath>

namespace vormelle {

namespace {

    void clamp_to(int& value, SettingRange<int> range) { value = std::clamp(value, range.minimum, range.maximum); }

    void clamp_to(double& value, SettingRange<double> range, double fallback)
    {
        if (!std::isfinite(value))
            value = fallback;
        value = std::clamp(value, range.minimum, range.maximum);
    }

    void clamp_colour(RgbColor& colour)
    {
        for (int& component : colour)
            clamp_to(component, show_ranges::colour_component);
    }

} // namespace

const std::vector<std::string>& projection_mode_names()
{
    static const std::vector<std::string> names { "original", "translation", "secondary", "original_translation",
        "original_secondary", "translation_secondary", "original_translation_secondary" };
    return names;
}

void normalize_show_settings(ShowSettings& settings)
{
    using namespace show_ranges;
    clamp_to(settings.font_size, font_size);
    clamp_to(settings.font_scale_x, font_scale, 1.0);
    clamp_to(settings.font_scale_y, font_scale, 1.0);
    clamp_to(settings.max_lines, max_lines);
    clamp_to(settings.language_gap_px, language_gap_px);
    clamp_to(settings.line_spacing_px, line_spacing_px);
    if (!is_projection_mode(settings.projection_mode))
        settings.projection_mode = "original";
    settings.show_translation = settings.projection_mode != "original";
    if (settings.projection_frame_rect) {
        settings.projection_frame_rect->width = std::max(settings.projection_frame_rect->width, frame_min_width);
        settings.projection_frame_rect->height = std::max(settings.projection_frame_rect->height, frame_min_height);
    }
    clamp_to(settings.outline_px, outline_px);
    clamp_to(settings.shadow_px, shadow_px);
    clamp_to(settings.text_margin_px, text_margin_px);
    clamp_to(settings.stage_font_scale, stage_font_scale, 0.72);
    clamp_to(settings.upcoming_count, upcoming_count);
    clamp_to(settings.upcoming_font_size, upcoming_font_size);
    clamp_to(settings.upcoming_stage_font_size, upcoming_font_size);
    clamp_to(settings.upcoming_line_spacing_px, upcoming_line_spacing_px);
    clamp_to(settings.web_projection_port, web_projection_port);
    clamp_to(settings.max_length, max_length);
    if (settings.split_profile.empty())
        settings.split_profile = "theatre_dialogue";
    clamp_to(settings.split_max_lines, split_max_lines);
    const int slide_characters = settings.max_length * settings.split_max_lines;
    settings.split_target_chars = std::clamp(settings.split_target_chars, 1, slide_characters);
    settings.split_soft_min_chars = std::clamp(settings.split_soft_min_chars, 0, slide_characters);
    for (RgbColor* colour : { &settings.text_fg, &settings.text_bg, &settings.outline_color, &settings.shadow_color,
             &settings.stage_text_fg, &settings.stage_text_bg, &settings.ui_current_fg, &settings.ui_original_bg,
             &settings.ui_translation_bg, &settings.ui_secondary_bg, &settings.upcoming_text_fg, &settings.upcoming_bg,
             &settings.upcoming_stage_fg, &settings.upcoming_sound_fg, &settings.upcoming_black_fg,
             &settings.upcoming_index_fg })
        clamp_colour(*colour);
    if (settings.translation_chars_sent_monthly < 0)
        settings.translation_chars_sent_monthly = 0;
}

} // namespace vormelle
