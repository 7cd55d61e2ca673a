/*
 * Checks that smart_split is split_subtitles run with a chosen SplitSettings. With no arguments it
 * uses the theatre_dialogue profile at 30 characters by 2 lines, and with line arguments an
 * unnamed profile at those numbers. Explicit settings are used as given, whatever the line
 * arguments say.
 */
#include "core/script/split_engine.h"
#include "import/extract_subtitles.h"

#include <gtest/gtest.h>

namespace vormelle {
namespace {

    const char* const kScene = "The storm grows louder over the harbour, and the boats pull at their ropes while "
                               "the keeper climbs the tower.\nMARIE: Bonjour.";

    TEST(SmartSplit, WithoutSettingsUsesTheTheatreProfileAtThirtyByTwo)
    {
        const auto slides = smart_split(kScene);
        EXPECT_EQ(slides, split_subtitles(kScene, SplitSettings::for_profile("theatre_dialogue", 30, 2)));
        EXPECT_NE(slides, split_subtitles(kScene)) << "30 characters per line differ from the default 40";
        EXPECT_EQ(smart_split(kScene, 40, 3), split_subtitles(kScene, SplitSettings::for_profile("", 40, 3)));
    }

    TEST(SmartSplit, GivenSettingsWinOverTheLineArguments)
    {
        const SplitSettings dense = SplitSettings::for_profile("dense_compact", 50, 2);
        EXPECT_EQ(smart_split(kScene, 10, 1, dense), split_subtitles(kScene, dense));
        // Input of only spaces and line breaks yields no slides at all, not one empty slide.
        EXPECT_TRUE(smart_split("  \n ").empty());
    }

} // namespace
} // namespace vormelle
