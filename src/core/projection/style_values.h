#pragma once

#include <array>

// The values a projection style is made of, and the ranges the controller keeps them in. The projection process
// clamps what it receives to the same ranges, so a value the console cannot set is never drawn.
namespace vormelle {

// An RGB colour, each component 0 to 255.
using RgbColor = std::array<int, 3>;

// A rectangle in pixels of the projection display; at least 100 x 50 once normalised.
struct FrameRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const FrameRect&, const FrameRect&) = default;
};

// Inclusive bounds of a numeric setting.
template <typename T> struct SettingRange {
    T minimum;
    T maximum;
};

namespace style_ranges {
    inline constexpr SettingRange<int> font_size { 8, 300 };
    inline constexpr SettingRange<double> font_scale { 0.2, 5.0 };
    inline constexpr SettingRange<int> max_lines { 1, 12 };
    inline constexpr SettingRange<int> language_gap_px { 0, 240 };
    inline constexpr SettingRange<int> line_spacing_px { 0, 120 };
    inline constexpr SettingRange<int> text_margin_px { 0, 240 };
    inline constexpr SettingRange<int> outline_px { 0, 20 };
    inline constexpr SettingRange<int> shadow_px { 0, 20 };
    inline constexpr SettingRange<double> stage_font_scale { 0.3, 1.5 };
    inline constexpr int frame_min_width = 100;
    inline constexpr int frame_min_height = 50;
    inline constexpr SettingRange<int> colour_component { 0, 255 };
} // namespace style_ranges

} // namespace vormelle
