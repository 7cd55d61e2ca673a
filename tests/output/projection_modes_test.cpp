/*
 * Checks the table of projection modes: which of the three texts (original, primary, secondary)
 * each mode name shows, the reverse lookup from a triple of flags back to a name, and how
 * compose_projection_text joins the texts that are shown. Names are matched exactly, and an
 * unknown name falls back to showing the original text.
 */
#include "output/projection_modes.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    TEST(ProjectionModes, ComponentsFollowTheTableAndUnknownNamesMeanOriginal)
    {
        // The triple is in the order original, primary, secondary, the same order
        // mode_from_components takes its flags in below.
        EXPECT_EQ(components_for_mode("original_translation"), (ProjectionComponents { true, true, false }));
        EXPECT_EQ(components_for_mode("secondary"), (ProjectionComponents { false, false, true }));
        EXPECT_EQ(components_for_mode("karaoke"), (ProjectionComponents { true, false, false }));
        EXPECT_TRUE(is_projection_mode("translation_secondary"));
        // Matching is case-sensitive, so Original with a capital letter is not a mode name.
        EXPECT_FALSE(is_projection_mode("Original"));
    }

    TEST(ProjectionModes, EveryTripleMapsBackToItsMode)
    {
        for (const auto& entry : PROJECTION_MODES)
            EXPECT_EQ(
                mode_from_components(entry.components.original, entry.components.primary, entry.components.secondary),
                entry.name);
        // Showing no text at all has no row of its own and maps to original, the same fallback an
        // unknown name gets.
        EXPECT_EQ(mode_from_components(false, false, false), "original");
        EXPECT_EQ(mode_from_components(true, false, true), "original_secondary");
    }

    // One row for each case: the mode, the three texts and the expected joined text; `name`
    // becomes the name of the generated test.
    struct CompositionCase {
        const char* name;
        const char* mode;
        const char* original;
        const char* translated;
        const char* secondary;
        const char* expected;
    };

    class Composition : public ::testing::TestWithParam<CompositionCase> { };

    TEST_P(Composition, JoinsTheShownTextsWithOneBlankLine)
    {
        const auto& c = GetParam();
        EXPECT_EQ(compose_projection_text(c.mode, c.original, c.translated, c.secondary), c.expected);
    }

    // Texts are trimmed before use (" Bonjour " gives "Bonjour"), blank ones are skipped, and the
    // rest are joined with one blank line; when every text the mode shows is blank, the original
    // is shown instead, as the fallback rows show.
    INSTANTIATE_TEST_SUITE_P(Modes, Composition,
        ::testing::Values(CompositionCase { "original", "original", " Bonjour ", "Hello", "Hallo", "Bonjour" },
            CompositionCase { "translation", "translation", "Bonjour", "Hello", "", "Hello" },
            CompositionCase { "empty_translation_falls_back", "translation", "Bonjour", " ", "", "Bonjour" },
            CompositionCase { "secondary", "secondary", "Bonjour", "Hello", "Hallo", "Hallo" },
            CompositionCase { "empty_secondary_falls_back", "secondary", "Bonjour", "Hello", "", "Bonjour" },
            CompositionCase {
                "original_translation", "original_translation", "Bonjour\n", "\tHello", "", "Bonjour\n\nHello" },
            CompositionCase { "empty_original_gives_translation", "original_translation", "", "Hello", "", "Hello" },
            CompositionCase {
                "original_secondary", "original_secondary", "Bonjour", "Hello", "Hallo", "Bonjour\n\nHallo" },
            CompositionCase {
                "translation_secondary", "translation_secondary", "Bonjour", "Hello", "Hallo", "Hello\n\nHallo" },
            CompositionCase { "both_translations_empty", "translation_secondary", "Bonjour", "", "", "Bonjour" },
            CompositionCase { "all_three", "original_translation_secondary", "A", "B", "C", "A\n\nB\n\nC" },
            CompositionCase { "all_three_middle_empty", "original_translation_secondary", "A", "", "C", "A\n\nC" },
            CompositionCase { "unknown_mode", "jump", "A", "B", "C", "A" }),
        [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vormelle
