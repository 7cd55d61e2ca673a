#pragma once

#include "core/records/field_table.h"
#include "show/show_settings.h"

#include <nlohmann/json_fwd.hpp>

// The one description of ShowSettings: each row is a setting's stored name (in the order a project stores them), its
// range and how a stored value is read back. The normaliser, the writer and the reader of the "settings" group all
// run over this table; what is left to them are the rules between fields.
namespace vormelle {

// The map form of the split settings the flat split fields describe, stored under "split_settings".
nlohmann::ordered_json stored_split_settings(const ShowSettings& settings);

namespace show_settings_fields {

    using records::computed;
    using records::field;
    using records::ranged;
    using records::unstored;
    using enum records::Reading;
    using S = ShowSettings;
    using L = ProjectionLook;
    namespace range = show_ranges;

    // The look's values, stored under the flat names projects have always used.
    template <typename Value> constexpr auto in_font(Value ProjectionFont::*member)
    {
        return records::path(&S::look, &L::font, member);
    }
    template <typename Value> constexpr auto in_layout(Value ProjectionLayout::*member)
    {
        return records::path(&S::look, &L::layout, member);
    }
    template <typename Value> constexpr auto in_text_style(Value ProjectionTextStyle::*member)
    {
        return records::path(&S::look, &L::style, member);
    }
    template <typename Value> constexpr auto in_stage_style(Value ProjectionStageStyle::*member)
    {
        return records::path(&S::look, &L::stage, member);
    }

    inline constexpr auto table = std::tuple {
        field("font_name", in_font(&ProjectionFont::family), empty_keeps),
        ranged("font_size", in_font(&ProjectionFont::effective_size), range::font_size, zero_keeps),
        ranged("font_scale_x", in_font(&ProjectionFont::scale_x), range::font_scale, zero_keeps),
        ranged("font_scale_y", in_font(&ProjectionFont::scale_y), range::font_scale, zero_keeps),
        ranged("max_lines", in_layout(&ProjectionLayout::max_lines), range::max_lines, zero_keeps),
        ranged("language_gap_px", in_layout(&ProjectionLayout::language_gap_px), range::language_gap_px),
        ranged("line_spacing_px", in_layout(&ProjectionLayout::line_spacing_px), range::line_spacing_px),
        // Read as stored (zero keeps): the split step below takes it as the fallback line length, then its own.
        ranged("max_length", &S::max_length, range::max_length, zero_keeps),
        computed("split_settings", &stored_split_settings),
        // The older flat form of the split settings: read when "split_settings" is missing or empty.
        field("split_profile", &S::split_profile, empty_keeps),
        ranged("split_max_lines", &S::split_max_lines, range::split_max_lines, zero_keeps),
        // Bounded by max_length x split_max_lines, a rule between fields.
        field("split_target_chars", &S::split_target_chars),
        field("split_soft_min_chars", &S::split_soft_min_chars, zero_keeps),
        field("split_merge_orphans", &S::split_merge_orphans),
        field("split_preserve_dialogue", &S::split_preserve_dialogue),
        field("show_translation", &S::show_translation),
        // Read with show_translation, which decides an unknown mode.
        field("projection_mode", &S::projection_mode, by_record),
        field("projection_frame_rect", records::path(&S::look, &L::frame_rect)),
        field("show_frame", records::path(&S::look, &L::show_frame)),
        field("text_fg", in_text_style(&ProjectionTextStyle::fg), colour_list),
        field("text_bg", in_text_style(&ProjectionTextStyle::bg), colour_list),
        ranged("outline_px", in_text_style(&ProjectionTextStyle::outline_px), range::outline_px),
        ranged("shadow_px", in_text_style(&ProjectionTextStyle::shadow_px), range::shadow_px),
        ranged("text_margin_px", in_layout(&ProjectionLayout::text_margin_px), range::text_margin_px),
        field("show_stage_directions", &S::show_stage_directions),
        field("show_sound_cues", &S::show_sound_cues),
        field("stage_text_fg", in_stage_style(&ProjectionStageStyle::fg), colour_list),
        field("stage_text_bg", in_stage_style(&ProjectionStageStyle::bg), colour_list),
        ranged(
            "stage_font_scale", in_stage_style(&ProjectionStageStyle::font_scale), range::stage_font_scale, zero_keeps),
        field("stage_italic", in_stage_style(&ProjectionStageStyle::italic)),
        field("ui_current_fg", &S::ui_current_fg),
        field("ui_original_bg", &S::ui_original_bg),
        field("ui_translation_bg", &S::ui_translation_bg),
        field("ui_secondary_bg", &S::ui_secondary_bg),
        ranged("upcoming_count", &S::upcoming_count, range::upcoming_count, zero_keeps),
        field("upcoming_show_stage_directions", &S::upcoming_show_stage_directions),
        field("upcoming_show_sound_cues", &S::upcoming_show_sound_cues),
        field("upcoming_show_other_comments", &S::upcoming_show_other_comments),
        field("upcoming_show_black", &S::upcoming_show_black),
        field("upcoming_skip_hidden_comments", &S::upcoming_skip_hidden_comments),
        ranged("upcoming_font_size", &S::upcoming_font_size, range::upcoming_font_size, zero_keeps),
        ranged("upcoming_stage_font_size", &S::upcoming_stage_font_size, range::upcoming_font_size, zero_keeps),
        ranged("upcoming_line_spacing_px", &S::upcoming_line_spacing_px, range::upcoming_line_spacing_px),
        field("upcoming_text_fg", &S::upcoming_text_fg),
        field("upcoming_bg", &S::upcoming_bg),
        field("upcoming_stage_fg", &S::upcoming_stage_fg),
        field("upcoming_sound_fg", &S::upcoming_sound_fg),
        field("upcoming_black_fg", &S::upcoming_black_fg),
        field("upcoming_index_fg", &S::upcoming_index_fg),
        field("web_projection_host", &S::web_projection_host, empty_keeps),
        ranged("web_projection_port", &S::web_projection_port, range::web_projection_port, zero_keeps),
        field("web_projection_lan", &S::web_projection_lan),
        field("web_projection_public_base_url", &S::web_projection_public_base_url),
        field("audience_mode_enabled", &S::audience_mode_enabled),
        field("audience_channel_original", &S::audience_channel_original),
        field("audience_channel_translation_1", &S::audience_channel_translation_1),
        field("audience_channel_translation_2", &S::audience_channel_translation_2),
        // Held but not stored in the group: the outline and shadow colours have no setter (they stay black), and
        // the translation counter is stored at the top of the project cache.
        unstored(in_text_style(&ProjectionTextStyle::outline_color)),
        unstored(in_text_style(&ProjectionTextStyle::shadow_color)),
        unstored(&S::translation_chars_sent_monthly,
            std::optional<records::RangeOf<long long>>(range::translation_chars_sent_monthly)),
    };

} // namespace show_settings_fields

} // namespace vormelle
