/*
 * Checks the layout functions against FakeFont, whose fixed measures let each expected result be
 * worked out by hand. The cases start with the frame rectangle and the wrap width. They go on
 * through breaking one paragraph into lines and sharing a line budget between paragraphs. They end
 * with layout_text_with_report, which adds the block height, the overflow flags and the warning
 * text.
 */
#include "core/projection/layout_engine.h"

#include "fake_font.h"

#include <gtest/gtest.h>

namespace vormelle::layout {
namespace {

    const testing::FakeFont kFont;
    // A nullopt entry in LaidOutLines marks the gap between two paragraphs.
    const LaidOutLine kGap = std::nullopt;

    TEST(LayoutEngine, DefaultFrameSitsInTheLowerBand)
    {
        // The numbers match y at 72% and height at 20% of the display height: 1080 gives 777 and
        // 216, and 720 gives 518 and 144. The 100-px side margin shrinks to 66 on a 200-px
        // display, and a non-positive size gives a 1 by 1 frame.
        EXPECT_EQ(default_projection_frame(1920, 1080), (Rect { 100, 777, 1720, 216 }));
        EXPECT_EQ(default_projection_frame(1280, 720), (Rect { 100, 518, 1080, 144 }));
        EXPECT_EQ(default_projection_frame(200, 100), (Rect { 66, 72, 68, 20 }));
        EXPECT_EQ(default_projection_frame(0, -5), (Rect { 0, 0, 1, 1 }));
    }

    TEST(LayoutEngine, InsetKeepsTheMinimumTextRectangle)
    {
        EXPECT_EQ(inset_rect(Rect { 100, 777, 1720, 216 }, 20), (Rect { 120, 797, 1680, 176 }));
        // Insetting 120 by 60 by 20 would leave 80 by 20, below 100 by 50, so the result stays 100
        // by 50, centred at (120 - 100) / 2 = 10 and (60 - 50) / 2 = 5.
        EXPECT_EQ(inset_rect(Rect { 0, 0, 120, 60 }, 20), (Rect { 10, 5, 100, 50 }));
        // A frame already smaller than the minimum comes back unchanged.
        EXPECT_EQ(inset_rect(Rect { 5, 5, 80, 40 }, 20), (Rect { 5, 5, 80, 40 }));
        // Odd slack rounds down: (103 - 100) / 2 = 1 and (55 - 50) / 2 = 2.
        EXPECT_EQ(inset_rect(Rect { 0, 0, 103, 55 }, 20), (Rect { 1, 2, 100, 50 }));
        EXPECT_EQ(inset_rect(Rect { 0, 0, 300, 200 }, -4), (Rect { 0, 0, 300, 200 }));
    }

    TEST(LayoutEngine, WrapWidthUndoesTheHorizontalStretch)
    {
        EXPECT_EQ(effective_wrap_width(1000, 2.0), 500);
        EXPECT_EQ(effective_wrap_width(1000, 1.0), 1000);
        // A scale of 0 gives 20000, which is 1000 divided by 0.05, so zero does not divide.
        EXPECT_EQ(effective_wrap_width(1000, 0.0), 20000);
        EXPECT_EQ(effective_wrap_width(1000, 0.5), 2000);
    }

    struct WrapCase {
        const char* name;
        const char* paragraph;
        int width;
        std::vector<std::string> expected;
    };

    class WrapParagraph : public ::testing::TestWithParam<WrapCase> { };

    TEST_P(WrapParagraph, FillsLinesGreedilyWithoutBreakingWords)
    {
        EXPECT_EQ(wrap_paragraph(GetParam().paragraph, kFont, GetParam().width), GetParam().expected);
    }

    // "one two" is 7 code points, 70 px, so a line may fill the width exactly. A word wider than
    // the width gets its own line, unbroken. "éé éé" measures 50 px though it is 9 bytes, and text
    // with no words still yields one empty line.
    INSTANTIATE_TEST_SUITE_P(Cases, WrapParagraph,
        ::testing::Values(WrapCase { "fits", "one two", 70, { "one two" } },
            WrapCase { "wraps", "one two three", 70, { "one two", "three" } },
            WrapCase { "white_space_collapses", "  one \t two  ", 200, { "one two" } },
            WrapCase { "long_word_alone", "a enormousword b", 50, { "a", "enormousword", "b" } },
            WrapCase { "code_points_not_bytes", "éé éé", 50, { "éé éé" } }, WrapCase { "no_words", "   ", 50, { "" } }),
        [](const auto& info) { return std::string(info.param.name); });

