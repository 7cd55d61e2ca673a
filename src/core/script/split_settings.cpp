/*
 * Defines the split profiles and the lengths derived from SplitSettings, and converts settings to
 * and from the JSON map saved in projects. for_profile looks a name up in the static profile table
 * and stores the target as a fixed number of characters. from_dict builds on for_profile, and
 * bounded_split_settings builds on target_chars(). Stored values are read through field and
 * integer_value, which turn missing, malformed or out-of-range entries into fallbacks rather than
 * errors.
 */
#include "core/script/split_settings.h"

#include "core/text/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace vormelle {

namespace {

    // Used only by target_chars() when no explicit target is set and the profile name is not in
    // the table, for example after with_overrides has replaced the profile and cleared nothing.
    constexpr double kOtherProfileRatio = 0.9;

    // Linear search of the static table. The returned pointer stays valid for the whole program,
    // because the vector is a function-local static that is never modified.
    const SplitProfile* find_profile(std::string_view name)
    {
        const auto& profiles = split_profiles();
        const auto found = std::find_if(
            profiles.begin(), profiles.end(), [&](const SplitProfile& profile) { return profile.name == name; });
        return found == profiles.end() ? nullptr : &*found;
    }

    // Saturates instead of wrapping, so a stored 5000000000 becomes the largest int.
    int clamp_to_int(long long value)
    {
        return static_cast<int>(
            std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }

    // NaN has no ordering and would make clamp meaningless, so it is mapped to 0 first. Infinities
    // saturate like any other out-of-range value.
    int clamp_to_int(double value)
    {
        if (std::isnan(value))
            return 0;
        return static_cast<int>(
            std::clamp<double>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }

    // The integer a stored value stands for: numbers cut toward zero, numeric strings parsed, booleans as 0
    // and 1; nothing for values that hold no number.
    std::optional<int> integer_value(const nlohmann::json& value)
    {
        if (value.is_boolean())
            return value.get<bool>() ? 1 : 0;
        // Unsigned values above the long long maximum are capped before the cast, so they cannot
        // wrap to a negative number.
        if (value.is_number_unsigned())
            return clamp_to_int(static_cast<long long>(
                std::min<unsigned long long>(value.get<unsigned long long>(), std::numeric_limits<long long>::max())));
        if (value.is_number_integer())
            return clamp_to_int(value.get<long long>());
        if (value.is_number_float())
            return clamp_to_int(std::trunc(value.get<double>()));
        if (value.is_string()) {
            const std::string digits = text::trim(value.get<std::string>());
            // from_chars rejects a leading '+', so it is skipped here; " +17 " trims to "+17" and
            // parses as 17.
            const char* begin = digits.data() + (digits.starts_with('+') ? 1 : 0);
            long long parsed = 0;
            const auto [end, error] = std::from_chars(begin, digits.data() + digits.size(), parsed);
            // An overflowing string still saturates, with its sign choosing the end:
            // "-99999999999999999999" gives the smallest int.
            if (error == std::errc::result_out_of_range)
                return digits.starts_with('-') ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
            // Trailing text such as "12px" is rejected, and so is an empty string or a lone "+",
            // where begin equals end.
            if (error != std::errc() || end != digits.data() + digits.size() || begin == end)
                return std::nullopt;
            return clamp_to_int(parsed);
        }
        return std::nullopt;
    }

    // Returns a reference to one shared null value for a non-object or a missing key. A null is
    // neither boolean, number nor string, so integer_value reads it as nothing.
    const nlohmann::json& field(const nlohmann::json& data, const char* key)
    {
        static const nlohmann::json absent;
        if (!data.is_object())
            return absent;
        const auto found = data.find(key);
        return found == data.end() ? absent : *found;
    }

    // Missing, empty, zero or unreadable values fall back.
    int integer_or(const nlohmann::json& value, int fallback)
    {
        const auto number = integer_value(value);
        // Zero counts as missing, so a stored "0" for max_lines gives the fallback instead of a
        // zero-line slide.
        return number && *number != 0 ? *number : fallback;
    }

} // namespace

// The order of this list is the order the profiles are listed in. The vector is built once, on
// first call.
const std::vector<SplitProfile>& split_profiles()
{
    static const std::vector<SplitProfile> profiles {
        { "theatre_dialogue", "Theatre / dialogue", 0.68, 14 },
        { "balanced", "Balanced", 0.78, 12 },
        { "dense_compact", "Dense / compact", 0.9, 10 },
        // Opt-in: verse lines stay whole, two lines of one speech to a slide (the split engine's own path).
        { kVerseProfile, "Verse: two lines per slide", 0.78, 12 },
    };
    return profiles;
}

int SplitSettings::max_total_chars() const
{
    // The product is formed in long long so that large settings cannot overflow. A line count of
    // zero or less counts as 1, and a negative line length drives the total down to the clamp
    // floor of 1. Example: 40 × 2 = 80.
    const long long total = static_cast<long long>(max_chars_per_line) * std::max(1, max_lines);
    return static_cast<int>(std::clamp<long long>(total, 1, std::numeric_limits<int>::max()));
}

int SplitSettings::target_chars() const
{
    const int total = max_total_chars();
    // An explicit target is kept but forced into 1 … total; a target of 0 becomes 1, and 500 with
    // a total of 80 becomes 80.
    if (target_chars_per_slide)
        return std::max(1, std::min(total, *target_chars_per_slide));
    const SplitProfile* known = find_profile(profile);
    const double ratio = known ? known->target_ratio : kOtherProfileRatio;
    // Example with a total of 80: the theatre profile gives floor(80 × 0.68) = 54, balanced gives
    // 62 and dense gives 72.
    return std::max(1, std::min(total, static_cast<int>(std::floor(total * ratio))));
}

SplitSettings SplitSettings::for_profile(std::string_view profile, int max_chars_per_line, int max_lines)
{
    SplitSettings settings;
    settings.max_chars_per_line = max_chars_per_line;
    settings.max_lines = max_lines;
    settings.profile = profile.empty() ? std::string(kDefaultSplitProfile) : std::string(profile);
    // Unknown names are read as the theatre profile.
    const SplitProfile* known = find_profile(settings.profile);
    // The default name is in the table, so this second lookup finds an entry, and known is not
    // null below.
    if (!known)
        known = find_profile(kDefaultSplitProfile);
    // The target is stored as a number and not left to the ratio. A later change of line length
    // through with_overrides keeps this value, and target_chars() clamps it to the new maximum.
    settings.target_chars_per_slide = static_cast<int>(std::floor(settings.max_total_chars() * known->target_ratio));
    settings.soft_min_chars_per_slide = known->soft_min_chars_per_slide;
    settings.merge_orphans = true;
    return settings;
}

SplitSettings SplitSettings::with_overrides(const SplitSettingsOverrides& fields) const
{
    SplitSettings copy = *this;
    copy.max_chars_per_line = fields.max_chars_per_line.value_or(copy.max_chars_per_line);
    copy.max_lines = fields.max_lines.value_or(copy.max_lines);
    // An absent override leaves an explicit target, or the lack of one, unchanged. Changing the
    // profile here does not recompute the target.
    if (fields.target_chars_per_slide)
        copy.target_chars_per_slide = fields.target_chars_per_slide;
    copy.soft_min_chars_per_slide = fields.soft_min_chars_per_slide.value_or(copy.soft_min_chars_per_slide);
    copy.allow_short_dialogue_slides = fields.allow_short_dialogue_slides.value_or(copy.allow_short_dialogue_slides);
    copy.preserve_dialogue_lines = fields.preserve_dialogue_lines.value_or(copy.preserve_dialogue_lines);
    copy.split_before_max = fields.split_before_max.value_or(copy.split_before_max);
    copy.punctuation_priority = fields.punctuation_priority.value_or(copy.punctuation_priority);
    copy.merge_orphans = fields.merge_orphans.value_or(copy.merge_orphans);
    copy.orphan_min_words = fields.orphan_min_words.value_or(copy.orphan_min_words);
    copy.orphan_min_chars = fields.orphan_min_chars.value_or(copy.orphan_min_chars);
    copy.profile = fields.profile.value_or(copy.profile);
    copy.italic_lines_are_stage_directions
        = fields.italic_lines_are_stage_directions.value_or(copy.italic_lines_are_stage_directions);
    return copy;
}

nlohmann::ordered_json SplitSettings::to_dict() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["profile"] = profile;
    map["max_chars_per_line"] = max_chars_per_line;
    map["max_lines"] = max_lines;
    map["max_total_chars"] = max_total_chars();
    // The derived target is written, not the optional field, so a map saved by this method and
    // read back by from_dict always carries an explicit target.
    map["target_chars_per_slide"] = target_chars();
    map["soft_min_chars_per_slide"] = soft_min_chars_per_slide;
    map["allow_short_dialogue_slides"] = allow_short_dialogue_slides;
    map["preserve_dialogue_lines"] = preserve_dialogue_lines;
    map["split_before_max"] = split_before_max;
    map["punctuation_priority"] = punctuation_priority;
    map["merge_orphans"] = merge_orphans;
    map["orphan_min_words"] = orphan_min_words;
    map["orphan_min_chars"] = orphan_min_chars;
    map["italic_lines_are_stage_directions"] = italic_lines_are_stage_directions;
    return map;
}

SplitSettings SplitSettings::from_dict(const nlohmann::json& data, int fallback_max_chars)
{
    const nlohmann::json& profile_value = field(data, "profile");
    // A profile stored as a non-string counts as missing, and so does an empty one.
    std::string profile = profile_value.is_string() ? profile_value.get<std::string>() : std::string();
    if (profile.empty())
        profile = std::string(kDefaultSplitProfile);

    // Lengths go through integer_or, so a missing, zero or unreadable max_lines becomes 2 and a
    // missing max_chars_per_line becomes fallback_max_chars.
    SplitSettings settings = for_profile(profile, integer_or(field(data, "max_chars_per_line"), fallback_max_chars),
        integer_or(field(data, "max_lines"), 2));
    // This uses integer_value and not integer_or, so a stored 0 is kept as an explicit target,
    // which target_chars() later raises to 1.
    if (const auto target = integer_value(field(data, "target_chars_per_slide")))
        settings.target_chars_per_slide = *target;
    settings.soft_min_chars_per_slide
        = integer_or(field(data, "soft_min_chars_per_slide"), settings.soft_min_chars_per_slide);
    settings.orphan_min_words = integer_or(field(data, "orphan_min_words"), settings.orphan_min_words);
    settings.orphan_min_chars = integer_or(field(data, "orphan_min_chars"), settings.orphan_min_chars);
    // Each flag falls back to the value for_profile has just set when the stored entry cannot be
    // read as a flag.
    settings.allow_short_dialogue_slides
        = as_bool(field(data, "allow_short_dialogue_slides"), settings.allow_short_dialogue_slides);
    settings.preserve_dialogue_lines
        = as_bool(field(data, "preserve_dialogue_lines"), settings.preserve_dialogue_lines);
    settings.split_before_max = as_bool(field(data, "split_before_max"), settings.split_before_max);
    settings.punctuation_priority = as_bool(field(data, "punctuation_priority"), settings.punctuation_priority);
    settings.merge_orphans = as_bool(field(data, "merge_orphans"), settings.merge_orphans);
    settings.italic_lines_are_stage_directions
        = as_bool(field(data, "italic_lines_are_stage_directions"), settings.italic_lines_are_stage_directions);
    return settings;
}

SplitSettings bounded_split_settings(const SplitSettings& settings)
{
    SplitSettings bounded = settings;
    bounded.max_chars_per_line = std::clamp(settings.max_chars_per_line, split_ranges::max_chars_per_line.minimum,
        split_ranges::max_chars_per_line.maximum);
    bounded.max_lines
        = std::clamp(settings.max_lines, split_ranges::max_lines.minimum, split_ranges::max_lines.maximum);
    if (bounded.profile.empty())
        bounded.profile = std::string(kDefaultSplitProfile);
    // Both factors are now in range, so the product is at most 240 × 12 = 2880 and cannot
    // overflow.
    const int total = bounded.max_chars_per_line * bounded.max_lines;
    // The target is taken from the unbounded settings, then clamped to the bounded total. Example:
    // 300 per line and 2 lines on the theatre profile gives a target of floor(600 × 0.68) = 408,
    // and the bounded total of 240 × 2 = 480 keeps it at 408. The result is always an explicit
    // target.
    bounded.target_chars_per_slide = std::clamp(settings.target_chars(), 1, total);
    bounded.soft_min_chars_per_slide = std::clamp(settings.soft_min_chars_per_slide, 0, total);
    return bounded;
}

} // namespace vormelle
