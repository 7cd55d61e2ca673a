#pragma once

#include "core/projection/projection_look.h"
#include "core/script/split_settings.h"
#include "output/projection_modes.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vormelle {

// Every setting a project carries, with its default. Ranges below are what normalize_show_settings enforces; the
// setters of the controller clamp to them, never reject. How each is stored and read back is its row in
// show_settings_fields.h.
struct ShowSettings {
    // How the projection draws: the one record of font, layout, text and stage styles and the frame that the style
    // burst, the packets, preflight and the window share (core/projection/projection_look.h). Its font size is the
    // global size (look.font.effective_size): a slide's offset is added when the slide is projected. Its outline
    // and shadow colours have no setter (they stay black) and are not stored.
    ProjectionLook look;
    std::string projection_mode = "original";
    bool show_translation = false; // true exactly when projection_mode is not "original"

    // Cue slides on the projection (their style is look.stage).
    bool show_stage_directions = false;
    bool show_sound_cues = false;

    // Console.
    RgbColor ui_current_fg { 233, 238, 242 };
    RgbColor ui_original_bg { 15, 20, 24 };
    RgbColor ui_translation_bg { 14, 24, 28 };
    RgbColor ui_secondary_bg { 18, 18, 31 };
    int upcoming_count = 18;
    bool upcoming_show_stage_directions = true;
    bool upcoming_show_sound_cues = true;
    bool upcoming_show_other_comments = true;
    bool upcoming_show_black = true;
    bool upcoming_skip_hidden_comments = true;
    int upcoming_font_size = 11;
    int upcoming_stage_font_size = 10;
    int upcoming_line_spacing_px = 3;
    RgbColor upcoming_text_fg { 226, 234, 240 };
    RgbColor upcoming_bg { 15, 20, 24 };
    RgbColor upcoming_stage_fg { 150, 190, 215 };
    RgbColor upcoming_sound_fg { 220, 186, 96 };
    RgbColor upcoming_black_fg { 255, 120, 120 };
    RgbColor upcoming_index_fg { 145, 158, 168 };

    // Web output.
    std::string web_projection_host = "127.0.0.1";
    int web_projection_port = 8080;
    bool web_projection_lan = false;
    std::string web_projection_public_base_url;
    bool audience_mode_enabled = false;
    bool audience_channel_original = true;
    bool audience_channel_translation_1 = true;
    bool audience_channel_translation_2 = true;

    // Splitting (characters per line, lines per slide, target and soft minimum characters per slide).
    int max_length = 40;
    std::string split_profile = "theatre_dialogue";
    int split_max_lines = 2;
    int split_target_chars = 54; // 40 x 2 x 0.68, rounded down
    int split_soft_min_chars = 14;
    bool split_merge_orphans = true;
    bool split_preserve_dialogue = true;
    bool split_italic_directions = true;

    // Translation.
    std::string selected_language = "fr";
    std::string secondary_language = "en";
    std::string original_language = "auto";
    std::string translation_provider = "local_fallback";
    std::vector<std::string> available_languages;
    std::string translation_language_source = "local fallback";
    std::string translation_language_last_error;
    long long translation_chars_sent_monthly = 0;
    bool auto_translate_enabled = false;

    // The global font size, the size of a slide without offset.
    int prompter_font_size() const { return look.font.effective_size; }
};

namespace show_ranges {
    using namespace style_ranges;
    inline constexpr SettingRange<int> upcoming_count { 1, 80 };
    inline constexpr SettingRange<int> upcoming_font_size { 8, 28 };
    inline constexpr SettingRange<int> upcoming_line_spacing_px { 0, 40 };
    inline constexpr SettingRange<int> web_projection_port { 1, 65535 };
    inline constexpr SettingRange<int> max_length = split_ranges::max_chars_per_line;
    inline constexpr SettingRange<int> split_max_lines = split_ranges::max_lines;
    inline constexpr SettingRange<long long> translation_chars_sent_monthly { 0,
        std::numeric_limits<long long>::max() };
} // namespace show_ranges

// The seven projection modes, in their fixed order.
const std::vector<std::string>& projection_mode_names();

// Clamps every ranged setting, colour components and the frame size, and restores the invariants: an unknown
// projection mode becomes "original", show_translation follows the mode, an empty split profile becomes
// "theatre_dialogue", and the split target and soft minimum stay within max_length x split_max_lines.
void normalize_show_settings(ShowSettings& settings);

// Whether a settings change is a change of the project (marks it unsaved) or only of what the console shows.
enum class SettingsChange { project, display_only };

} // namespace vormelle
