/*
 * Writes a ShowSettings into the project's "settings" JSON group and reads such a group back over
 * existing settings. GroupReader wraps the group and offers one reading rule per kind of value:
 * clamped integer, non-zero number, flag, non-empty text and colour. Most of these rules leave the
 * target untouched when the key is missing or unusable. read_show_settings_group applies the rules
 * key by key, then derives the split settings, the projection mode and the frame rectangle, and
 * finishes with normalize_show_settings. Split fields are written both as a nested split_settings
 * map and as flat keys, and reading prefers a non-empty nested map.
 */
#include "show/project_settings.h"

#include "core/project/project_state.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

namespace vormelle {

namespace {

    using project_values::to_integer;
    using project_values::to_number;
    using project_values::to_text;

    nlohmann::ordered_json colour(const RgbColor& value)
    {
        // Colours are stored as three-element arrays, the form GroupReader::colour reads back.
        return nlohmann::ordered_json::array({ value[0], value[1], value[2] });
    }

    // Reads one group; `find` gives absent for a missing key.
    class GroupReader {
    public:
        // Holds a reference, so the group must outlive the reader; each reader here is a local
        // over the caller's argument.
        explicit GroupReader(const nlohmann::json& group)
            : m_group(group)
        {
        }

        const nlohmann::json* find(const char* key) const
        {
            // A non-object group answers every key as missing, which is how anything but a map
            // reads as an empty group.
            if (!m_group.is_object())
                return nullptr;
            const auto found = m_group.find(key);
            return found == m_group.end() ? nullptr : &*found;
        }

        bool has(const char* key) const { return find(key) != nullptr; }

        // A present, non-null value converted to an integer.
        std::optional<long long> integer(const char* key) const
        {
            const auto* value = find(key);
            // A present null counts as missing, so integer(key) has no value for it.
            return value && !value->is_null() ? to_integer(*value) : std::nullopt;
        }

        // Unlike non_zero, a stored 0 is accepted; e.g. line_spacing_px 500 with range 0..120
        // gives 120, and -4 gives 0.
        void clamped(const char* key, int& target, int minimum, int maximum) const
        {
            if (const auto value = integer(key))
                target = static_cast<int>(std::clamp<long long>(*value, minimum, maximum));
        }

        // Zero (or a value that is not a number) keeps the current value.
        void non_zero(const char* key, int& target, int minimum, int maximum) const
        {
            // E.g. upcoming_count 0 keeps the current count, and 200 becomes 80 with range 1..80.
            if (const auto value = integer(key); value && *value != 0)
                target = static_cast<int>(std::clamp<long long>(*value, minimum, maximum));
        }

        // Same rule for doubles via to_number; e.g. stage_font_scale 2.0 clamps to 1.5, and 0
        // keeps the current scale.
        void non_zero(const char* key, double& target, double minimum, double maximum) const
        {
            const auto* value = find(key);
            if (!value || value->is_null())
                return;
            if (const auto number = to_number(*value); number && *number != 0)
                target = std::clamp(*number, minimum, maximum);
        }

        void flag(const char* key, bool& target) const
        {
            // Unlike the other readers, a present null is not skipped but handed to as_bool, so
            // any present key sets the flag.
            if (const auto* value = find(key))
                target = as_bool(*value, false);
        }

        void non_empty_text(const char* key, std::string& target) const
        {
            // Null, and text that converts to empty, keep the current string.
            const auto* value = find(key);
            if (!value || value->is_null())
                return;
            if (std::string text = to_text(*value); !text.empty())
                target = std::move(text);
        }

        // All three components must convert to integers, or nothing changes. Each is clamped to
        // 0..255 and the target is assigned only at the end, so a bad third component leaves it
        // whole; e.g. [300, -5, 10] gives {255, 0, 10}.
        void colour(const char* key, RgbColor& target) const
        {
            const auto* value = find(key);
            if (!value || !value->is_array() || value->size() != 3)
                return;
            RgbColor read {};
            for (std::size_t index = 0; index < 3; ++index) {
                const auto component = to_integer((*value)[index]);
                if (!component)
                    return;
                read[index] = static_cast<int>(std::clamp<long long>(*component, 0, 255));
            }
            target = read;
        }

    private:
        const nlohmann::json& m_group;
    };

    // Full-int bounds here only keep the cast to int in range; tighter ranges come from the
    // bounding steps that follow.
    constexpr int int_max = std::numeric_limits<int>::max();
    constexpr int int_min = std::numeric_limits<int>::min();

