/*
 * Tests the console window's refresh cycle through ConsoleFixture. Each test opens the console,
 * loads a show into the shared controller and then calls refresh_all or tick before reading any
 * widget, because later changes to the controller appear in the console only after one of those
 * calls. The checks cover the slide counters, the live and upcoming text boxes, the status line
 * with its tone and the output-state style, and the unsaved marker in the window title. They also
 * cover restoring the saved pane layout and the autosave recovery offer, which the fixture's
 * dialogs stub answers and records.
 */
#include "console_fixture.h"
#include "core/app/app_paths.h"
#include "support/log_capture.h"
#include "ui/console_style.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextEdit>

#include <thread>

namespace vormelle::testing {
namespace {

    // An empty subclass, so these tests get their own suite name while sharing the fixture's
    // console, controller and dialogs.
    class ConsoleRefreshTest : public ConsoleFixture { };

    TEST_F(ConsoleRefreshTest, AnEmptyShowSaysNoProjectLoaded)
    {
        open_console();
        // With nothing loaded, the header shows a bare "0 / 0" while the sidebar counter keeps its
        // "Slide" prefix.
        EXPECT_EQ(console->header().slide_title_label()->text(), "0 / 0");
        EXPECT_EQ(console->sidebar_counter_label()->text(), "Slide 0 / 0");
        EXPECT_EQ(console->header().status_label()->text(), "No project loaded");
        EXPECT_TRUE(console->upcoming_box()->toPlainText().isEmpty()) << "not even End of project";
        EXPECT_EQ(console->windowTitle(), "Vormelle 0.1.2-beta");
        // The && makes a missing Undo button fail the check instead of dereferencing null.
        EXPECT_TRUE(console->button("Undo") && !console->button("Undo")->isEnabled());
    }

    TEST_F(ConsoleRefreshTest, LivePanelShowsTheCurrentSlide)
    {
        open_console();
        // The second argument starts the show at zero-based index 1, which the counters show as
        // "Slide 2 / 4".
        load({ "One", "Two", "#noir", "Four" }, 1);
        controller->show().set_translation(1, TranslationSlot::primary, "Deux");
        controller->show().set_translation(1, TranslationSlot::secondary, "Two (en)");
        // The translations were set after load, so a refresh is needed before the boxes show them.
        console->refresh_all();
        EXPECT_EQ(console->header().slide_title_label()->text(), "Slide 2 / 4");
        EXPECT_EQ(console->sidebar_counter_label()->text(), "Slide 2 / 4");
        EXPECT_EQ(console->source_box()->toPlainText(), "Two");
        EXPECT_EQ(console->translation_box()->toPlainText(), "Deux");
        EXPECT_EQ(console->secondary_box()->toPlainText(), "Two (en)");
        // Upcoming lists every slide after the current one, numbered from 1, one per line with a
        // trailing newline; the "#noir" slide 3 is shown as a black marker rather than its text.
        EXPECT_EQ(console->upcoming_box()->toPlainText().toStdString(), "3. [BLACK] BLACKOUT [BLACK]\n4. Four\n");
        EXPECT_EQ(console->header().status_label()->text(), "normal - Original");
        EXPECT_EQ(console->header().output_state_label()->text(), "Output LIVE");
        // While output is live, the output-state label keeps the muted style.
        EXPECT_EQ(ui::named_style(console->header().output_state_label()), "Muted.TLabel");

        // Index 3 is the last of four slides, so nothing follows and the upcoming box reads "End
        // of project".
        controller->goto_index(3);
        console->refresh_all();
        EXPECT_EQ(console->upcoming_box()->toPlainText(), "End of project");
    }

