/*
 * Tests the show's preflight check and its auto-fit, using the show and fake output that
 * ShowFixture provides. run_preflight_check measures the projected slides and stores its report.
 * auto_fit_preflight_issues lowers the font offset of each failing slide as one undo step, checks
 * the show again and keeps its list of changes; both results are read back through
 * show.preflight(). The tests also fix the refusals: nothing is fitted under Live Lock, and a new
 * project drops the stored report.
 */
#include "show_fixture.h"

#include "support/log_capture.h"

namespace vormelle::testing {
namespace {

    using ShowPreflight = ShowFixture;

    // Too wide for the default frame at every size down to 8 px.
    const std::string unbreakable(300, 'x');

    // With no slides nothing is measured, yet the report is still stored, so last_report() is set
    // even after an empty check.
    TEST_F(ShowPreflight, AnEmptyShowIsClean)
    {
        const preflight::PreflightReport report = show.run_preflight_check();
        EXPECT_TRUE(report.ok());
        EXPECT_EQ(report.checked_slides, 0);
        ASSERT_TRUE(show.preflight().last_report());
    }

    // Of the four slides only index 3 fails: the greeting fits, #BLACK projects nothing, and the
    // over-wide stage direction is hidden by default. The failing slide is reported with its
    // stable id at 40 px.
    TEST_F(ShowPreflight, ChecksWhatIsProjectedSoBlackAndHiddenCueSlidesAlwaysFit)
    {
        LogCapture logs;
        load({ "Bonjour", "#BLACK", "# DIDASCALIE: " + unbreakable, unbreakable });
        const preflight::PreflightReport report = show.run_preflight_check();
        EXPECT_EQ(report.checked_slides, 4);
        ASSERT_EQ(report.issue_count(), 1);
        EXPECT_EQ(report.issues[0].slide_index, 3);
        EXPECT_EQ(report.issues[0].stable_id, show.get_slide_id(3));
        EXPECT_EQ(report.issues[0].effective_font_size, 40);
        EXPECT_TRUE(logs.contains("Preflight check found 1 issue(s) over 4 slides"));
        EXPECT_EQ(output->sends, 0) << "a check sends nothing";

        // Turning stage-direction projection on makes slide 2 projected, so its unbreakable line
        // becomes a second issue.
        show.set_stage_projection_options(true, false);
        EXPECT_EQ(show.run_preflight_check().issue_count(), 2) << "a projected stage direction is checked";
    }

    // One row of the table: the global size before fitting, how many one-pixel steps the slide
    // offset drops, and the size that is reached.
    struct AutoFitCase {
        int global_size;
        int steps;
        int final_size;
    };

    class ShowAutoFit : public ShowFixture, public ::testing::WithParamInterface<AutoFitCase> { };

    // The unbreakable line never fits, so the fit always ends unsolved. From 40 it drops 26 steps
    // to 14, which is the minimum. From 120 it drops 80 steps to 40 and stops there, at the step
    // limit.
    TEST_P(ShowAutoFit, StopsAtTheMinimumSizeOrTheStepLimit)
    {
        load({ "Bonjour", unbreakable });
        show.update_settings(
            [](ShowSettings& s) { s.look.font.effective_size = GetParam().global_size; }, SettingsChange::project);
        // The undo count is taken before the fit so the test can show that the whole fit is
        // exactly one history entry.
        const auto undo_before = show.history().undo_count();
        const auto changes = show.auto_fit_preflight_issues();
        ASSERT_EQ(changes.size(), 1U);
        const preflight::AutoFitChange& change = changes[0];
        EXPECT_EQ(change.slide_index, 1);
        EXPECT_EQ(change.old_effective_size, GetParam().global_size);
        EXPECT_EQ(change.old_offset, 0);
        EXPECT_EQ(change.new_offset, -GetParam().steps);
        EXPECT_EQ(change.new_effective_size, GetParam().final_size);
        EXPECT_FALSE(change.solved);
        EXPECT_EQ(change.message, "line wider than projection frame");
        // Only slide 1's offset moves; the global effective size stays at the parameter value.
        EXPECT_EQ(show.get_slide_font_size_offset(0), 0) << "only the failing slide changes";
        EXPECT_EQ(show.settings().look.font.effective_size, GetParam().global_size);
        EXPECT_EQ(show.history().undo_count(), undo_before + 1);
        EXPECT_TRUE(show.is_unsaved());
        EXPECT_EQ(show.preflight().last_autofit_changes().size(), 1U);
        // Undoing that single entry puts slide 1's offset back to 0.
        show.undo();
        EXPECT_EQ(show.get_slide_font_size_offset(1), 0);
    }

    INSTANTIATE_TEST_SUITE_P(
        Table, ShowAutoFit, ::testing::Values(AutoFitCase { 40, 26, 14 }, AutoFitCase { 120, 80, 40 }));

    TEST_F(ShowPreflight, AutoFitSolvesASlideThatFitsSmaller)
    {
        // About 2,000 px wide at 40 px, under the 1,680 px text width from about 33 px down.
        load({ std::string(90, 'y') });
        const auto changes = show.auto_fit_preflight_issues();
        ASSERT_EQ(changes.size(), 1U);
        EXPECT_TRUE(changes[0].solved);
        EXPECT_EQ(changes[0].message, "");
        EXPECT_LT(changes[0].new_effective_size, 40);
        // The probe one pixel above the chosen size uses a layout built on the default 1920 by
        // 1080 projection frame.
        preflight::FitLayout default_layout;
        default_layout.frame = layout::default_projection_frame(1920, 1080);
        EXPECT_TRUE(
            preflight::check_text_fit(std::string(90, 'y'), "", 0, changes[0].new_effective_size + 1, default_layout))
            << "it stopped at the first size that fits";
        // After fitting, the stored report is the fresh check, and it is clean.
        ASSERT_TRUE(show.preflight().last_report());
        EXPECT_TRUE(show.preflight().last_report()->ok()) << "the show is checked again after fitting";
        EXPECT_GE(output->sends, 1) << "the current slide is sent again";
    }

    // Two short slides need no fit, so there is no history entry, no unsaved mark and an empty
    // stored change list.
    TEST_F(ShowPreflight, AutoFitWithNothingToFitLeavesTheHistoryAlone)
    {
        load({ "Bonjour", "Merci" });
        EXPECT_TRUE(show.auto_fit_preflight_issues().empty());
        EXPECT_EQ(show.history().undo_count(), 0U);
        EXPECT_FALSE(show.is_unsaved());
        EXPECT_TRUE(show.preflight().last_autofit_changes().empty());
    }

    TEST_F(ShowPreflight, AutoFitIsRefusedUnderLiveLockAndResultsGoWithANewShow)
    {
        load({ unbreakable });
        // Checking before the lock leaves a stored report. The last assertion therefore proves
        // that new_project clears it, not that it was never set.
        show.run_preflight_check();
        show.set_live_lock(true);
        EXPECT_TRUE(show.auto_fit_preflight_issues().empty());
        EXPECT_EQ(show.get_slide_font_size_offset(0), 0);
        show.set_live_lock(false);
        show.new_project();
        EXPECT_FALSE(show.preflight().last_report().has_value());
    }

} // namespace
} // namespace vormelle::testing
