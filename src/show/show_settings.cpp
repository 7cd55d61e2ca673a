/*
 * Keeps a show's settings within bounds and converts them to and from the split engine's record.
 * normalize_show_settings runs the field table's bounds, replaces an unrecognised projection mode
 * with "original" and an empty profile with "theatre_dialogue", then caps the split target and
 * soft minimum by what one slide can hold. current_split_settings builds a SplitSettings from the
 * profile and the show's split values, and store_split_settings writes a bounded SplitSettings
 * back field by field. projection_mode_names gives a fixed list of seven mode names.
 */
#include "show/show_settings.h"

#include "core/script/split_settings.h"
#include "show/project_settings.h"
#include "show/show_settings_fields.h"

#include <algorithm>

namespace vormelle {

// A function-local static, built on the first call, so the returned reference stays valid for the
// rest of the program.
const std::vector<std::string>& projection_mode_names()
{
    static const std::vector<std::string> names { "original", "translation", "secondary", "original_translation",
        "original_secondary", "translation_secondary", "original_translation_secondary" };
    return names;
}

void normalize_show_settings(ShowSettings& settings)
{
    records::bound_fields(show_settings_fields::table, settings);
    if (!is_projection_mode(settings.projection_mode))
        settings.projection_mode = "original";
    // Derived from the mode, so it can never disagree with it: only "original" hides translations,
    // and "original_translation", for example, sets it true.
    settings.show_translation = settings.projection_mode != "original";
    if (settings.split_profile.empty())
        settings.split_profile = "theatre_dialogue";
    // Taken after the field table has run. For example, 40 characters per line and 2 lines give
    // 80, so a target of 120 becomes 80 and a target of 0 becomes 1, while the soft minimum may
    // stay at 0.
    const int slide_characters = settings.max_length * settings.split_max_lines;
    settings.split_target_chars = std::clamp(settings.split_target_chars, 1, slide_characters);
    settings.split_soft_min_chars = std::clamp(settings.split_soft_min_chars, 0, slide_characters);
}

SplitSettings current_split_settings(const ShowSettings& settings)
{
    SplitSettingsOverrides overrides;
    overrides.target_chars_per_slide = settings.split_target_chars;
    overrides.soft_min_chars_per_slide = settings.split_soft_min_chars;
    overrides.merge_orphans = settings.split_merge_orphans;
    overrides.preserve_dialogue_lines = settings.split_preserve_dialogue;
    overrides.italic_lines_are_stage_directions = settings.split_italic_directions;
    // Starts from the profile sized by characters per line and line count, then applies the show's
    // five split values through with_overrides.
    return SplitSettings::for_profile(settings.split_profile, settings.max_length, settings.split_max_lines)
        .with_overrides(overrides);
}

void store_split_settings(ShowSettings& settings, const SplitSettings& split)
{
    // Every stored field is read from the bounded copy, never from `split`. The target comes from
    // target_chars() rather than a stored member.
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

} // namespace vormelle