    struct QuotaCase {
        const char* name;
        std::vector<int> groups;
        int max_lines;
        std::vector<int> expected;
    };

    class LineQuotas : public ::testing::TestWithParam<QuotaCase> { };

    TEST_P(LineQuotas, ShareTheBudgetRoundRobin)
    {
        EXPECT_EQ(line_quotas(GetParam().groups, GetParam().max_lines), GetParam().expected);
    }

    // Groups take one line each in turn until the budget runs out: {5, 1} with 4 gives 1 and 1,
    // then two more lines to the first group. Every group keeps at least one line, so six singles
    // get six lines past a budget of 4.
    INSTANTIATE_TEST_SUITE_P(Cases, LineQuotas,
        ::testing::Values(QuotaCase { "three_three", { 3, 3 }, 4, { 2, 2 } },
            QuotaCase { "five_one", { 5, 1 }, 4, { 3, 1 } },
            QuotaCase { "four_four_four", { 4, 4, 4 }, 4, { 2, 1, 1 } },
            QuotaCase { "six_singles", { 1, 1, 1, 1, 1, 1 }, 4, { 1, 1, 1, 1, 1, 1 } },
            QuotaCase { "two_six_five", { 2, 6 }, 5, { 2, 3 } }, QuotaCase { "budget_unused", { 1, 2 }, 12, { 1, 2 } },
            QuotaCase { "huge_budget", { 2 }, 2'000'000'000, { 2 } }, QuotaCase { "no_groups", {}, 4, {} }),
        [](const auto& info) { return std::string(info.param.name); });

    TEST(LayoutEngine, BlankLinesBecomeSingleGapsBetweenParagraphs)
    {
        // Leading and trailing blank lines go, and any run of blank or whitespace-only lines
        // becomes one gap. B and C are adjacent lines, so they stay two lines with no gap between
        // them.
        EXPECT_EQ(split_text_with_line_limit("\n\n  \nA\n\n\n\nB\nC\n\n", kFont, 1000, 12),
            (LaidOutLines { "A", kGap, "B", "C" }));
        EXPECT_TRUE(split_text_with_line_limit(" \n\t\n", kFont, 1000, 4).empty());
    }

    // With a budget of 2, paragraphs of 3 and 1 wrapped lines get one line each, so only the first
    // line of the first paragraph shows.
    TEST(LayoutEngine, TheTailOfAParagraphIsHidden)
    {
        // Each word is 40 px; at 90 px two words fit per line.
        EXPECT_EQ(split_text_with_line_limit("aaaa bbbb cccc dddd eeee\n\nffff", kFont, 90, 2),
            (LaidOutLines { "aaaa bbbb", kGap, "ffff" }));
        // Scale 2.0 halves the 180-px width to a 90-px wrap width, so the same two-word lines come
        // out.
        EXPECT_EQ(
            split_text_with_line_limit("aaaa bbbb cccc", kFont, 180, 4, 2.0), (LaidOutLines { "aaaa bbbb", "cccc" }));
    }

    TEST(LayoutEngine, EmptyTextHasNoLinesNoWarningAndNoHeight)
    {
        for (const char* text : { "", "   \n\n \t" }) {
            // The arguments after the line budget act as line height and paragraph gap, as the 20
            // + 28 + 20 height further down shows.
            const TextLayoutReport report = layout_text_with_report(text, kFont, 300, 100, 4, 20, 28);
            EXPECT_TRUE(report.lines.empty());
            EXPECT_EQ(report.text_height, 0);
            EXPECT_FALSE(report.has_warning());
            EXPECT_EQ(report.warning_message(), "");
            EXPECT_EQ(report.available_width, 300);
        }
        EXPECT_EQ(layout_text_with_report("", kFont, -3, 0, 4, 20, 28).available_height, 1);
    }

    TEST(LayoutEngine, HiddenLinesAreCountedAndReported)
    {
        // A 40-px width holds one 4-letter word per line, so five lines wrap and the budget of 2
        // hides three.
        const TextLayoutReport report = layout_text_with_report("aaaa bbbb cccc dddd eeee", kFont, 40, 500, 2, 20, 28);
        EXPECT_EQ(report.lines, (LaidOutLines { "aaaa", "bbbb" }));
        EXPECT_EQ(report.hidden_line_count, 3);
        EXPECT_EQ(report.warning_message(), "3 wrapped line(s) hidden");
    }

    TEST(LayoutEngine, TwoLanguagesWithOneLineBudgetShowBothFirstLines)
    {
        const TextLayoutReport report = layout_text_with_report("Bonjour\n\nHello", kFont, 500, 500, 1, 20, 28);
        EXPECT_EQ(report.lines, (LaidOutLines { "Bonjour", kGap, "Hello" }));
        EXPECT_EQ(report.hidden_line_count, 0);
        EXPECT_EQ(report.text_height, 20 + 28 + 20);
    }

    TEST(LayoutEngine, AWideWordOverflowsWithoutHidingAnything)
    {
        const TextLayoutReport report = layout_text_with_report("a supercalifragilistic b", kFont, 100, 500, 4, 20, 28);
        EXPECT_EQ(report.lines, (LaidOutLines { "a", "supercalifragilistic", "b" }));
        EXPECT_EQ(report.max_line_width, 200);
        EXPECT_TRUE(report.horizontal_overflow);
        EXPECT_FALSE(report.vertical_overflow);
        EXPECT_EQ(report.warning_message(), "line wider than projection frame");
    }

    TEST(LayoutEngine, AllThreeProblemsAreReportedInOrder)
    {
        // At 100 px the first paragraph wraps into two lines, and the budget of 2 gives one line
        // per paragraph, which hides "cccc". The 68-px block is taller than 30 and the 200-px word
        // is wider than 100, and the three messages join with "; " in this order.
        const TextLayoutReport report
            = layout_text_with_report("aaaa bbbb cccc\n\nsupercalifragilistic", kFont, 100, 30, 2, 20, 28);
        EXPECT_EQ(report.hidden_line_count, 1);
        EXPECT_TRUE(report.vertical_overflow);
        EXPECT_TRUE(report.horizontal_overflow);
        EXPECT_EQ(report.warning_message(),
            "1 wrapped line(s) hidden; text taller than projection frame; line wider than projection frame");
    }

    TEST(LayoutEngine, ScaleStretchesTheMeasuredWidth)
    {
        const TextLayoutReport report = layout_text_with_report("abcde", kFont, 1000, 100, 4, 20, 28, 0, 1.5);
        EXPECT_EQ(report.max_line_width, 75);
        // With scale 0, wrapping at 10 × 20 = 200 px keeps "abcde" whole. Its 50 px measure as 2,
        // which is 50 × 0.05 truncated.
        const TextLayoutReport zero_scale = layout_text_with_report("abcde", kFont, 10, 100, 4, 20, 28, 0, 0.0);
        EXPECT_EQ(zero_scale.lines, (LaidOutLines { "abcde" }));
        EXPECT_EQ(zero_scale.max_line_width, 2);
    }

    TEST(LayoutEngine, BlockHeightAddsSpacingOnlyBetweenTextLines)
    {
        // Three lines of 50 plus one gap of 28 make 178, and spacing 6 is added only between A and
        // B, not around the gap, giving 184.
        EXPECT_EQ(text_block_height({ "A", "B", kGap, "C" }, 50, 28, 6), 184);
        EXPECT_EQ(text_block_height({ "A" }, 0, 28, 6), 1);
        // Negative gap and spacing count as 0, leaving 10 + 10 = 20.
        EXPECT_EQ(text_block_height({ "A", kGap, "B" }, 10, -5, -3), 20);
        EXPECT_EQ(text_block_height({}, 50, 28, 6), 0);
    }

} // namespace
} // namespace vormelle::layout
