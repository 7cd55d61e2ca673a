// The live-lock toggle's questions, "Preflight now" and the preflight report window, driven as the operator would:
// message boxes answered by the scripted dialogs, the report window's buttons and rows clicked.
#include "console_fixture.h"
#include "support/log_capture.h"
#include "ui/console_style.h"
#include "ui/preflight_report_window.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace vormelle::testing {
namespace {

    // Too wide for the projection frame at every size auto-fit may try.
    const std::string unbreakable(300, 'x');
    // Too wide at 40 px, fits from about 33 px down.
    const std::string fits_smaller(90, 'y');

    // The exact text the toggle's three-way question shows; Yes runs preflight, No locks without
    // it and Cancel stays in edit mode.
    const char* const lock_question = "Do you want to check all slides for overflow before locking the show?\n\n"
                                      "Yes = check slides\nNo = skip check and lock anyway\nCancel = stay in edit mode";

    // Used inside window handlers to reach the report's table and footer; a window of another type
    // records a failure.
    ui::PreflightReportWindow& report_window(QDialog& window)
    {
        auto* report = dynamic_cast<ui::PreflightReportWindow*>(&window);
        EXPECT_NE(report, nullptr) << window.windowTitle().toStdString();
        return *report;
    }

    // Finds a footer button of the report by its visible text.
    QPushButton* footer(QDialog& window, const char* text) { return report_window(window).footer_button(text); }

