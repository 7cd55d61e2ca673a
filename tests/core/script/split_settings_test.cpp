/*
 * Checks SplitSettings, the record of line grid, slide targets and splitting switches. The tests
 * cover how for_profile derives a target and soft minimum from a profile and grid, how
 * with_overrides replaces single fields, and how to_dict and from_dict carry the record through
 * JSON. from_dict is fed malformed and non-object input, as_bool every JSON kind a flag may take,
 * and bounded_split_settings both ends of its range.
 */
#include "core/script/split_settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vormelle {
namespace {

    TEST(SplitSettings, DefaultsAreTheTheatreProfileAtFortyByTwo)
    {
        // 40 by 2 gives 80; the record stores no target, so its 54 comes from the theatre ratio,
        // which is why for_profile() equals it only after target_chars_per_slide is set to 54.
        const SplitSettings settings;
        EXPECT_EQ(settings.max_total_chars(), 80);
        EXPECT_EQ(settings.target_chars(), 54);
        EXPECT_EQ(settings.soft_min_chars_per_slide, 14);
        EXPECT_EQ(settings.profile, "theatre_dialogue");
        EXPECT_EQ(SplitSettings::for_profile(), settings.with_overrides({ .target_chars_per_slide = 54 }));
    }

    struct ProfileCase {
        const char* profile;
        int chars;
        int lines;
        int target;
        int soft_min;
    };

    class SplitProfileTargets : public ::testing::TestWithParam<ProfileCase> { };

    TEST_P(SplitProfileTargets, DeriveTargetAndSoftMinimum)
    {
        const auto& expected = GetParam();
        const SplitSettings settings = SplitSettings::for_profile(expected.profile, expected.chars, expected.lines);
        EXPECT_EQ(settings.target_chars(), expected.target);
        EXPECT_EQ(settings.target_chars_per_slide, expected.target);
        EXPECT_EQ(settings.soft_min_chars_per_slide, expected.soft_min);
        EXPECT_TRUE(settings.merge_orphans && settings.preserve_dialogue_lines && settings.split_before_max
            && settings.punctuation_priority && settings.allow_short_dialogue_slides);
    }

    // Targets scale with the 80, 60 and 120 maxima: theatre 54, 40 and 81, balanced 62, 46 and 93,
    // dense_compact 72, 54 and 108; soft minimums stay 14, 12 and 10 on any grid. The unknown and
    // empty names get the theatre values.
    INSTANTIATE_TEST_SUITE_P(Profiles, SplitProfileTargets,
        ::testing::Values(ProfileCase { "theatre_dialogue", 40, 2, 54, 14 }, ProfileCase { "balanced", 40, 2, 62, 12 },
            ProfileCase { "dense_compact", 40, 2, 72, 10 }, ProfileCase { "theatre_dialogue", 30, 2, 40, 14 },
            ProfileCase { "balanced", 30, 2, 46, 12 }, ProfileCase { "dense_compact", 30, 2, 54, 10 },
            ProfileCase { "theatre_dialogue", 40, 3, 81, 14 }, ProfileCase { "balanced", 40, 3, 93, 12 },
            ProfileCase { "dense_compact", 40, 3, 108, 10 }, ProfileCase { "surprise", 40, 2, 54, 14 },
            ProfileCase { "", 40, 2, 54, 14 }));

    TEST(SplitSettings, ProfileNamesAndLabels)
    {
        EXPECT_EQ(SplitSettings::for_profile("").profile, "theatre_dialogue");
        EXPECT_EQ(SplitSettings::for_profile("surprise").profile, "surprise") << "an unknown name is kept";
        // The entries are checked by position, so their order is part of the contract.
        const auto& profiles = split_profiles();
        ASSERT_EQ(profiles.size(), 4u);
        EXPECT_EQ(profiles[0].label, "Theatre / dialogue");
        EXPECT_EQ(profiles[1].label, "Balanced");
        EXPECT_EQ(profiles[2].label, "Dense / compact");
        EXPECT_EQ(profiles[3].name, kVerseProfile);
        EXPECT_EQ(profiles[3].label, "Verse: two lines per slide");
    }

    TEST(SplitSettings, VerseProfileAndItalicSwitchAreSavedWithTheSplitSettings)
    {
        SplitSettingsOverrides fields;
        fields.italic_lines_are_stage_directions = false;
        const SplitSettings chosen = SplitSettings::for_profile(kVerseProfile, 42, 2).with_overrides(fields);
        // Round-trips through dumped text, so the verse profile and the italic flag must survive
        // serialisation.
        const SplitSettings reread = SplitSettings::from_dict(nlohmann::json::parse(chosen.to_dict().dump()));
        EXPECT_EQ(reread.profile, kVerseProfile);
        EXPECT_FALSE(reread.italic_lines_are_stage_directions);
        EXPECT_EQ(reread, chosen);
    }

