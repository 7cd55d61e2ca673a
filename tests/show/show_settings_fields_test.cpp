// The settings' field table drives the writer, the reader and the normaliser: every stored setting comes back as
// written, every ranged one is clamped to the range the setters use, and the group keeps its stored order.
#include "show/project_settings.h"
#include "show/show_settings_fields.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vormelle {
namespace {

    using Json = nlohmann::json;
    using records::Reading;

    // A value of the field's kind, in its range and different from its default.
    template <typename Value, typename Range>
    Value other_value(const std::string& key, const Value& current, const std::optional<Range>& range)
    {
        // The branch is chosen at compile time from the field's value type. An int with a range
        // takes one below the maximum, or one above the minimum when that equals the current
        // value: for a range 0 to 10, current 9 gives 1 and any other value gives 9. A double
        // takes its range's midpoint, which can equal the default. A kind not listed comes back
        // unchanged. The round-trip test's ASSERT_NE reports both of those cases.
        if constexpr (std::is_same_v<Value, bool>) {
            return !current;
        } else if constexpr (std::is_same_v<Value, int>) {
            if (!range)
                return current + 1;
            return range->maximum - 1 != current ? range->maximum - 1 : range->minimum + 1;
        } else if constexpr (std::is_same_v<Value, double>) {
            return range ? (range->minimum + range->maximum) / 2 : current + 0.5;
        } else if constexpr (std::is_same_v<Value, std::string>) {
            return "other " + key;
        } else if constexpr (std::is_same_v<Value, RgbColor>) {
            // Only the first component changes: it becomes 2 if it was 1 and 1 otherwise, so it
            // always differs from the current one. The Rgb branch does the same with r.
            return RgbColor { current[0] == 1 ? 2 : 1, 2, 3 };
        } else if constexpr (std::is_same_v<Value, Rgb>) {
            return Rgb { static_cast<std::uint8_t>(current.r == 1 ? 2 : 1), 2, 3 };
        } else if constexpr (std::is_same_v<Value, std::optional<FrameRect>>) {
            // Whatever frame is current, set or not, is replaced by this fixed rectangle.
            return FrameRect { 12, 34, 640, 120 };
        } else {
            return current;
        }
    }

    // Settings whose meaning ties them to another: the mode must be one of the modes, and show_translation follows
    // the mode.
    const std::map<std::string, std::function<void(ShowSettings&)>> kCompanions {
        { "projection_mode", [](ShowSettings& s) { s.projection_mode = "original_secondary"; } },
        { "show_translation", [](ShowSettings& s) { s.projection_mode = "translation"; } },
    };

    TEST(ShowSettingsFields, EveryStoredSettingComesBackAsWritten)
    {
        const ShowSettings defaults;
        // for_each_field hands each table entry to the generic lambda. The if constexpr keeps only
        // field entries, and an entry with an empty key is not stored, so it is skipped.
        records::for_each_field(show_settings_fields::table, [&](const auto& entry) {
            if constexpr (records::is_field<std::decay_t<decltype(entry)>>) {
                if (entry.key.empty())
                    return;
                const std::string key(entry.key);
                ShowSettings written;
                entry.of(written) = other_value(key, entry.of(defaults), entry.range);
                // The companion runs after the new value is set. For projection_mode it replaces
                // the text "other projection_mode" with a real mode. For show_translation it sets
                // the mode the flipped flag must follow, so normalising keeps the flip.
                if (const auto companion = kCompanions.find(key); companion != kCompanions.end())
                    companion->second(written);
                // Normalising first makes written hold what the setters would keep, so the later
                // comparison tests the file round trip, not the clamping. An ASSERT inside the
                // lambda returns only from the lambda, so a failure stops just this entry.
                normalize_show_settings(written);
                ASSERT_NE(entry.of(written), entry.of(defaults)) << key << " has no other value to write";

                ShowSettings read;
                // Writes the group, converts it to nlohmann JSON and reads it into fresh default
                // settings.
                read_show_settings_group(Json(show_settings_group(written)), read);
                EXPECT_EQ(entry.of(read), entry.of(written)) << key;
            }
        });
    }