    void read_split_settings(const GroupReader& group, ShowSettings& settings)
    {
        SplitSettings split;
        const auto* stored = group.find("split_settings");
        // A non-empty nested map is read whole, and the flat split keys are then ignored; an empty
        // map falls through to the flat keys.
        if (stored && stored->is_object() && !stored->empty()) {
            split = SplitSettings::from_dict(*stored, settings.max_length);
        } else {
            // Otherwise each flat key is read over its current value, and the profile plus max
            // lines build split settings with the overrides laid on top.
            std::string profile = settings.split_profile;
            group.non_empty_text("split_profile", profile);
            int lines = settings.split_max_lines;
            group.non_zero("split_max_lines", lines, int_min, int_max);
            SplitSettingsOverrides overrides;
            int target = settings.split_target_chars;
            // A target of 0 is accepted here, whereas a zero split_max_lines or soft minimum keeps
            // the current value.
            group.clamped("split_target_chars", target, int_min, int_max);
            overrides.target_chars_per_slide = target;
            int soft_min = settings.split_soft_min_chars;
            group.non_zero("split_soft_min_chars", soft_min, int_min, int_max);
            overrides.soft_min_chars_per_slide = soft_min;
            bool merge = settings.split_merge_orphans;
            group.flag("split_merge_orphans", merge);
            overrides.merge_orphans = merge;
            bool preserve = settings.split_preserve_dialogue;
            group.flag("split_preserve_dialogue", preserve);
            overrides.preserve_dialogue_lines = preserve;
            split = SplitSettings::for_profile(profile, settings.max_length, lines).with_overrides(overrides);
        }
        // Both paths pass through bounded_split_settings, and the flat fields, max_length
        // included, are rewritten from its result, so they hold bounded values.
        const SplitSettings bounded = bounded_split_settings(split);
        settings.max_length = bounded.max_chars_per_line;
        settings.split_max_lines = bounded.max_lines;
        settings.split_target_chars = bounded.target_chars();
        settings.split_soft_min_chars = bounded.soft_min_chars_per_slide;
        settings.split_profile = bounded.profile;
        settings.split_merge_orphans = bounded.merge_orphans;
        settings.split_preserve_dialogue = bounded.preserve_dialogue_lines;
        settings.split_italic_directions = bounded.italic_lines_are_stage_directions;
    }