    // The table's column texts, row by row.
    std::vector<std::vector<std::string>> table_rows(QTreeWidget* table)
    {
        // Reads top-level rows only, each as its column texts from left to right.
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < table->topLevelItemCount(); ++i) {
            std::vector<std::string> row;
            for (int column = 0; column < table->columnCount(); ++column)
                row.push_back(table->topLevelItem(i)->text(column).toStdString());
            rows.push_back(row);
        }
        return rows;
    }

    // Each test starts with an open console and the frame outline hidden, so locking raises no
    // outline question.
    class ConsoleLiveLockTest : public ConsoleFixture {
    protected:
        void SetUp() override
        {
            ConsoleFixture::SetUp();
            open_console();
            // Placed and hidden, as before a show: locking asks nothing about the outline.
            controller->toggle_projection_frame(false);
        }
        // The font size preflight uses for the slide at this index, after any auto-fit offset.
        int effective_size(int slide) { return controller->get_effective_font_size(slide); }
    };

    TEST_F(ConsoleLiveLockTest, CancelStaysInEditModeAndNoLocksWithoutChecking)
    {
        load({ "One", unbreakable });
        // One Cancel answer is queued; the second toggle below gets its own No.
        dialogs->yes_no_cancel = { ui::Answer::cancel };
        console->toggle_live_lock();
        EXPECT_FALSE(controller->is_live_locked());
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].kind, "yes_no_cancel");
        EXPECT_EQ(dialogs->shown[0].title, "Preflight before Live Lock");
        EXPECT_EQ(dialogs->shown[0].text, lock_question);
        // Cancel returns before preflight runs, so no report exists.
        EXPECT_FALSE(controller->preflight().last_report()) << "cancel checks nothing";

        dialogs->yes_no_cancel = { ui::Answer::no };
        console->toggle_live_lock();
        EXPECT_TRUE(controller->is_live_locked());
        // No locks at once even though slide 2 cannot fit, and still no report is made.
        EXPECT_FALSE(controller->preflight().last_report()) << "no check although a slide overflows";
        EXPECT_EQ(dialogs->titles(),
            (std::vector<std::string> { "Preflight before Live Lock", "Preflight before Live Lock" }));
        // The header label shows the lock, so the toggle repainted the console.
        EXPECT_EQ(console->header().live_lock_label()->text(), "LIVE LOCKED") << "the console repainted";
    }

    TEST_F(ConsoleLiveLockTest, UnlockingOnlyAfterTheConfirmation)
    {
        load({ "One" });
        controller->set_live_lock(true);
        // Each toggle under the lock asks "Exit Live Lock" once; false keeps the lock, true leaves
        // it.
        dialogs->yes_no = { false };
        console->toggle_live_lock();
        EXPECT_TRUE(controller->is_live_locked());
        dialogs->yes_no = { true };
        console->toggle_live_lock();
        EXPECT_FALSE(controller->is_live_locked());
        ASSERT_EQ(dialogs->shown.size(), 2u);
        for (const auto& box : dialogs->shown) {
            EXPECT_EQ(box.kind, "yes_no");
            EXPECT_EQ(box.title, "Exit Live Lock");
            EXPECT_EQ(box.text, "Leave Live Lock and return to edit mode?");
        }
        // The toggle's label returns to "LIVE LOCK" once the lock is off.
        EXPECT_EQ(console->button("LIVE LOCK")->text(), "LIVE LOCK");
    }

    TEST_F(ConsoleLiveLockTest, APreflightWithoutIssueLocksAtOnce)
    {
        // All three slides, the "#BLACK" one included, are counted as checked.
        load({ "One", "#BLACK", "Three" });
        dialogs->yes_no_cancel = { ui::Answer::yes };
        console->toggle_live_lock();
        EXPECT_TRUE(controller->is_live_locked());
        // A Yes with no issue shows only the information box and locks without opening the report.
        ASSERT_EQ(dialogs->shown.size(), 2u);
        EXPECT_EQ(dialogs->shown[1].kind, "information");
        EXPECT_EQ(dialogs->shown[1].title, "Preflight");
        EXPECT_EQ(dialogs->shown[1].text, "Preflight OK. 3 slides checked.");
    }

    TEST_F(ConsoleLiveLockTest, PreflightNowWithoutIssueInformsAndDoesNotLock)
    {
        load({ "One", "Two" });
        // Preflight now shows the same OK box but never locks.
        console->run_preflight_now();
        EXPECT_FALSE(controller->is_live_locked());
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].title, "Preflight");
        EXPECT_EQ(dialogs->shown[0].text, "Preflight OK. 2 slides checked.");
    }

    TEST_F(ConsoleLiveLockTest, TheReportWindowListsTheIssues)
    {
        // Slides at indexes 1 and 3 overflow at 40 while "One" and "Three" fit, so two of four
        // slides are reported.
        load({ "One", unbreakable, "Three", fits_smaller });
        // The handler runs when the report window is shown by run_window.
        dialogs->windows.push_back([&](QDialog& window) {
            EXPECT_EQ(window.windowTitle(), "Preflight report");
            EXPECT_EQ(window.size(), QSize(820, 520));
            EXPECT_EQ(window.minimumSize(), QSize(680, 420));
            // The report is not modal, so the console can still be used behind it.
            EXPECT_FALSE(window.isModal()) << "the show goes on behind the report";
            std::vector<std::pair<std::string, std::string>> labels;
            // Collects every label with its named style, in the order findChildren returns them.
            for (auto* label : window.findChildren<QLabel*>())
                labels.emplace_back(label->text().toStdString(), ui::named_style(label).toStdString());
            EXPECT_EQ(labels,
                (std::vector<std::pair<std::string, std::string>> { { "Preflight report", "Title.TLabel" },
                    { "2 issue(s) found over 4 checked slides.", "Muted.TLabel" },
                    { "Double-click a row to go to the slide (under Live Lock: select it, then Go to selected). "
                      "Auto-fit only changes the offset of listed slides.",
                        "Muted.TLabel" } }));
            QTreeWidget* table = report_window(window).table();
            const QStringList headings { "Slide", "Size", "Stable ID", "Problem" };
            for (int column = 0; column < headings.size(); ++column)
                EXPECT_EQ(table->headerItem()->text(column), headings[column]);
            EXPECT_EQ(table->columnWidth(0), 70);
            EXPECT_EQ(table->columnWidth(2), 160);
            EXPECT_EQ(table->selectionMode(), QAbstractItemView::SingleSelection);
            const auto report = controller->preflight().last_report();
            ASSERT_TRUE(report);
            // Slide numbers are one-based (index 1 shows "2"), the size column is the 40 px tried,
            // the ID column is the first 12 characters of the slide's ID, and the problem is
            // "horizontal overflow: " plus the report's message.
            EXPECT_EQ(table_rows(table),
                (std::vector<std::vector<std::string>> { { "2", "40", controller->get_slide_id(1).substr(0, 12),
                                                             "horizontal overflow: " + report->issues[0].message },
                    { "4", "40", controller->get_slide_id(3).substr(0, 12),
                        "horizontal overflow: " + report->issues[1].message } }));
            std::vector<std::string> buttons;
            for (auto* button : window.findChildren<QPushButton*>())
                buttons.push_back(button->text().toStdString());
            // Preflight now gives no "Lock anyway" button, only these three.
            EXPECT_EQ(buttons, (std::vector<std::string> { "Go to selected", "Auto-fit impacted", "Close" }))
                << "no lock offer from Preflight now";
            EXPECT_EQ(ui::named_style(footer(window, "Auto-fit impacted")), "Accent.TButton");
        });
        console->run_preflight_now();
        // The queued handler was used, and the report was the only box shown.
        EXPECT_TRUE(dialogs->windows.empty());
        EXPECT_EQ(dialogs->titles(), (std::vector<std::string> { "Preflight report" }));
    }

    TEST_F(ConsoleLiveLockTest, GoToMakesTheIssueSlideCurrentEvenUnderLiveLock)
    {
        // Slides at indexes 2 and 4 overflow, giving two rows: row 0 for slide 3 and row 1 for
        // slide 5.
        load({ "One", "Two", unbreakable, "Four", unbreakable });
        controller->set_live_lock(true);
        dialogs->windows.push_back([&](QDialog& window) {
            QTreeWidget* table = report_window(window).table();
            ASSERT_EQ(table->topLevelItemCount(), 2);
            // With no row selected, Go to selected leaves index 0.
            footer(window, "Go to selected")->click();
            EXPECT_EQ(controller->current_index(), 0u) << "nothing selected, nowhere to go";

            QTreeWidgetItem* row = table->topLevelItem(1);
            // As the operator's double click arrives: a click, then the double click.
            const QPoint centre = table->visualItemRect(row).center();
            // Press, double click and release are sent in the order a real double click produces.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
            QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, centre);
            // Under the lock the double click only selects row 1; the button then moves to its
            // slide, index 4.
            EXPECT_EQ(controller->current_index(), 0u) << "during a show a double-click only selects";
            footer(window, "Go to selected")->click();
            EXPECT_EQ(controller->current_index(), 4u);
            // Going to the slide also projects it, so the projected text is that slide's text.
            EXPECT_EQ(controller->projected_text(), unbreakable) << "sent to the projection";
            EXPECT_EQ(console->header().slide_title_label()->text(), "Slide 5 / 5") << "the console repainted";
            EXPECT_TRUE(window.isVisible()) << "the report stays open";

            table->setCurrentItem(table->topLevelItem(0));
            footer(window, "Go to selected")->click();
            // Selecting row 0 and pressing the button moves to index 2, slide 3.
            EXPECT_EQ(controller->current_index(), 2u);

            // In edit mode a double-click goes there at once.
            controller->set_live_lock(false);
            // Reuses the centre of row 1; with the lock off the double click jumps to index 4 at
            // once.
            QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, centre);
            EXPECT_EQ(controller->current_index(), 4u) << "edit mode";
            // The lock is set back so the check after run_preflight_now sees the state the test
            // began with.
            controller->set_live_lock(true);
        });
        console->run_preflight_now();
        EXPECT_TRUE(controller->is_live_locked());
        EXPECT_TRUE(dialogs->windows.empty());
    }

    TEST_F(ConsoleLiveLockTest, AutoFitSolvingEverythingFromTheToggleOffersTheLock)
    {
        load({ "One", fits_smaller });
        dialogs->yes_no_cancel = { ui::Answer::yes };
        dialogs->windows.push_back([&](QDialog& window) {
            // Opened from the toggle, the report offers "Lock anyway", styled as a danger button.
            ASSERT_NE(footer(window, "Lock anyway"), nullptr) << "offered on the way to Live Lock";
            EXPECT_EQ(ui::named_style(footer(window, "Lock anyway")), "Danger.TButton");
            footer(window, "Auto-fit impacted")->click();
            // Auto-fit solved every issue here, so the report closes itself.
            EXPECT_FALSE(window.isVisible()) << "the report closes";
        });
        dialogs->yes_no = { true };
        console->toggle_live_lock();
        EXPECT_TRUE(controller->is_live_locked());
        // The order is the toggle question, the report, the auto-fit summary, then the lock
        // question answered by the queued Yes.
        EXPECT_EQ(dialogs->titles(),
            (std::vector<std::string> { "Preflight before Live Lock", "Preflight report", "Auto-fit", "Live Lock" }));
        // The summary states the size before and after for each impacted slide; were slide 2
        // fitted at 33 it would read "Slide 2: 40 -> 33 (OK)".
        EXPECT_EQ(dialogs->shown[2].text, "Slide 2: 40 -> " + std::to_string(effective_size(1)) + " (OK)");
        EXPECT_LT(effective_size(1), 40);
        EXPECT_EQ(dialogs->shown[3].text, "Auto-fit solved all warnings. Enable Live Lock now?");
    }

    TEST_F(ConsoleLiveLockTest, DecliningTheLockAfterAutoFitStaysInEditMode)
    {
        load({ fits_smaller });
        dialogs->yes_no_cancel = { ui::Answer::yes };
        // Auto-fit solves the only issue, and the queued No declines the lock that follows.
        dialogs->windows.push_back([&](QDialog& window) { footer(window, "Auto-fit impacted")->click(); });
        dialogs->yes_no = { false };
        console->toggle_live_lock();
        EXPECT_FALSE(controller->is_live_locked());
        EXPECT_EQ(dialogs->titles().back(), "Live Lock");
        // Declining the lock does not undo the fit: the slide keeps a nonzero size offset.
        EXPECT_NE(controller->get_slide_font_size_offset(0), 0) << "the fit stays";
    }

    TEST_F(ConsoleLiveLockTest, AutoFitFromPreflightNowOnlyRefreshes)
    {
        load({ "One", fits_smaller });
        dialogs->windows.push_back([&](QDialog& window) { footer(window, "Auto-fit impacted")->click(); });
        // Counting refreshes before the run shows that auto-fit repainted the console.
        const int refreshes = console->refresh_count();
        console->run_preflight_now();
        EXPECT_FALSE(controller->is_live_locked());
        // From Preflight now, auto-fit ends with its summary; no lock question follows.
        EXPECT_EQ(dialogs->titles(), (std::vector<std::string> { "Preflight report", "Auto-fit" }))
            << "no Live Lock question";
        EXPECT_GT(console->refresh_count(), refreshes);
        // The last report was remade after the fit and now has no issue.
        EXPECT_TRUE(controller->preflight().last_report()->ok());
    }

    // Under Live Lock the controller refuses auto-fit: the console says so and keeps the report open, instead of
    // "No impacted slide needed changes." and the same report again.
    TEST_F(ConsoleLiveLockTest, AutoFitRefusedUnderLiveLockSaysSoAndKeepsTheReport)
    {
        load({ "One", fits_smaller });
        controller->set_live_lock(true);
        // Set inside the handler just after auto-fit, before Close, since after Close the window
        // is hidden anyway.
        bool stayed_open = false;
        dialogs->windows.push_back([&](QDialog& window) {
            footer(window, "Auto-fit impacted")->click();
            stayed_open = window.isVisible();
            footer(window, "Close")->click();
        });
        console->run_preflight_now();
        EXPECT_TRUE(stayed_open);
        ASSERT_EQ(dialogs->titles(), (std::vector<std::string> { "Preflight report", "Auto-fit" }));
        // The refusal is shown as a warning box titled "Auto-fit".
        EXPECT_EQ(dialogs->shown[1].kind, "warning");
        EXPECT_EQ(dialogs->shown[1].text,
            "Auto-fit was refused: Live Lock is on, and auto-fit changes font sizes.\n\nUnlock, auto-fit, then lock "
            "again.");
        // The refused fit changed nothing: the overflowing slide's offset is still 0 and the lock
        // remains.
        EXPECT_EQ(controller->get_slide_font_size_offset(1), 0);
        EXPECT_TRUE(controller->is_live_locked());
    }

    TEST_F(ConsoleLiveLockTest, AutoFitLeavingIssuesOpensAFreshReportOfTheRest)
    {
        load({ fits_smaller, unbreakable, "Three" });
        std::vector<std::vector<std::string>> first_rows;
        std::vector<std::vector<std::string>> second_rows;
        // Two handlers are queued: the first for the report before auto-fit, the second for the
        // report auto-fit opens for what is left.
        dialogs->windows.push_back([&](QDialog& window) {
            first_rows = table_rows(report_window(window).table());
            footer(window, "Auto-fit impacted")->click();
        });
        dialogs->windows.push_back([&](QDialog& window) {
            second_rows = table_rows(report_window(window).table());
            EXPECT_NE(footer(window, "Lock anyway"), nullptr) << "the same lock offer";
            auto labels = window.findChildren<QLabel*>();
            ASSERT_GE(labels.size(), 2);
            // The second label of the fresh report counts the one issue left out of the 3 checked
            // slides.
            EXPECT_EQ(labels[1]->text(), "1 issue(s) found over 3 checked slides.");
        });
        dialogs->yes_no_cancel = { ui::Answer::yes };
        console->toggle_live_lock();

        ASSERT_EQ(first_rows.size(), 2u);
        ASSERT_EQ(second_rows.size(), 1u);
        EXPECT_EQ(second_rows[0][0], "2");
        // The unbreakable slide was shrunk to 14 and still overflows, so it stays listed.
        EXPECT_EQ(second_rows[0][1], "14") << "shrunk to the smallest size auto-fit allows";
        EXPECT_EQ(dialogs->titles(),
            (std::vector<std::string> {
                "Preflight before Live Lock", "Preflight report", "Auto-fit", "Preflight report" }));
        // The summary has one line per impacted slide, joined by a newline, each with its outcome.
        EXPECT_EQ(dialogs->shown[2].text,
            "Slide 1: 40 -> " + std::to_string(effective_size(0)) + " (OK)\n"
                + "Slide 2: 40 -> 14 (line wider than projection frame)");
        // The second handler clicks nothing, so run_window closes that report and the lock stays
        // off.
        EXPECT_FALSE(controller->is_live_locked()) << "closing the second report locks nothing";
    }

    TEST_F(ConsoleLiveLockTest, LockAnywayAsksFirst)
    {
        load({ "One", unbreakable });
        dialogs->yes_no_cancel = { ui::Answer::yes };
        // The first "Lock anyway" is declined and the report stays; the second is accepted, locks
        // and closes it.
        dialogs->yes_no = { false, true };
        dialogs->windows.push_back([&](QDialog& window) {
            footer(window, "Lock anyway")->click();
            EXPECT_FALSE(controller->is_live_locked());
            EXPECT_TRUE(window.isVisible()) << "declined: the report stays";
            footer(window, "Lock anyway")->click();
            EXPECT_TRUE(controller->is_live_locked());
            EXPECT_FALSE(window.isVisible());
        });
        console->toggle_live_lock();
        EXPECT_TRUE(controller->is_live_locked());
        // Four boxes: the toggle question, the report and the two "Lock anyway" questions.
        ASSERT_EQ(dialogs->shown.size(), 4u);
        for (std::size_t i : { 2u, 3u }) {
            EXPECT_EQ(dialogs->shown[i].title, "Lock anyway");
            EXPECT_EQ(dialogs->shown[i].text, "Some slides may clip or hide text. Enable Live Lock anyway?");
        }
        EXPECT_EQ(console->header().live_lock_label()->text(), "LIVE LOCKED");
    }

    TEST_F(ConsoleLiveLockTest, ClosingTheReportFromTheToggleLeavesEditMode)
    {
        load({ unbreakable });
        dialogs->yes_no_cancel = { ui::Answer::yes };
        // Closing the report without acting leaves edit mode and sizes untouched.
        dialogs->windows.push_back([&](QDialog& window) { footer(window, "Close")->click(); });
        console->toggle_live_lock();
        EXPECT_FALSE(controller->is_live_locked());
        EXPECT_EQ(controller->get_slide_font_size_offset(0), 0);
    }

    TEST_F(ConsoleLiveLockTest, LockingWithTheFrameOutlineShownOffersToHideIt)
    {
        struct Case {
            const char* name;
            bool hide;
        };
        // Each case reloads, unlocks and shows the outline, so both answers start from the same
        // state.
        for (const Case& c : { Case { "Yes hides it", true }, Case { "No keeps it", false } }) {
            load({ "One", "Two" });
            controller->set_live_lock(false);
            controller->toggle_projection_frame(true);
            // Clearing the record lets each case check only its own questions.
            dialogs->shown.clear();
            dialogs->yes_no = { c.hide };
            dialogs->yes_no_cancel = { ui::Answer::no };
            console->toggle_live_lock();
            EXPECT_TRUE(controller->is_live_locked()) << c.name;
            // Yes hides the outline for the show and No keeps it; either way the No to the
            // preflight question then locks.
            EXPECT_EQ(controller->settings().look.show_frame, !c.hide) << c.name;
            ASSERT_EQ(dialogs->titles(), (std::vector<std::string> { "Frame outline", "Preflight before Live Lock" }))
                << c.name;
            EXPECT_EQ(dialogs->shown[0].text, "Hide the frame outline for the show?");
        }
        // Hidden already: nothing is asked about it.
        controller->set_live_lock(false);
        // With the outline hidden, the toggle goes straight to the preflight question.
        controller->toggle_projection_frame(false);
        dialogs->shown.clear();
        dialogs->yes_no_cancel = { ui::Answer::no };
        console->toggle_live_lock();
        EXPECT_EQ(dialogs->titles(), (std::vector<std::string> { "Preflight before Live Lock" }));
    }

} // namespace
} // namespace vormelle::testing
