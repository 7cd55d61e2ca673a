/*
 * Tests how live navigation decides where to go. It checks the plain predicate that says which
 * slide texts are stepped over, the role helpers, and the generic index finder. It then drives
 * ShowController through ShowFixture: load fills the show, set_upcoming_options sets the switches,
 * and output->sends and output->sent_indexes record what reached the output. Each fixture test
 * sets its options after load and before any navigation call.
 */
#include "core/slides/navigation.h"
#include "show_fixture.h"

namespace vormelle::testing {
namespace {

    using Navigation = ShowFixture;

    // One row for is_skipped_in_live_navigation: the slide text, the four switches in the order
    // the call takes them, and the expected answer.
    struct SkipCase {
        std::string text;
        bool skip_hidden;
        bool show_stage;
        bool show_sound;
        bool show_comments;
        bool skipped;
    };

    TEST(LiveNavigationRules, WhichSlidesAreSteppedOver)
    {
        // A "# SON" cue is stepped over only while skip_hidden is on and show_sound is off;
        // turning either one around keeps it. A comment line is skipped once show_comments is off.
        // "#BLACK", empty text and dialogue are never skipped, even with every display switch off.
        const std::vector<SkipCase> cases {
            { "# SON: pluie", true, true, false, true, true },
            { "# SON: pluie", false, true, false, true, false },
            { "# SON: pluie", true, true, true, true, false },
            { "# DIDASCALIE: il sort", true, false, true, true, true },
            { "# note du régisseur", true, true, true, false, true },
            { "#BLACK", true, false, false, false, false },
            { "", true, false, false, false, false },
            { "Alice: bonjour", true, false, false, false, false },
        };
        for (const SkipCase& c : cases)
            EXPECT_EQ(is_skipped_in_live_navigation(c.text, c.skip_hidden, c.show_stage, c.show_sound, c.show_comments),
                c.skipped)
                << c.text << " skip=" << c.skip_hidden;
        EXPECT_EQ(role_for_slide("# SON: pluie"), "sound");
        EXPECT_EQ(role_for_slide("#BLACK"), "black");
        // A black slide is hidden only by show_black, and a normal slide stays visible with every
        // switch off.
        EXPECT_FALSE(role_is_visible(
            "black", { .show_stage = true, .show_sound = true, .show_comments = true, .show_black = false }));
        EXPECT_TRUE(role_is_visible(
            "normal", { .show_stage = false, .show_sound = false, .show_comments = false, .show_black = false }));
    }

    TEST(LiveNavigationRules, FindWalksInTheStepsDirectionAndNeverWraps)
    {
        const std::vector<std::string> slides { "a", "skip", "b", "skip" };
        const auto text = [&](std::size_t i) { return slides[i]; };
        const auto skip = [](const std::string& t) { return t == "skip"; };
        // From 0, a step of 1 reaches "skip" at 1 and moves on to 2. A step of 0 behaves like a
        // forward step.
        EXPECT_EQ(find_navigation_index(text, 4, 0, 1, skip), 2U);
        EXPECT_EQ(find_navigation_index(text, 4, 0, 0, skip), 2U);
        // A step of -7 from 2 ends at 0 and does not wrap to the end. Moving forward from 2, only
        // "skip" remains, so the result is nullopt, the same as for an empty list.
        EXPECT_EQ(find_navigation_index(text, 4, 2, -7, skip), 0U);
        EXPECT_EQ(find_navigation_index(text, 4, 2, 1, skip), std::nullopt);
        EXPECT_EQ(find_navigation_index(text, 0, 0, 1, skip), std::nullopt);
    }

    TEST_F(Navigation, NextSkipsAHiddenSoundCueOnlyWhileSkippingIsOn)
    {
        load({ "Bonjour", "# SON: pluie", "Salut" });
        show.set_upcoming_options(18, true, false, true, true, true);
        show.next_subtitle();
        EXPECT_EQ(show.current_index(), 2U);
        // Going back from 2 also steps over the cue at 1 and lands on 0.
        show.previous_subtitle();
        EXPECT_EQ(show.current_index(), 0U);
        show.set_upcoming_options(18, true, false, true, true, false);
        show.next_subtitle();
        EXPECT_EQ(show.current_index(), 1U);
    }

    TEST_F(Navigation, TheEndsAndHiddenTailsLeaveTheSlideAndSendNothing)
    {
        load({ "Un", "Deux", "# SON: pluie", "# SON: vent" });
        show.set_upcoming_options(18, true, false, true, true, true);
        // The count is zeroed after load. Previous at index 0 has nowhere to go and sends nothing,
        // so only the goto counts.
        output->sends = 0;
        show.previous_subtitle();
        show.goto_index(1);
        EXPECT_EQ(output->sends, 1);
        const auto version = show.get_state_version();
        // Both slides after 1 are hidden cues, so next stays put, sends nothing and leaves the
        // state version unchanged.
        show.next_subtitle();
        EXPECT_EQ(show.current_index(), 1U);
        EXPECT_EQ(output->sends, 1);
        EXPECT_EQ(show.get_state_version(), version);
    }

    TEST_F(Navigation, GotoClampsAndNeverSkips)
    {
        load({ "Un", "Deux", "# SON: pluie" });
        show.set_upcoming_options(18, true, false, true, true, true);
        // Indexes out of range are clamped to 0 and to the last slide. The goto methods land on
        // the hidden cue at 2 even while skipping is on, and each of the four calls sends once.
        show.goto_index(-5);
        EXPECT_EQ(show.current_index(), 0U);
        show.goto_index(10000);
        EXPECT_EQ(show.current_index(), 2U);
        show.goto_first();
        EXPECT_EQ(show.current_index(), 0U);
        show.goto_last();
        EXPECT_EQ(show.current_index(), 2U);
        EXPECT_EQ(output->sent_indexes, (std::vector<std::size_t> { 0, 2, 0, 2 }));
    }

    TEST_F(Navigation, ABlackSlideIsNeverSkippedAndNavigationWorksUnderLiveLock)
    {
        load({ "Un", "#BLACK", "Deux" });
        // Every display switch is off and skipping is on, yet the black slide at 1 is still
        // reached. Live Lock does not stop next_subtitle.
        show.set_upcoming_options(18, false, false, false, false, true);
        show.set_live_lock(true);
        show.next_subtitle();
        EXPECT_EQ(show.current_index(), 1U);
        show.next_subtitle();
        EXPECT_EQ(show.current_index(), 2U);
    }

} // namespace
} // namespace vormelle::testing
