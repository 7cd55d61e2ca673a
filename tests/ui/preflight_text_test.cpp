/*
 * Checks the text the UI builds from preflight results: the OK and count lines, the problem line
 * for one issue, a shortened stable id, and the auto-fit summary. The change helper builds
 * AutoFitChange values so a case fits on one line. Slide indices are zero-based in the data but
 * one-based in the text. The summary lists at most eighteen slides, then a count of the rest.
 */
#include "ui/preflight_text.h"

#include <gtest/gtest.h>

namespace vormelle::testing {
namespace {

    // Fills the fields in argument order. message stays empty unless given, and the summary shows
    // it only for unsolved changes.
    preflight::AutoFitChange change(int index, int old_size, int new_size, bool solved, std::string message = {})
    {
        preflight::AutoFitChange result;
        result.slide_index = index;
        result.old_effective_size = old_size;
        result.new_effective_size = new_size;
        result.solved = solved;
        result.message = std::move(message);
        return result;
    }

    TEST(PreflightText, CountAndOkLines)
    {
        preflight::PreflightReport report;
        report.checked_slides = 12;
        EXPECT_EQ(ui::preflight_ok_text(report), "Preflight OK. 12 slides checked.");
        // Three default issues are enough, since only their count reaches the line.
        report.issues.resize(3);
        EXPECT_EQ(ui::preflight_count_line(report), "3 issue(s) found over 12 checked slides.");
    }

    // With both flags set, the labels appear vertical first, joined by ", ", before the colon.
    // With neither flag set, a single "fit warning" label is used.
    TEST(PreflightText, ProblemTextJoinsTheLabelsBeforeTheMessage)
    {
        preflight::PreflightIssue issue;
        issue.message = "text taller than projection frame";
        issue.vertical_overflow = true;
        issue.horizontal_overflow = true;
        EXPECT_EQ(ui::preflight_problem_text(issue),
            "vertical overflow, horizontal overflow: text taller than projection frame");
        preflight::PreflightIssue plain;
        plain.message = "check";
        EXPECT_EQ(ui::preflight_problem_text(plain), "fit warning: check");
    }

    TEST(PreflightText, ShortStableIdCountsCharacters)
    {
        // The id is cut to its first 12 characters: 16 become 12, and 5 stay 5.
        EXPECT_EQ(ui::short_stable_id("0123456789abcdef"), "0123456789ab");
        EXPECT_EQ(ui::short_stable_id("short"), "short");
        // Thirteen two-byte characters (26 bytes) give twelve characters. A 12-byte cut would have
        // kept only six, so the cut counts characters.
        EXPECT_EQ(ui::short_stable_id("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"),
            "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9");
    }

    TEST(PreflightText, AutoFitSummary)
    {
        struct Case {
            const char* name;
            std::vector<preflight::AutoFitChange> changes;
            std::string expected;
        };
        // Twenty solved changes from size 40. The new size 30 - i % 3 cycles 30, 29, 28.
        std::vector<preflight::AutoFitChange> twenty;
        std::string first_eighteen;
        // first_eighteen is built alongside as the expected lines, each ending in a newline.
        for (int i = 0; i < 20; ++i) {
            twenty.push_back(change(i, 40, 30 - i % 3, true));
            if (i < 18)
                first_eighteen
                    += "Slide " + std::to_string(i + 1) + ": 40 -> " + std::to_string(30 - i % 3) + " (OK)\n";
        }
        // The first eighteen changes alone, so no rest line should follow.
        std::vector<preflight::AutoFitChange> eighteen(twenty.begin(), twenty.begin() + 18);
        // Index 2 is shown as "Slide 3". A solved change shows "(OK)", and an unsolved one shows
        // its message in parentheses. With eighteen changes, the final newline is dropped. With
        // twenty, eighteen lines are followed by "... 2 more" with no newline.
        const Case cases[] = {
            { "nothing changed", {}, "No impacted slide needed changes." },
            { "solved and unsolved", { change(2, 40, 31, true), change(6, 40, 14, false, "line wider") },
                "Slide 3: 40 -> 31 (OK)\nSlide 7: 40 -> 14 (line wider)" },
            { "exactly eighteen: no rest line", eighteen, first_eighteen.substr(0, first_eighteen.size() - 1) },
            { "twenty: the rest counted", twenty, first_eighteen + "... 2 more" },
        };
        for (const Case& c : cases)
            EXPECT_EQ(ui::autofit_summary_text(c.changes), c.expected) << c.name;
    }

} // namespace
} // namespace vormelle::testing