    // Out-of-range values as an older or damaged file holds them, without the split settings map (so the flat split
    // keys are read): each comes back at the bound of the range the setters clamp to.
    TEST(ShowSettingsFields, OutOfRangeValuesAreClampedToTheSettersRanges)
    {
        records::for_each_field(show_settings_fields::table, [&](const auto& entry) {
            using Entry = std::decay_t<decltype(entry)>;
            if constexpr (
                records::is_field<
                    Entry> && std::is_arithmetic_v<typename Entry::value_type> && !std::is_same_v<typename Entry::value_type, bool>) {
                // Only numeric, non-bool fields can be pushed past a bound, and a stored field
                // without a range has no bound to check.
                if (entry.key.empty() || !entry.range)
                    return;
                const std::string key(entry.key);
                for (const bool above : { true, false }) {
                    Json group = Json(show_settings_group(ShowSettings {}));
                    group.erase("split_settings");
                    // The value sits 1000 past either bound: with a range 1 to 12 the file holds
                    // 1012 or -999, and the read must give 12 or 1.
                    group[key] = above ? entry.range->maximum + 1000 : entry.range->minimum - 1000;
                    ShowSettings read;
                    read_show_settings_group(group, read);
                    EXPECT_EQ(entry.of(read), above ? entry.range->maximum : entry.range->minimum)
                        << key << (above ? " above" : " below");
                }
            }
        });
    }

    TEST(ShowSettingsFields, AZeroKeepsTheCurrentValueWhereTheTableSaysSo)
    {
        records::for_each_field(show_settings_fields::table, [&](const auto& entry) {
            using Entry = std::decay_t<decltype(entry)>;
            if constexpr (
                records::is_field<
                    Entry> && std::is_arithmetic_v<typename Entry::value_type> && !std::is_same_v<typename Entry::value_type, bool>) {
                // Fields read by_record are left out. For the rest, the table's reading says
                // whether a stored zero keeps the value already in the settings or is taken like
                // any other number.
                if (entry.key.empty() || entry.reading == Reading::by_record)
                    return;
                const std::string key(entry.key);
                ShowSettings current;
                Json group = Json(show_settings_group(current));
                group.erase("split_settings");
                group[key] = 0;
                // read starts as a copy of current, so a value that zero keeps can be seen after
                // reading.
                ShowSettings read = current;
                read_show_settings_group(group, read);
                ShowSettings zero = current;
                entry.of(zero) = 0;
                // A zero that is taken is expected to end as whatever the normaliser makes of it,
                // for example raised to the lower bound of a range that excludes zero.
                normalize_show_settings(zero);
                const auto expected = entry.reading == Reading::zero_keeps ? entry.of(current) : entry.of(zero);
                EXPECT_EQ(entry.of(read), expected) << key;
            }
        });
    }

    TEST(ShowSettingsFields, TheGroupKeepsItsStoredOrder)
    {
        // The expected list is not alphabetical (font_size comes before font_scale_x), so the
        // check pins the order in which the group's keys are written.
        const auto group = show_settings_group(ShowSettings {});
        std::vector<std::string> keys;
        for (const auto& [key, value] : group.items())
            keys.push_back(key);
        EXPECT_EQ(keys,
            (std::vector<std::string> { "font_name", "font_size", "font_scale_x", "font_scale_y", "max_lines",
                "language_gap_px", "line_spacing_px", "max_length", "split_settings", "split_profile",
                "split_max_lines", "split_target_chars", "split_soft_min_chars", "split_merge_orphans",
                "split_preserve_dialogue", "show_translation", "projection_mode", "projection_frame_rect", "show_frame",
                "text_fg", "text_bg", "outline_px", "shadow_px", "text_margin_px", "show_stage_directions",
                "show_sound_cues", "stage_text_fg", "stage_text_bg", "stage_font_scale", "stage_italic",
                "ui_current_fg", "ui_original_bg", "ui_translation_bg", "ui_secondary_bg", "upcoming_count",
                "upcoming_show_stage_directions", "upcoming_show_sound_cues", "upcoming_show_other_comments",
                "upcoming_show_black", "upcoming_skip_hidden_comments", "upcoming_font_size",
                "upcoming_stage_font_size", "upcoming_line_spacing_px", "upcoming_text_fg", "upcoming_bg",
                "upcoming_stage_fg", "upcoming_sound_fg", "upcoming_black_fg", "upcoming_index_fg",
                "web_projection_host", "web_projection_port", "web_projection_lan", "web_projection_public_base_url",
                "audience_mode_enabled", "audience_channel_original", "audience_channel_translation_1",
                "audience_channel_translation_2" }));
    }

