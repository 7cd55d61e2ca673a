#pragma once

#include "core/records/field_table.h"

#include <array>
#include <optional>

#include <nlohmann/json_fwd.hpp>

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

namespace style_ranges {
    inline constexpr SettingRange<int> font_size { 8, 300 };
    // A slide's own step from the global size, in pixels.
    inline constexpr SettingRange<int> slide_font_size_offset { -120, 120 };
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

// How the records that hold these values keep them in range, store them and read them back (field_table.h).
namespace vormelle::records {

// Three integers, each kept to 0-255; a stored list of anything else keeps the current colour.
template <> struct ValueRules<RgbColor> {
    static void bound(RgbColor& colour);
    static nlohmann::ordered_json write(const RgbColor& colour, ColourForm form);
    static void read(const nlohmann::json& value, RgbColor& target);
};

// Four finite numbers cut toward zero, at least the minimum size; null when there is no frame.
template <> struct ValueRules<std::optional<FrameRect>> {
    static void bound(std::optional<FrameRect>& frame);
    static nlohmann::ordered_json write(const std::optional<FrameRect>& frame, ColourForm form);
    static void read(const nlohmann::json& value, std::optional<FrameRect>& target);
};

} // namespace vormelle::records
