/*
 * Checks upcoming_runs, which turns the slides after the current one into tagged text runs for the
 * upcoming list. Each listed slide gives an index run, a role-tagged preview, optional flags and a
 * normal run ending in a newline. The fixture loads slides through restore_state, and tagged()
 * joins the runs so a whole list compares as one string. Cases cover an empty show, each slide
 * role, the end marker, the count limit and the cut of long cues.
 */
#include "ui/upcoming_list.h"

#include "show/show_controller.h"

#include <gtest/gtest.h>

namespace vormelle::ui {
namespace {

    class UpcomingListTest : public ::testing::Test {
    protected:
        // Replaces the controller's whole state with a snapshot of these texts, so each test
        // starts from exactly the slides it lists.
        void load(const std::vector<std::string>& texts) { show.restore_state(snapshot_of_texts(texts)); }

        // The list as one text, with the tag of each run in front of it.
        std::string tagged(std::size_t current) const
        {
            std::string out;
            for (const auto& run : upcoming_runs(show, current))
                out += "<" + run.tag + ">" + run.text;
            return out;
        }

        ShowController show;
    };

    TEST_F(UpcomingListTest, EmptyShowGivesNothingAtAll) { EXPECT_TRUE(upcoming_runs(show, 0).empty()); }

    TEST_F(UpcomingListTest, EachRoleHasItsTagAndPreview)
    {
        load({ "Current", "Hello\nthere", "#noir", "# DIDASCALIE: il sort", "# SON: orage", "# NOTE: lumière" });
        show.toggle_pin(2);
        // Slide 0 is current and not listed, and numbering is one-based, so the next slide is
        // "2.". The line break in that slide becomes a space in its preview, and pinning slide 2
        // adds the PIN BLACK flag.
        EXPECT_EQ(tagged(0),
            "<up_idx>2. <up_normal>Hello there<up_normal>\n"
            "<up_idx>3. <up_black>[BLACK] BLACKOUT<up_flags> [PIN BLACK]<up_normal>\n"
            "<up_idx>4. <up_stage>[DIDASCALIE] il sort<up_flags> [COMMENT]<up_normal>\n"
            "<up_idx>5. <up_sound>[SON] orage<up_flags> [COMMENT]<up_normal>\n"
            "<up_idx>6. <up_comment>[NOTE] lumière<up_flags> [COMMENT]<up_normal>\n");
    }

    TEST_F(UpcomingListTest, LastSlideOrOnlyHiddenRolesShowEndOfProject)
    {
        load({ "One", "# SON: orage", "#noir" });
        // Index 2 is the last slide, so nothing follows it and only the end marker is given.
        EXPECT_EQ(tagged(2), "<up_flags>End of project");
        // With these options the sound cue and black slide that follow are hidden, so nothing is
        // left to list and the end marker shows again.
        show.set_upcoming_options(18, true, false, true, false, true);
        EXPECT_EQ(tagged(0), "<up_flags>End of project");
    }

    TEST_F(UpcomingListTest, CountLimitsShownSlidesAndHiddenOnesDoNotCount)
    {
        load({ "One", "# SON: orage", "Two", "Three" });
        show.set_upcoming_options(1, true, false, true, true, true);
        // A count of 1 allows one listed slide. The hidden sound cue at index 1 is skipped without
        // using it up, so "Two" at index 2 is listed as "3.".
        EXPECT_EQ(tagged(0), "<up_idx>3. <up_normal>Two<up_normal>\n");
    }

    TEST_F(UpcomingListTest, LongCuesAreCutAtOneHundredSeventyCharacters)
    {
        const std::string long_cue = "# NOTE: " + std::string(200, 'x');
        load({ "One", long_cue });
        const auto runs = upcoming_runs(show, 0);
        ASSERT_GE(runs.size(), 2u);
        // The cut keeps the whole preview at 170 characters: 7 for "[NOTE] ", 160 x's and 3 for
        // the dots.
        EXPECT_EQ(runs[1].text, "[NOTE] " + std::string(160, 'x') + "...");
    }

} // namespace
} // namespace vormelle::ui