    struct StoredCase {
        const char* name;
        const char* group;
        std::function<void(ShowSettings&)> expect; // applied to the defaults: what reading the group must give
    };

    class StoredGroups : public ::testing::TestWithParam<StoredCase> { };

    TEST_P(StoredGroups, ReadByTheirRules)
    {
        ShowSettings read;
        // Reading starts from defaults, so any key the group lacks, or whose value is rejected,
        // keeps its default.
        read_show_settings_group(Json::parse(GetParam().group), read);
        ShowSettings expected;
        GetParam().expect(expected);
        // Comparing whole written groups checks every stored setting at once, not only the one the
        // case names.
        EXPECT_EQ(show_settings_group(read), show_settings_group(expected));
    }

    // A null keeps a number but makes a flag false and a text empty. A number stored as text with
    // blanks is read. Wrong types, short colours and colour texts are ignored.
    INSTANTIATE_TEST_SUITE_P(Rules, StoredGroups,
        ::testing::Values(StoredCase { "null_keeps_a_number", R"({"font_size": null})", [](ShowSettings&) {} },
            StoredCase { "null_is_false_for_a_flag", R"({"show_frame": null})",
                [](ShowSettings& s) { s.look.show_frame = false; } },
            StoredCase { "null_empties_the_public_address", R"({"web_projection_public_base_url": null})",
                [](ShowSettings& s) { s.web_projection_public_base_url = ""; } },
            StoredCase { "empty_font_keeps_the_font", R"({"font_name": ""})", [](ShowSettings&) {} },
            StoredCase { "number_text_is_read", R"({"outline_px": " 7 "})",
                [](ShowSettings& s) { s.look.style.outline_px = 7; } },
            StoredCase { "wrong_type_keeps", R"({"max_lines": [3]})", [](ShowSettings&) {} },
            StoredCase { "short_colour_keeps", R"({"text_fg": [1, 2]})", [](ShowSettings&) {} },
            // Files store colours as lists: a colour text, which messages may carry, is not one.
            StoredCase { "colour_text_keeps", R"({"stage_text_fg": "#ff0000"})", [](ShowSettings&) {} },
            StoredCase { "colour_components_clamped", R"({"text_bg": [300, -4, 12]})",
                [](ShowSettings& s) {
                    // Each component is clamped to 0 to 255 on its own: 300 becomes 255, -4
                    // becomes 0 and 12 stays.
                    s.look.style.bg = { 255, 0, 12 };
                } },
            StoredCase { "small_frame_grows", R"({"projection_frame_rect": [10, 20, 50, 30]})",
                [](ShowSettings& s) {
                    // The position is kept, and width and height are raised to at least 100 and
                    // 50: 50 by 30 becomes 100 by 50.
                    s.look.frame_rect = FrameRect { 10, 20, 100, 50 };
                } },
            StoredCase { "unknown_mode_follows_show_translation",
                R"({"projection_mode": "x", "show_translation": true})",
                [](ShowSettings& s) {
                    // An unknown mode is replaced by one derived from show_translation: true gives
                    // translation.
                    s.projection_mode = "translation";
                    s.show_translation = true;
                } },
            StoredCase { "not_a_map_reads_as_empty", R"([1, 2])", [](ShowSettings&) {} }),
        [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vormelle
