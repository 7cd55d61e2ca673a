/*
 * Tests the preflight text-fit check, which measures text with the ApproxFont width estimate,
 * wraps it into a frame and reports an issue when lines are hidden, too wide or too tall.
 * check_text_fit is run on one slide at a time through a table of cases. check_project_fit walks a
 * whole project through callbacks that give each slide's text, id and font size, and collects the
 * issues in a report.
 */
#include "core/preflight/preflight.h"

#include <gtest/gtest.h>

namespace vormelle::preflight {
namespace {

    // A frame wide and tall enough for a few short lines at 40 px.
    FitLayout roomy_layout()
    {
        FitLayout fit;
        fit.frame = { 0, 0, 1720, 600 };
        fit.text_layout.max_lines = 4;
        fit.text_layout.text_margin_px = 20;
        return fit;
    }

    TEST(ApproxFont, WidthCountsCharactersAndWeighsCapitalsAndNonAscii)
    {
        const ApproxFont font(40);
        // The expected widths show the sum truncated rather than rounded: 111.2 gives 111, and
        // 24.8 gives 24.
        EXPECT_EQ(font.size("Hello"), std::make_pair(111, 48)) << "5 x 40 x 0.54 = 108, plus one capital x 3.2";
        EXPECT_EQ(font.size("é").first, 24) << "one character above 127: 21.6 + 3.2";
        EXPECT_EQ(font.size("").first, 1) << "never narrower than a pixel";
        // A size of 0 still yields one pixel in each direction.
        EXPECT_EQ(ApproxFont(0).size("x"), std::make_pair(1, 1));
    }

    struct FitCase {
        const char* name;
        std::string text;
        int size;
        FitLayout layout;
        bool fits;
        int hidden;
        bool horizontal;
        bool vertical;
        std::vector<std::string> labels;
        std::string message;
    };

    class CheckTextFit : public ::testing::TestWithParam<FitCase> { };

    TEST_P(CheckTextFit, ReportsWhatTheLayoutDrops)
    {
        const FitCase& c = GetParam();
        // Every case uses slide index 6 and id "id-7", so the fields below are checked the same
        // way for all of them.
        const auto issue = check_text_fit(c.text, "id-7", 6, c.size, c.layout);
        ASSERT_EQ(!issue, c.fits) << c.name;
        if (!issue)
            return;
        EXPECT_EQ(issue->slide_index, 6);
        // slide_number() is the index counted from 1, so 6 gives 7.
        EXPECT_EQ(issue->slide_number(), 7);
        EXPECT_EQ(issue->stable_id, "id-7");
        EXPECT_EQ(issue->effective_font_size, c.size);
        EXPECT_EQ(issue->hidden_line_count, c.hidden) << c.name;
        EXPECT_EQ(issue->horizontal_overflow, c.horizontal) << c.name;
        EXPECT_EQ(issue->vertical_overflow, c.vertical) << c.name;
        EXPECT_EQ(issue->problem_labels(), c.labels) << c.name;
        if (!c.message.empty()) {
            EXPECT_EQ(issue->message, c.message) << c.name;
        }
    }

    FitLayout narrow_layout()
    {
        FitLayout fit = roomy_layout();
        // 300 px minus 20 px on each side leaves the 260 px text rectangle that the six-word case
        // relies on, and the 2000 px height keeps vertical overflow out of the narrow cases.
        fit.frame = { 0, 0, 300, 2000 };
        return fit;
    }

    FitLayout low_layout()
    {
        FitLayout fit = roomy_layout();
        // Only 60 px tall but allowed 12 lines, so a text fails on height rather than on the line
        // limit.
        fit.frame = { 0, 0, 1720, 60 };
        fit.text_layout.max_lines = 12;
        return fit;
    }

    // Traced: each ten-letter word is about 10 x 21.6 = 216 px and two of them would pass 260, so
    // the six-word text needs six lines against four allowed and hides 2. The 25-letter word is
    // about 543 px, too wide on its own. The blank text fits even at size 300.
    INSTANTIATE_TEST_SUITE_P(Table, CheckTextFit,
        ::testing::Values(FitCase { "short line", "Bonjour", 40, roomy_layout(), true, 0, false, false, {}, "" },
            FitCase { "blank", " \n ", 300, roomy_layout(), true, 0, false, false, {}, "" },
            // Six words that each fill a line of the 260 px text rectangle: six lines, four allowed.
            FitCase { "six wrapped lines", "aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee ffffffffff", 40,
                narrow_layout(), false, 2, false, false, { "hidden wrapped lines" }, "2 wrapped line(s) hidden" },
            FitCase { "word wider than the frame", "Anticonstitutionnellement", 40, narrow_layout(), false, 0, true,
                false, { "horizontal overflow" }, "line wider than projection frame" },
            FitCase { "two lines in a 50 px band", "Un\nDeux", 40, low_layout(), false, 0, false, true,
                { "vertical overflow" }, "text taller than projection frame" }),
        [](const auto& info) {
            // gtest accepts only letters, digits and underscores in parameter names, so spaces and
            // other signs become '_'.
            std::string name = info.param.name;
            for (char& c : name)
                c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
            return name;
        });

    TEST(CheckProjectFit, ChecksEverySlideInOrderAndSkipsBlankTexts)
    {
        const std::vector<std::string> texts { "Bonjour", "", "Anticonstitutionnellement",
            "Anticonstitutionnellement" };
        const PreflightReport report = check_project_fit(
            static_cast<int>(texts.size()), [&texts](int index) { return texts[static_cast<std::size_t>(index)]; },
            [](int index) { return "id" + std::to_string(index); }, [](int) { return 40; }, narrow_layout());
        // The blank second text still counts as checked, although it yields no issue.
        EXPECT_EQ(report.checked_slides, 4);
        ASSERT_EQ(report.issue_count(), 2);
        EXPECT_FALSE(report.ok());
        EXPECT_EQ(report.issues[0].stable_id, "id2");
        // issue_indexes sorts and drops repeats, so indexes 3, 2, 3 give 2, 3.
        EXPECT_EQ(issue_indexes({ report.issues[1], report.issues[0], report.issues[1] }), (std::vector<int> { 2, 3 }));

        // A negative slide count checks nothing and the report is ok.
        const PreflightReport empty = check_project_fit(
            -3, [](int) { return std::string("x"); }, [](int) { return std::string(); }, [](int) { return 40; },
            roomy_layout());
        EXPECT_TRUE(empty.ok());
        EXPECT_EQ(empty.checked_slides, 0);
    }

} // namespace
} // namespace vormelle::preflight