    TEST(SplitSettings, DerivedLengthsNeverDropBelowOne)
    {
        SplitSettings settings;
        // Zero characters and negative lines give a product below one, and both derived lengths
        // clamp to 1.
        settings.max_chars_per_line = 0;
        settings.max_lines = -3;
        EXPECT_EQ(settings.max_total_chars(), 1);
        EXPECT_EQ(settings.target_chars(), 1);
        settings.max_chars_per_line = 1'000'000;
        settings.max_lines = 1'000'000;
        EXPECT_EQ(settings.max_total_chars(), std::numeric_limits<int>::max()) << "the product does not overflow";
        settings = SplitSettings {};
        // A stored target above the 80 maximum is cut to 80, and a negative one is raised to 1.
        settings.target_chars_per_slide = 500;
        EXPECT_EQ(settings.target_chars(), 80) << "the target never exceeds the maximum";
        settings.target_chars_per_slide = -4;
        EXPECT_EQ(settings.target_chars(), 1);
    }

    TEST(SplitSettings, TargetWithoutAStoredValueFollowsTheProfileRatio)
    {
        // With no stored target, target_chars() recomputes from the name on each call: 72 for an
        // unknown name, although for_profile("surprise") stores the theatre's 54.
        SplitSettings settings;
        EXPECT_EQ(settings.target_chars(), 54);
        settings.profile = "balanced";
        EXPECT_EQ(settings.target_chars(), 62);
        settings.profile = "anything";
        EXPECT_EQ(settings.target_chars(), 72);
    }

    TEST(SplitSettings, OverridesReplaceOnlyGivenFields)
    {
        // The target stored for balanced at 30 by 3 is kept even though max_lines drops to 1; an
        // empty overrides object changes nothing.
        const SplitSettings base = SplitSettings::for_profile("balanced", 30, 3);
        const SplitSettings changed = base.with_overrides({ .max_lines = 1, .merge_orphans = false });
        EXPECT_EQ(changed.max_lines, 1);
        EXPECT_FALSE(changed.merge_orphans);
        EXPECT_EQ(changed.max_chars_per_line, 30);
        EXPECT_EQ(changed.target_chars_per_slide, base.target_chars_per_slide);
        EXPECT_EQ(changed.profile, "balanced");
        EXPECT_EQ(base.with_overrides({}), base);
    }