    void read_frame_rect(const GroupReader& group, ShowSettings& settings)
    {
        // The rect changes only when the key holds four entries that are all finite numbers;
        // anything else, null included, leaves the current rect.
        const auto* value = group.find("projection_frame_rect");
        if (!value || !value->is_array() || value->size() != 4)
            return;
        std::array<int, 4> numbers {};
        for (std::size_t index = 0; index < 4; ++index) {
            const auto& element = (*value)[index];
            if (!element.is_number() || !std::isfinite(element.get<double>()))
                return;
            // Each entry is truncated and kept within ±1e9 before the int cast, so 12.9 becomes 12
            // and 5e12 becomes 1000000000.
            numbers[index] = static_cast<int>(std::clamp(std::trunc(element.get<double>()), -1e9, 1e9));
        }
        // Width and height are raised to the frame minimums, while x and y may stay negative.
        settings.projection_frame_rect = FrameRect { numbers[0], numbers[1],
            std::max(numbers[2], show_ranges::frame_min_width), std::max(numbers[3], show_ranges::frame_min_height) };
    }

} // namespace

SplitSettings current_split_settings(const ShowSettings& settings)
{
    // Builds the same way as the flat-key reading path, plus the italic stage-direction override
    // that path does not read.
    SplitSettingsOverrides overrides;
    overrides.target_chars_per_slide = settings.split_target_chars;
    overrides.soft_min_chars_per_slide = settings.split_soft_min_chars;
    overrides.merge_orphans = settings.split_merge_orphans;
    overrides.preserve_dialogue_lines = settings.split_preserve_dialogue;
    overrides.italic_lines_are_stage_directions = settings.split_italic_directions;
    return SplitSettings::for_profile(settings.split_profile, settings.max_length, settings.split_max_lines)
        .with_overrides(overrides);
}

nlohmann::ordered_json show_settings_group(const ShowSettings& s)
{
    // The ordered map writes keys in this order. Split settings appear twice, nested and flat, and
    // reading prefers the nested map.
    nlohmann::ordered_json group = nlohmann::ordered_json::object();
    group["font_name"] = s.prompter_font_name;
    group["font_size"] = s.font_size;
    group["font_scale_x"] = s.font_scale_x;
    group["font_scale_y"] = s.font_scale_y;
    group["max_lines"] = s.max_lines;
    group["language_gap_px"] = s.language_gap_px;
    group["line_spacing_px"] = s.line_spacing_px;
    group["max_length"] = s.max_length;
    group["split_settings"] = current_split_settings(s).to_dict();
    group["split_profile"] = s.split_profile;
    group["split_max_lines"] = s.split_max_lines;
    group["split_target_chars"] = s.split_target_chars;
    group["split_soft_min_chars"] = s.split_soft_min_chars;
    group["split_merge_orphans"] = s.split_merge_orphans;
    group["split_preserve_dialogue"] = s.split_preserve_dialogue;
    group["show_translation"] = s.show_translation;
    group["projection_mode"] = s.projection_mode;
    // An absent rect is written as null, which read_frame_rect skips, so reading it back keeps
    // whatever rect is current.
    if (s.projection_frame_rect) {
        const FrameRect& rect = *s.projection_frame_rect;
        group["projection_frame_rect"] = nlohmann::ordered_json::array({ rect.x, rect.y, rect.width, rect.height });
    } else {
        group["projection_frame_rect"] = nullptr;
    }
    group["show_frame"] = s.show_frame;
    group["text_fg"] = colour(s.text_fg);
    group["text_bg"] = colour(s.text_bg);
    group["outline_px"] = s.outline_px;
    group["shadow_px"] = s.shadow_px;
    group["text_margin_px"] = s.text_margin_px;
    group["show_stage_directions"] = s.show_stage_directions;
    group["show_sound_cues"] = s.show_sound_cues;
    group["stage_text_fg"] = colour(s.stage_text_fg);
    group["stage_text_bg"] = colour(s.stage_text_bg);
    group["stage_font_scale"] = s.stage_font_scale;
    group["stage_italic"] = s.stage_italic;
    group["ui_current_fg"] = colour(s.ui_current_fg);
    group["ui_original_bg"] = colour(s.ui_original_bg);
    group["ui_translation_bg"] = colour(s.ui_translation_bg);
    group["ui_secondary_bg"] = colour(s.ui_secondary_bg);
    group["upcoming_count"] = s.upcoming_count;
    group["upcoming_show_stage_directions"] = s.upcoming_show_stage_directions;
    group["upcoming_show_sound_cues"] = s.upcoming_show_sound_cues;
    group["upcoming_show_other_comments"] = s.upcoming_show_other_comments;
    group["upcoming_show_black"] = s.upcoming_show_black;
    group["upcoming_skip_hidden_comments"] = s.upcoming_skip_hidden_comments;
    group["upcoming_font_size"] = s.upcoming_font_size;
    group["upcoming_stage_font_size"] = s.upcoming_stage_font_size;
    group["upcoming_line_spacing_px"] = s.upcoming_line_spacing_px;
    group["upcoming_text_fg"] = colour(s.upcoming_text_fg);
    group["upcoming_bg"] = colour(s.upcoming_bg);
    group["upcoming_stage_fg"] = colour(s.upcoming_stage_fg);
    group["upcoming_sound_fg"] = colour(s.upcoming_sound_fg);
    group["upcoming_black_fg"] = colour(s.upcoming_black_fg);
    group["upcoming_index_fg"] = colour(s.upcoming_index_fg);
    group["web_projection_host"] = s.web_projection_host;
    group["web_projection_port"] = s.web_projection_port;
    group["web_projection_lan"] = s.web_projection_lan;
    group["web_projection_public_base_url"] = s.web_projection_public_base_url;
    group["audience_mode_enabled"] = s.audience_mode_enabled;
    group["audience_channel_original"] = s.audience_channel_original;
    group["audience_channel_translation_1"] = s.audience_channel_translation_1;
    group["audience_channel_translation_2"] = s.audience_channel_translation_2;
    return group;
}

void read_show_settings_group(const nlohmann::json& data, ShowSettings& s)
{
    const GroupReader group(data);
    group.non_empty_text("font_name", s.prompter_font_name);
    // Sizes, scales and limits use non_zero, so a stored 0 keeps the current value; gaps, spacings
    // and margins below use clamped and accept 0.
    group.non_zero("font_size", s.font_size, int_min, int_max);
    group.non_zero("font_scale_x", s.font_scale_x, -1e9, 1e9);
    group.non_zero("font_scale_y", s.font_scale_y, -1e9, 1e9);
    group.non_zero("max_lines", s.max_lines, int_min, int_max);
    group.clamped("language_gap_px", s.language_gap_px, 0, 240);
    group.clamped("line_spacing_px", s.line_spacing_px, 0, 120);
    group.non_zero("max_length", s.max_length, int_min, int_max);
    group.clamped("outline_px", s.outline_px, int_min, int_max);
    group.clamped("shadow_px", s.shadow_px, int_min, int_max);
    group.clamped("text_margin_px", s.text_margin_px, 0, 240);
    group.non_zero("stage_font_scale", s.stage_font_scale, 0.3, 1.5);
    group.non_zero("upcoming_count", s.upcoming_count, 1, 80);
    group.non_zero("upcoming_font_size", s.upcoming_font_size, 8, 28);
    group.non_zero("upcoming_stage_font_size", s.upcoming_stage_font_size, 8, 28);
    group.clamped("upcoming_line_spacing_px", s.upcoming_line_spacing_px, 0, 40);
    group.non_empty_text("web_projection_host", s.web_projection_host);
    // A port outside 1..65535 is clamped into it; 0 keeps the current port.
    group.non_zero("web_projection_port", s.web_projection_port, 1, 65535);
    // The public base URL is the one text setting where any present value, empty or null included,
    // replaces the current one.
    if (const auto* url = group.find("web_projection_public_base_url"))
        s.web_projection_public_base_url = to_text(*url);

    // Each listed key, when present, sets its flag through GroupReader::flag.
    for (auto [key, target] : std::initializer_list<std::pair<const char*, bool*>> {
             { "show_frame", &s.show_frame },
             { "show_stage_directions", &s.show_stage_directions },
             { "show_sound_cues", &s.show_sound_cues },
             { "stage_italic", &s.stage_italic },
             { "upcoming_show_stage_directions", &s.upcoming_show_stage_directions },
             { "upcoming_show_sound_cues", &s.upcoming_show_sound_cues },
             { "upcoming_show_other_comments", &s.upcoming_show_other_comments },
             { "upcoming_show_black", &s.upcoming_show_black },
             { "upcoming_skip_hidden_comments", &s.upcoming_skip_hidden_comments },
             { "web_projection_lan", &s.web_projection_lan },
             { "audience_mode_enabled", &s.audience_mode_enabled },
             { "audience_channel_original", &s.audience_channel_original },
             { "audience_channel_translation_1", &s.audience_channel_translation_1 },
             { "audience_channel_translation_2", &s.audience_channel_translation_2 },
         })
        group.flag(key, *target);

    // Each colour changes only when its stored array fully converts.
    for (auto [key, target] : std::initializer_list<std::pair<const char*, RgbColor*>> {
             { "text_fg", &s.text_fg },
             { "text_bg", &s.text_bg },
             { "stage_text_fg", &s.stage_text_fg },
             { "stage_text_bg", &s.stage_text_bg },
             { "ui_current_fg", &s.ui_current_fg },
             { "ui_original_bg", &s.ui_original_bg },
             { "ui_translation_bg", &s.ui_translation_bg },
             { "ui_secondary_bg", &s.ui_secondary_bg },
             { "upcoming_text_fg", &s.upcoming_text_fg },
             { "upcoming_bg", &s.upcoming_bg },
             { "upcoming_stage_fg", &s.upcoming_stage_fg },
             { "upcoming_sound_fg", &s.upcoming_sound_fg },
             { "upcoming_black_fg", &s.upcoming_black_fg },
             { "upcoming_index_fg", &s.upcoming_index_fg },
         })
        group.colour(key, *target);

    // Runs after max_length has been read above, because both split paths build from
    // settings.max_length and then overwrite it with the bounded value.
    read_split_settings(group, s);

    // A valid stored mode wins. Otherwise, if the group has show_translation or any
    // projection_mode key at all, the mode follows the flag; with neither key the current mode
    // stays. E.g. {"projection_mode": "bogus", "show_translation": true} gives "translation".
    bool show_translation = s.show_translation;
    group.flag("show_translation", show_translation);
    const auto* mode = group.find("projection_mode");
    if (mode && mode->is_string() && is_projection_mode(mode->get<std::string>()))
        s.projection_mode = mode->get<std::string>();
    else if (group.has("show_translation") || mode)
        s.projection_mode = show_translation ? "translation" : "original";
    // show_translation is re-derived from the mode, so the two agree after a read; any mode but
    // "original" counts as showing the translation.
    s.show_translation = s.projection_mode != "original";

    read_frame_rect(group, s);
    // Runs last so its ranges see the fully read values, including the split fields and the frame
    // rect.
    normalize_show_settings(s);
}

} // namespace vormelle
