#pragma once

// as_bool, the flag rule of stored settings, is one of the rules of stored values.
#include "core/records/field_table.h"
#include "core/records/stored_values.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vormelle {

inline constexpr std::string_view kDefaultSplitProfile = "theatre_dialogue";
// Keeps verse lines whole and puts two consecutive lines of one speech on a slide when both fit one projected
// line each.
inline constexpr std::string_view kVerseProfile = "verse_two_lines";

// The bounds the show keeps its split settings within (bounded_split_settings).
namespace split_ranges {
    inline constexpr SettingRange<int> max_chars_per_line { 5, 240 };
    inline constexpr SettingRange<int> max_lines { 1, 12 };
    // A slide's target length lies within 1 … characters × lines, its soft minimum within 0 … the same; this is the
    // largest that product can be.
    inline constexpr int max_slide_chars = max_chars_per_line.maximum * max_lines.maximum;
} // namespace split_ranges

// A named set of split defaults the operator picks from.
struct SplitProfile {
    std::string_view name;
    std::string_view label;
    // Share of a slide's maximum length the engine aims at.
    double target_ratio;
    int soft_min_chars_per_slide;
};

// "theatre_dialogue", "balanced", "dense_compact" and "verse_two_lines", in the order the console lists them.
const std::vector<SplitProfile>& split_profiles();

// Fields to replace in a copy of a `SplitSettings`; an absent field keeps the old value.
struct SplitSettingsOverrides {
    std::optional<int> max_chars_per_line = std::nullopt;
    std::optional<int> max_lines = std::nullopt;
    std::optional<int> target_chars_per_slide = std::nullopt;
    std::optional<int> soft_min_chars_per_slide = std::nullopt;
    std::optional<bool> allow_short_dialogue_slides = std::nullopt;
    std::optional<bool> preserve_dialogue_lines = std::nullopt;
    std::optional<bool> split_before_max = std::nullopt;
    std::optional<bool> punctuation_priority = std::nullopt;
    std::optional<bool> merge_orphans = std::nullopt;
    std::optional<int> orphan_min_words = std::nullopt;
    std::optional<int> orphan_min_chars = std::nullopt;
    std::optional<std::string> profile = std::nullopt;
    std::optional<bool> italic_lines_are_stage_directions = std::nullopt;
};

// Every parameter of the split engine. A value record: hold it as a const value and build a new one to change
// it. No bounds are applied here (the show controller bounds what it stores); the derived lengths are always
// at least 1, so the engine accepts any record.
struct SplitSettings {
    int max_chars_per_line = 40;
    int max_lines = 2;
    // Preferred slide length; absent means derived from the profile.
    std::optional<int> target_chars_per_slide;
    // A slide shorter than this is not closed early and counts as tiny when orphans are merged.
    int soft_min_chars_per_slide = 14;
    // Carried, edited and saved with the rest; no rule of the engine depends on it.
    bool allow_short_dialogue_slides = true;
    bool preserve_dialogue_lines = true;
    bool split_before_max = true;
    bool punctuation_priority = true;
    bool merge_orphans = true;
    int orphan_min_words = 3;
    int orphan_min_chars = 12;
    std::string profile = std::string(kDefaultSplitProfile);
    // An import setting kept with the split ones: a line set wholly in italics is prepared as a stage direction.
    bool italic_lines_are_stage_directions = true;

    // max(1, characters per line × max(1, lines)), capped at the largest int.
    int max_total_chars() const;
    // The length the engine aims at: 1 … max_total_chars().
    int target_chars() const;

    // The profile's values for the given line length and line count; an empty name is "theatre_dialogue" and
    // an unknown name gets its values but keeps its own name.
    static SplitSettings for_profile(
        std::string_view profile = kDefaultSplitProfile, int max_chars_per_line = 40, int max_lines = 2);
    SplitSettings with_overrides(const SplitSettingsOverrides& fields) const;

    // The map form saved in projects, keys in their fixed order; "target_chars_per_slide" is the derived target.
    nlohmann::ordered_json to_dict() const;
    // Reads a map leniently: anything that is not a map counts as an empty one, and a value that cannot be read
    // as a number counts as missing.
    static SplitSettings from_dict(const nlohmann::json& data, int fallback_max_chars = 40);

    bool operator==(const SplitSettings&) const = default;
};

// The settings within split_ranges: characters per line and lines each within their range, a target of
// 1 … characters × lines and a soft minimum of 0 … characters × lines.
SplitSettings bounded_split_settings(const SplitSettings& settings);

} // namespace vormelle