    TEST(SplitSettings, DictionaryOfTheDefaultRecord)
    {
        // ordered_json keeps the written key order, so the dump comparison checks the order too;
        // max_total_chars is written even though it is derived.
        const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(R"({
            "profile": "theatre_dialogue", "max_chars_per_line": 40, "max_lines": 2, "max_total_chars": 80,
            "target_chars_per_slide": 54, "soft_min_chars_per_slide": 14, "allow_short_dialogue_slides": true,
            "preserve_dialogue_lines": true, "split_before_max": true, "punctuation_priority": true,
            "merge_orphans": true, "orphan_min_words": 3, "orphan_min_chars": 12,
            "italic_lines_are_stage_directions": true})");
        EXPECT_EQ(SplitSettings {}.to_dict().dump(), expected.dump()) << "keys in their fixed order";
    }

    TEST(SplitSettings, FromDictionaryFallsBackOnZeroCharacters)
    {
        // The 42 argument replaces the zero width, so balanced at 42 by 2 (maximum 84) gives a
        // target of 65.
        const auto settings = SplitSettings::from_dict(
            nlohmann::json::parse(R"({"profile": "balanced", "max_chars_per_line": 0})"), 42);
        EXPECT_EQ(settings.max_chars_per_line, 42);
        EXPECT_EQ(settings.max_lines, 2);
        EXPECT_EQ(settings.target_chars(), 65);
        EXPECT_EQ(settings.soft_min_chars_per_slide, 12);
    }

    TEST(SplitSettings, RoundTripThroughTheDictionary)
    {
        const SplitSettings original = SplitSettings::for_profile("dense_compact", 32, 3)
                                           .with_overrides({ .target_chars_per_slide = 70,
                                               .soft_min_chars_per_slide = 9,
                                               .preserve_dialogue_lines = false,
                                               .orphan_min_words = 2,
                                               .orphan_min_chars = 8,
                                               .italic_lines_are_stage_directions = false });
        const auto reread = SplitSettings::from_dict(nlohmann::json::parse(original.to_dict().dump()));
        EXPECT_EQ(reread, original);
    }

    TEST(SplitSettings, FromDictionaryReadsLeniently)
    {
        // Numeric strings are read, 3.9 is truncated to 3, and the stored maximum of 5 is
        // recomputed as 36 times 3, or 108; null, empty or unreadable values and a zero character
        // count fall back to the defaults; flags follow as_bool.
        const auto settings = SplitSettings::from_dict(nlohmann::json::parse(R"({
            "profile": "", "max_chars_per_line": "36", "max_lines": 3.9, "max_total_chars": 5,
            "target_chars_per_slide": null, "soft_min_chars_per_slide": "", "orphan_min_words": "many",
            "orphan_min_chars": 0, "merge_orphans": "off", "split_before_max": 0, "punctuation_priority": "maybe",
            "preserve_dialogue_lines": null, "italic_lines_are_stage_directions": "no"})"));
        EXPECT_EQ(settings.profile, "theatre_dialogue");
        EXPECT_EQ(settings.max_chars_per_line, 36);
        EXPECT_EQ(settings.max_lines, 3);
        EXPECT_EQ(settings.max_total_chars(), 108) << "the stored maximum is ignored";
        EXPECT_EQ(settings.target_chars(), 73) << "a null target keeps the profile's";
        EXPECT_EQ(settings.soft_min_chars_per_slide, 14);
        EXPECT_EQ(settings.orphan_min_words, 3) << "an unreadable number counts as missing";
        EXPECT_EQ(settings.orphan_min_chars, 12);
        EXPECT_FALSE(settings.merge_orphans);
        EXPECT_FALSE(settings.split_before_max);
        EXPECT_TRUE(settings.punctuation_priority);
        EXPECT_TRUE(settings.preserve_dialogue_lines);
        EXPECT_FALSE(settings.italic_lines_are_stage_directions);
        EXPECT_TRUE(SplitSettings::from_dict(nlohmann::json::object()).italic_lines_are_stage_directions)
            << "a project saved before the setting existed keeps italic lines as directions";

        // Any JSON that is not an object gives the theatre profile at the fallback width, here 30
        // by 2.
        for (const char* not_a_map : { "null", "[1, 2]", "\"text\"", "7" }) {
            const auto fallback = SplitSettings::from_dict(nlohmann::json::parse(not_a_map), 30);
            EXPECT_EQ(fallback, SplitSettings::for_profile("theatre_dialogue", 30, 2)) << not_a_map;
        }
        const auto target = SplitSettings::from_dict(nlohmann::json::parse(R"({"target_chars_per_slide": "60"})"));
        EXPECT_EQ(target.target_chars(), 60);
        // 1e300 saturates at the int maximum.
        const auto huge = SplitSettings::from_dict(nlohmann::json::parse(R"({"max_chars_per_line": 1e300})"));
        EXPECT_EQ(huge.max_chars_per_line, std::numeric_limits<int>::max());
    }

    struct FlagCase {
        const char* json;
        bool fallback;
        bool expected;
    };

    class FlagRule : public ::testing::TestWithParam<FlagCase> { };

    TEST_P(FlagRule, ReadsStoredFlags)
    {
        EXPECT_EQ(as_bool(nlohmann::json::parse(GetParam().json), GetParam().fallback), GetParam().expected)
            << GetParam().json;
    }

    // Null returns the fallback. Strings are trimmed and read without regard to case: empty, 0,
    // off, no and false mean false, and any other text, maybe included, means true. Numbers are
    // true when nonzero, -1 included; arrays and objects are true when non-empty, even [0].
    INSTANTIATE_TEST_SUITE_P(Values, FlagRule,
        ::testing::Values(FlagCase { "true", false, true }, FlagCase { "false", true, false },
            FlagCase { "null", true, true }, FlagCase { "null", false, false }, FlagCase { "\"Yes\"", false, true },
            FlagCase { "\" off \"", true, false }, FlagCase { "\"maybe\"", false, true },
            FlagCase { "\"\"", true, false }, FlagCase { "\"1\"", false, true }, FlagCase { "\"0\"", true, false },
            FlagCase { "\"ON\"", false, true }, FlagCase { "\"No\"", true, false },
            FlagCase { "\"FALSE\"", true, false }, FlagCase { "0", true, false }, FlagCase { "2", false, true },
            FlagCase { "0.0", true, false }, FlagCase { "-1", false, true }, FlagCase { "[]", true, false },
            FlagCase { "[0]", false, true }, FlagCase { "{}", true, false }));

    TEST(SplitSettings, BoundsOfTheShow)
    {
        // Clamped to 240 characters and 12 lines, and the 5000 target to their product, 2880.
        const SplitSettings wide
            = SplitSettings::for_profile("", 300, 20).with_overrides({ .target_chars_per_slide = 5000 });
        const SplitSettings bounded = bounded_split_settings(wide);
        EXPECT_EQ(bounded.max_chars_per_line, 240);
        EXPECT_EQ(bounded.max_lines, 12);
        EXPECT_EQ(bounded.target_chars_per_slide, 2880);
        // At the low end, 2 characters rises to 5, 0 lines to 1 and the negative soft minimum to
        // 0, and the target of 1 stays as it is.
        const SplitSettings narrow = bounded_split_settings(
            SplitSettings::for_profile("", 2, 0).with_overrides({ .soft_min_chars_per_slide = -5 }));
        EXPECT_EQ(narrow.max_chars_per_line, 5);
        EXPECT_EQ(narrow.max_lines, 1);
        EXPECT_EQ(narrow.soft_min_chars_per_slide, 0);
        EXPECT_EQ(narrow.target_chars_per_slide, 1);
    }

} // namespace
} // namespace vormelle