    TEST_F(ConsoleRefreshTest, StatusLineTakesOutputHoldsBeforeABlackSlide)
    {
        // Each case applies one output hold and gives the expected status text, tone and
        // output-label style, with the current slide being a black one.
        struct Case {
            std::function<void(ShowController&)> action;
            const char* text;
            ui::MessageTone tone;
            const char* output_style;
        };
        // With no hold, the black slide itself gives the danger BLACKOUT line; each hold replaces
        // it. Pause uses the accent tone and keeps the label muted, while blackout and panic black
        // switch the label to the danger style.
        const Case cases[] = {
            { [](ShowController&) {}, "[BLACK] BLACKOUT - Original", ui::MessageTone::danger, "Muted.TLabel" },
            { [](ShowController& c) { c.pause_output(); }, "[PAUSED] public output is frozen - Original",
                ui::MessageTone::accent, "Muted.TLabel" },
            { [](ShowController& c) { c.blackout_output(); }, "[BLACKOUT] output black - Original",
                ui::MessageTone::danger, "Danger.TLabel" },
            { [](ShowController& c) { c.panic_black(); }, "[PANIC BLACK] emergency black - Original",
                ui::MessageTone::danger, "Danger.TLabel" },
        };
        open_console();
        for (const auto& c : cases) {
            // Reloading and resuming before each action keeps a hold from the previous case from
            // carrying over.
            load({ "One", "#noir" }, 1);
            controller->resume_output();
            c.action(*controller);
            console->refresh_all();
            EXPECT_EQ(console->header().status_label()->text().toStdString(), c.text);
            EXPECT_EQ(console->status_tone(), c.tone) << c.text;
            EXPECT_EQ(ui::named_style(console->header().output_state_label()), c.output_style) << c.text;
        }
    }

    TEST_F(ConsoleRefreshTest, PanicBlackMessageStaysUntilTheNextTick)
    {
        open_console();
        load({ "One", "Two" });
        // A first tick paints the baseline, so the message checked next comes only from
        // blackout_now.
        console->tick();
        console->blackout_now();
        EXPECT_EQ(console->header().status_label()->text(), "PANIC BLACK sent to projection");
        // The next tick replaces the one-off confirmation with the regular status line for the
        // panic hold.
        console->tick();
        EXPECT_EQ(console->header().status_label()->text(), "[PANIC BLACK] emergency black - Original");
    }

    TEST_F(ConsoleRefreshTest, AChangeFromAnotherThreadShowsWithinOneTick)
    {
        open_console();
        load({ "One", "Two" });
        console->tick();
        const int refreshes = console->refresh_count();
        // A tick over an unchanged show leaves the repaint counter where it was.
        console->tick();
        EXPECT_EQ(console->refresh_count(), refreshes) << "an unchanged show is not repainted";

        // Uncommitted text in the box must give way to the value the other thread writes into the
        // show.
        console->translation_box()->setPlainText("uncommitted typing");
        std::thread worker([this] {
            // The worker takes the show's lock, as any other writer thread would, before changing
            // the translation and the unsaved flag.
            const std::lock_guard lock(controller->show().lock());
            controller->show().set_translation(0, TranslationSlot::primary, "Un");
            controller->mark_unsaved();
        });
        // Joining first means the change is complete before the polling starts, so only the
        // timer's repaint can make the wait succeed.
        worker.join();
        // The real timer, not a direct call: the repaint comes from the running tick.
        EXPECT_TRUE(wait_for([&] { return console->translation_box()->toPlainText() == "Un"; }, 600));
        // The unsaved flag set by the worker adds the " *" suffix to the title.
        EXPECT_TRUE(console->windowTitle().endsWith(" *"));
        EXPECT_EQ(console->header().slide_title_label()->text(), "Slide 1 / 2");
    }

    TEST_F(ConsoleRefreshTest, TitleMarkerFollowsTheUnsavedFlag)
    {
        open_console();
        load({ "One" });
        console->tick();
        EXPECT_EQ(console->windowTitle(), "Vormelle 0.1.2-beta");
        // The marker follows the flag only on the next tick, which is why every change here is
        // followed by one.
        controller->mark_unsaved();
        console->tick();
        EXPECT_EQ(console->windowTitle(), "Vormelle 0.1.2-beta *");
        controller->clear_unsaved();
        console->tick();
        EXPECT_EQ(console->windowTitle(), "Vormelle 0.1.2-beta");
    }

