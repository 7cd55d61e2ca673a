#pragma once

#include "core/projection/style_values.h"
#include "core/records/field_table.h"
#include "core/text/colors.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

// How projected text looks, as the controller sends it and the projection window holds it: the same records in the
// packet, in the style burst and in the window's display state. Each has one field table: the keys it is sent
// under (in the order it is sent) and the ranges both ends keep it in. Defaults are those of a fresh window.
namespace vormelle {

// The font a fresh show and a fresh projection window draw with, and the size a slide without offset is drawn at.
inline constexpr std::string_view kDefaultFontFamily = "Arial";
inline constexpr int kDefaultFontSize = 40;

// The size a slide is drawn at: the global size plus the slide's offset, bounded to the drawable sizes. The stored
// offset itself is never cut, so the sum is taken wide.
inline int effective_font_size(int font_size, int offset)
{
    return static_cast<int>(
        std::clamp(static_cast<long long>(font_size) + offset, static_cast<long long>(style_ranges::font_size.minimum),
            static_cast<long long>(style_ranges::font_size.maximum)));
}

struct ProjectionFont {
    std::string family = std::string(kDefaultFontFamily);
    int effective_size = kDefaultFontSize; // the global size plus the slide's offset, in pixels
    double scale_x = 1.0;
    double scale_y = 1.0;
    bool operator==(const ProjectionFont&) const = default;
};

struct ProjectionLayout {
    int max_lines = 4;
    int language_gap_px = 28;
    int line_spacing_px = 0;
    int text_margin_px = 20;
    bool operator==(const ProjectionLayout&) const = default;
};

// Text colours and effects: an outline of outline_px drawn in outline_color, a shadow offset by shadow_px.
struct ProjectionTextStyle {
    Rgb fg = kWhite;
    Rgb bg = kBlack;
    int outline_px = 3;
    Rgb outline_color = kBlack;
    int shadow_px = 3;
    Rgb shadow_color = kBlack;
    bool operator==(const ProjectionTextStyle&) const = default;
};

inline constexpr Rgb kDefaultStageForeground { 190, 210, 220 };

// How a stage direction or sound cue is drawn: its own colours, a fraction of the font size, italic or not.
struct ProjectionStageStyle {
    Rgb fg = kDefaultStageForeground;
    Rgb bg = kBlack;
    double font_scale = 0.72;
    bool italic = true;
    bool operator==(const ProjectionStageStyle&) const = default;
};

namespace projection_fields {

    using records::field;
    using records::ranged;

    inline constexpr auto font = std::tuple {
        field("family", &ProjectionFont::family, records::Reading::empty_keeps),
        ranged("effective_size", &ProjectionFont::effective_size, style_ranges::font_size),
        ranged("scale_x", &ProjectionFont::scale_x, style_ranges::font_scale),
        ranged("scale_y", &ProjectionFont::scale_y, style_ranges::font_scale),
    };

    inline constexpr auto layout = std::tuple {
        ranged("max_lines", &ProjectionLayout::max_lines, style_ranges::max_lines),
        ranged("language_gap_px", &ProjectionLayout::language_gap_px, style_ranges::language_gap_px),
        ranged("line_spacing_px", &ProjectionLayout::line_spacing_px, style_ranges::line_spacing_px),
        ranged("text_margin_px", &ProjectionLayout::text_margin_px, style_ranges::text_margin_px),
    };

    inline constexpr auto text_style = std::tuple {
        field("fg", &ProjectionTextStyle::fg),
        field("bg", &ProjectionTextStyle::bg),
        ranged("outline_px", &ProjectionTextStyle::outline_px, style_ranges::outline_px),
        field("outline_color", &ProjectionTextStyle::outline_color),
        ranged("shadow_px", &ProjectionTextStyle::shadow_px, style_ranges::shadow_px),
        field("shadow_color", &ProjectionTextStyle::shadow_color),
    };

    inline constexpr auto stage_style = std::tuple {
        field("fg", &ProjectionStageStyle::fg),
        field("bg", &ProjectionStageStyle::bg),
        ranged("font_scale", &ProjectionStageStyle::font_scale, style_ranges::stage_font_scale),
        field("italic", &ProjectionStageStyle::italic),
    };

    // The style burst's one-number messages: each sets one layout field, as {"MAX_LINES": 4}.
    inline constexpr auto layout_messages = std::tuple {
        ranged("MAX_LINES", &ProjectionLayout::max_lines, style_ranges::max_lines),
        ranged("LANGUAGE_GAP", &ProjectionLayout::language_gap_px, style_ranges::language_gap_px),
        ranged("LINE_SPACING", &ProjectionLayout::line_spacing_px, style_ranges::line_spacing_px),
        ranged("TEXT_MARGIN", &ProjectionLayout::text_margin_px, style_ranges::text_margin_px),
    };

} // namespace projection_fields

// The whole look as the style burst sends it to the projection window: at start, when settings are applied from a
// project or the stored settings, and after a style change.
struct ProjectionLook {
    ProjectionFont font;
    ProjectionLayout layout;
    ProjectionTextStyle style;
    ProjectionStageStyle stage;
    bool show_frame = true;
    std::optional<FrameRect> frame_rect;
    bool operator==(const ProjectionLook&) const = default;
};

// The look a slide is drawn with: `look` (whose font size is the global size) at the slide's effective size.
inline ProjectionLook with_font_size(ProjectionLook look, int effective_size)
{
    look.font.effective_size = effective_size;
    return look;
}

} // namespace vormelle
