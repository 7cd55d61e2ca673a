// The preflight runner over slides of its own, without a controller: the check keeps its report, auto-fit lowers
// offsets until a slide fits or reaches the floor, and the results go when cleared.
#include "show/preflight_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vormelle::testing {
namespace {

    // Slides as the runner reads them: a text and an offset over a base size of 60.
    struct FakeSlides {
        std::vector<std::string> texts;
        // Members initialise in declaration order, so `texts` is already filled here and a
        // FakeSlides built from texts alone gets one zero offset per slide.
        std::vector<int> offsets = std::vector<int>(texts.size(), 0);

        // Every lambda captures `this`: the returned FitSlides must not outlive the FakeSlides.
        // `set_font_offset` writes into `offsets`, which is how the tests read back what auto-fit
        // did.
        FitSlides view()
        {
            FitSlides slides;
            slides.count = static_cast<int>(texts.size());
            slides.projected_text = [this](int index) { return texts[static_cast<std::size_t>(index)]; };
            slides.stable_id = [](int index) { return "id-" + std::to_string(index); };
            // The base size plus the offset, e.g. an offset of -3 gives 57.
            slides.effective_size = [this](int index) { return 60 + offsets[static_cast<std::size_t>(index)]; };
            slides.font_offset = [this](int index) { return offsets[static_cast<std::size_t>(index)]; };
            slides.set_font_offset
                = [this](int index, int offset) { offsets[static_cast<std::size_t>(index)] = offset; };
            return slides;
        }
    };

    // A small frame: one short line fits at 60, a long sentence does not.
    preflight::FitLayout small_frame()
    {
        preflight::FitLayout fit;
        // "Oui" fits in two lines of this 800x200 frame at 60, while `kLong` does not, so a check
        // of both slides reports one issue, on slide 1.
        fit.frame = { 0, 0, 800, 200 };
        fit.text_layout.max_lines = 2;
        return fit;
    }

    const std::string kLong
        = "Une phrase beaucoup trop longue pour tenir sur deux lignes de ce petit cadre a soixante points";

    TEST(PreflightRunner, KeepsTheLastReportUntilCleared)
    {
        FakeSlides show { { "Oui", kLong } };
        PreflightRunner runner;
        // No report exists before the first check.
        EXPECT_FALSE(runner.last_report());
        const preflight::PreflightReport report = runner.check(show.view(), small_frame());
        EXPECT_EQ(report.checked_slides, 2);
        ASSERT_EQ(report.issue_count(), 1);
        EXPECT_EQ(report.issues[0].slide_index, 1);
        EXPECT_EQ(report.issues[0].stable_id, "id-1");
        ASSERT_TRUE(runner.last_report());
        // The runner keeps the very issues it returned.
        EXPECT_EQ(runner.last_report()->issues, report.issues);
        runner.clear();
        EXPECT_FALSE(runner.last_report());
    }

    TEST(PreflightRunner, AutoFitLowersTheOffsetUntilTheSlideFitsOrReachesTheFloor)
    {
        struct Case {
            const char* name;
            int floor;
            bool solved;
        };
        // The new offset may go no lower than the floor. A floor of 8 leaves room to fit `kLong`.
        // A floor of 58 stops after two steps, at 60-2, still too long.
        for (const Case& c : { Case { "room to shrink", 8, true }, Case { "floor reached first", 58, false } }) {
            SCOPED_TRACE(c.name);
            FakeSlides show { { "Oui", kLong } };
            PreflightRunner runner;
            // Targets 7 and -1 lie outside the two-slide show, so only slide 1 yields a change. 80
            // is the step limit, far above what either case needs.
            const auto changes = runner.auto_fit({ 1, 7, -1 }, show.view(), small_frame(), c.floor, 80);
            ASSERT_EQ(changes.size(), 1U) << "targets outside the show are skipped";
            const preflight::AutoFitChange& change = changes[0];
            EXPECT_EQ(change.slide_index, 1);
            EXPECT_EQ(change.old_offset, 0);
            EXPECT_EQ(change.old_effective_size, 60);
            EXPECT_EQ(change.new_offset, show.offsets[1]);
            EXPECT_EQ(change.new_effective_size, 60 + show.offsets[1]);
            EXPECT_LT(change.new_offset, 0);
            EXPECT_EQ(change.solved, c.solved);
            // An unsolved change carries a message; a solved one has none.
            EXPECT_EQ(change.message.empty(), c.solved);
            if (!c.solved) {
                EXPECT_EQ(change.new_effective_size, c.floor);
            }
            EXPECT_EQ(show.offsets[0], 0) << "only the targets change";
            EXPECT_EQ(runner.last_autofit_changes().size(), 1U);
            runner.clear_autofit_changes();
            EXPECT_TRUE(runner.last_autofit_changes().empty());
        }
    }

    TEST(PreflightRunner, AutoFitStopsAfterItsStepsPerSlide)
    {
        FakeSlides show { { kLong } };
        PreflightRunner runner;
        // The step limit of 3, each step lowering the offset by one, stops at -3 (size 57), far
        // above the floor of 8, with the slide still not fitting.
        const auto changes = runner.auto_fit({ 0 }, show.view(), small_frame(), 8, 3);
        ASSERT_EQ(changes.size(), 1U);
        EXPECT_EQ(changes[0].new_offset, -3);
        EXPECT_FALSE(changes[0].solved);
    }

} // namespace
} // namespace vormelle::testing