    TEST_F(ConsoleRefreshTest, SavedPaneLayoutIsRestoredAndBadEntriesAreIgnored)
    {
        open_console();
        // The window is shown and events processed so the splitter has real sizes before the
        // default sidebar width is read.
        console->show();
        QApplication::processEvents();
        QSplitter* main_pane = console->pane("main_pane");
        const int default_sidebar = main_pane->sizes().value(0);
        struct Case {
            nlohmann::json layout;
            int sidebar;
        };
        // A top-level array, a one-element list, a non-numeric entry and a scalar are each ignored
        // and leave the default width; only a two-number list for main_pane applies, setting the
        // sidebar to 300.
        const Case cases[] = {
            { nlohmann::json::array({ 1, 2 }), default_sidebar },
            { { { "main_pane", { 300 } } }, default_sidebar },
            { { { "main_pane", { "300", 0 } } }, default_sidebar },
            { { { "main_pane", 300 } }, default_sidebar },
            { { { "main_pane", { 300, 0 } } }, 300 },
        };
        for (const auto& c : cases) {
            // The sizes are reset before each case, so an ignored layout cannot pass by keeping a
            // width left over from a previous case.
            main_pane->setSizes({ default_sidebar, 1000 });
            console->restore_pane_layout(c.layout);
            EXPECT_EQ(main_pane->sizes().value(0), c.sidebar) << c.layout.dump();
        }
        // After the last case, the saved layout reports main_pane as the 300, 0 just restored, and
        // it also contains the other two panes.
        const auto layout = console->pane_layout();
        EXPECT_EQ(layout["main_pane"], nlohmann::ordered_json::array({ 300, 0 }));
        ASSERT_TRUE(layout.contains("center_pane"));
        EXPECT_EQ(layout["center_pane"][0], 0) << "a vertical pane's sash moves along y";
        ASSERT_TRUE(layout.contains("text_pane"));
    }

    // Writes an autosave of a two-slide show, as an earlier run would have left it.
    void write_autosave()
    {
        // A separate controller, not the fixture's, writes the file, so the console under test
        // starts with an empty show.
        ShowController earlier;
        earlier.restore_state(snapshot_of_texts({ "Saved one", "Saved two" }));
        ASSERT_TRUE(earlier.autosave_project(autosave_path()));
    }

    TEST_F(ConsoleRefreshTest, DeclinedAutosaveIsNotOfferedAgain)
    {
        write_autosave();
        open_console();
        // The queued answer false declines the offer.
        dialogs->yes_no = { false };
        console->offer_autosave_recovery();
        ASSERT_EQ(dialogs->titles(), (std::vector<std::string> { "Autosave recovery" }));
        EXPECT_TRUE(dialogs->shown[0].text.starts_with("An autosave from "));
        EXPECT_TRUE(dialogs->shown[0].text.ends_with(" was found.\n\nOpen this recovery now?"));
        EXPECT_TRUE(controller->empty());
        // Declining stores the autosave's modification time as a number in the settings.
        EXPECT_TRUE(load_settings()["ignored_autosave_mtime"].is_number());

        // Dropping the console and starting a fresh controller simulates a new start; with the
        // stored setting still in place, the second offer shows no dialog.
        console.reset();
        controller = std::make_shared<ShowController>();
        open_console();
        console->offer_autosave_recovery();
        EXPECT_TRUE(dialogs->shown.empty());
    }

    TEST_F(ConsoleRefreshTest, AcceptedAutosaveIsLoadedAsAnUnsavedShow)
    {
        write_autosave();
        open_console();
        // No direct call is made: the offer runs on its own after the console opens, so the test
        // waits for both dialogs, the question and the confirmation.
        dialogs->yes_no = { true };
        // The offer comes by itself shortly after start.
        ASSERT_TRUE(wait_for([&] { return dialogs->shown.size() == 2; }, 2000));
        EXPECT_EQ(dialogs->titles(), (std::vector<std::string> { "Autosave recovery", "Recovery loaded" }));
        EXPECT_EQ(dialogs->shown[1].text, "Autosave recovered. Use Save As when ready.");
        // Both autosaved slides are loaded, and the source box shows the first one.
        EXPECT_EQ(controller->slide_count(), 2u);
        EXPECT_EQ(console->source_box()->toPlainText(), "Saved one");
    }

    TEST_F(ConsoleRefreshTest, NothingIsOfferedWhenAShowIsAlreadyLoaded)
    {
        write_autosave();
        open_console();
        // An existing show suppresses the offer even though an autosave file is present.
        load({ "Already here" });
        console->offer_autosave_recovery();
        EXPECT_TRUE(dialogs->shown.empty());
    }

} // namespace
} // namespace vormelle::testing
