/*
 * Drives the console window through real mouse clicks, using the fixture's console, controller,
 * fake dialogs and show loader. Each click must log "UI callback fired: " with its action name and
 * change the controller's state as that action implies. The tests also cover how the live lock
 * turns the text boxes and editing buttons on and off and how the header label shows it. Before
 * clicks that ask questions, the tests set the answers the fake dialogs will give. A command that
 * throws is shown in a dialog and logged, and the console keeps working.
 */
#include "console_fixture.h"
#include "support/log_capture.h"
#include "ui/console_style.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace vormelle::testing {
namespace {

    const std::vector<std::string> kShow { "One", "Two", "Three" };

    class ConsoleButtonsTest : public ConsoleFixture { };

    // Each case starts from the same state: three slides at index 1, the lock off, font size 40,
    // and a cursor at position 4. That makes the expected effects exact: Next goes to 2, A-/A+
    // step to 38/42, and Split at "Two |words here" gives 4 slides.
    TEST_F(ConsoleButtonsTest, EveryButtonLogsItsNameAndActs)
    {
        struct Case {
            const char* text;
            const char* log_name;
            std::function<bool(ShowController&)> acted;
        };
        const Case cases[] = {
            { "Next", "live.next_slide", [](ShowController& c) { return c.current_index() == 2; } },
            { "Prev", "live.prev_slide", [](ShowController& c) { return c.current_index() == 0; } },
            { "Pause", "live.pause", [](ShowController& c) { return c.output_state() == OutputState::paused; } },
            { "Resume", "live.resume", [](ShowController& c) { return c.output_state() == OutputState::normal; } },
            { "PANIC BLACK", "live.panic_black",
                [](ShowController& c) { return c.output_state() == OutputState::panic_black; } },
            { "LIVE LOCK", "live.toggle_live_lock", [](ShowController& c) { return c.is_live_locked(); } },
            { "A-", "quick.font_down", [](ShowController& c) { return c.settings().look.font.effective_size == 38; } },
            { "A+", "quick.font_up", [](ShowController& c) { return c.settings().look.font.effective_size == 42; } },
            { "Slide -", "quick.slide_size_down",
                [](ShowController& c) { return c.get_slide_font_size_offset() == -1; } },
            { "Slide +", "quick.slide_size_up", [](ShowController& c) { return c.get_slide_font_size_offset() == 1; } },
            { "Save slide", "slide.save", [](ShowController& c) { return c.subtitle(1) == "Typed"; } },
            { "Split", "slide.split", [](ShowController& c) { return c.slide_count() == 4; } },
            { "Merge next", "slide.merge_next", [](ShowController& c) { return c.slide_count() == 2; } },
            { "Add slide", "slide.add", [](ShowController& c) { return c.slide_count() == 4; } },
            { "Delete current", "slide.delete_current", [](ShowController& c) { return c.slide_count() == 2; } },
            { "Open Setup Center", "quick.open_setup_center", [](ShowController&) { return true; } },
            { "Audience setup", "system.audience_setup", [](ShowController&) { return true; } },
        };
        open_console();
        std::vector<std::string> opened;
        // The first hook collects the categories that Setup Center and Audience setup open, since
        // their only visible effect is that request.
        console->set_hooks({ [&](const std::string& category) { opened.push_back(category); }, {} });
        for (const auto& c : cases) {
            load({ "One", "Two words here", "Three" }, 1);
            controller->set_live_lock(false);
            controller->update_settings(
                [](ShowSettings& s) { s.look.font.effective_size = 40; }, SettingsChange::display_only);
            console->refresh_all();
            // Only Save slide types new text, so saving is seen as subtitle 1 becoming "Typed".
            // The other cases keep the slide's own text.
            console->source_box()->setPlainText(std::string_view(c.text) == "Save slide" ? "Typed" : "Two words here");
            QTextCursor cursor = console->source_box()->textCursor();
            cursor.setPosition(4);
            console->source_box()->setTextCursor(cursor);
            dialogs->yes_no = { true };
            // LIVE LOCK asks whether to check first: "No" locks at once.
            dialogs->yes_no_cancel = { ui::Answer::no };
            QPushButton* button = console->button(c.text);
            ASSERT_NE(button, nullptr) << c.text;
            LogCapture log;
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_TRUE(log.contains(std::string("UI callback fired: ") + c.log_name)) << c.text;
            EXPECT_TRUE(c.acted(*controller)) << c.text;
        }
        // Hooks fire only for the two setup buttons, in table order.
        EXPECT_EQ(opened, (std::vector<std::string> { "project", "audience_mode" }));
    }

    // The frame box starts checked. One click must clear show_frame, fire both callbacks and
    // persist runtime settings.
    TEST_F(ConsoleButtonsTest, ShowFrameCheckBoxAppliesTheProjectionFlags)
    {
        open_console();
        load(kShow);
        QCheckBox* frame = console->findChild<QCheckBox*>();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->isChecked());
        LogCapture log;
        frame->click();
        EXPECT_FALSE(controller->settings().look.show_frame);
        EXPECT_TRUE(log.contains("UI callback fired: quick.show_frame"));
        EXPECT_TRUE(log.contains("UI callback fired: projection.flags.apply"));
        EXPECT_FALSE(load_settings()["runtime_settings"].is_null()) << "runtime settings persisted";
    }

    TEST_F(ConsoleButtonsTest, LiveLockMakesTextBoxesReadOnlyAndGreysEditing)
    {
        open_console();
        load(kShow);
        // An unsaved edit is made first so Undo has something to undo after unlocking.
        controller->update_current_texts("Edited", "", "");
        // The outline shows (the default): hide it for the show, then lock without checking.
        dialogs->yes_no = { true };
        dialogs->yes_no_cancel = { ui::Answer::no };
        QTest::mouseClick(console->button("LIVE LOCK"), Qt::LeftButton);
        ASSERT_TRUE(controller->is_live_locked());
        for (QPlainTextEdit* box : { console->source_box(), console->translation_box(), console->secondary_box() })
            EXPECT_TRUE(box->isReadOnly());
        // Under the lock, every editing control is disabled while the live controls below stay
        // enabled.
        for (const char* text : { "Save slide", "Split", "Merge next", "Add slide", "Delete current", "Undo", "Redo" })
            EXPECT_FALSE(console->button(text)->isEnabled()) << text;
        EXPECT_FALSE(console->findChild<QCheckBox*>()->isEnabled());
        EXPECT_EQ(console->header().live_lock_label()->text(), "LIVE LOCKED");
        EXPECT_EQ(ui::named_style(console->header().live_lock_label()), "Danger.TLabel");
        for (const char* live : { "Next", "Prev", "Pause", "Resume", "PANIC BLACK" })
            EXPECT_TRUE(console->button(live)->isEnabled()) << live;

        dialogs->yes_no = { true };
        // Unlocking is confirmed with one queued "yes".
        QTest::mouseClick(console->button("UNLOCK LIVE"), Qt::LeftButton);
        ASSERT_FALSE(controller->is_live_locked());
        EXPECT_FALSE(console->source_box()->isReadOnly());
        EXPECT_TRUE(console->button("Save slide")->isEnabled());
        EXPECT_TRUE(console->button("Undo")->isEnabled()) << "there is an edit to undo";
        EXPECT_FALSE(console->button("Redo")->isEnabled()) << "nothing to redo";
        EXPECT_EQ(console->header().live_lock_label()->text(), "EDIT MODE");
        EXPECT_EQ(ui::named_style(console->header().live_lock_label()), "Ok.TLabel");
    }

    TEST_F(ConsoleButtonsTest, AFailingCommandIsReportedAndTheConsoleGoesOn)
    {
        open_console();
        load(kShow);
        // The throwing hook makes the Setup Center command fail. The console must report it and
        // stay usable.
        console->set_hooks({ [](const std::string&) { throw std::runtime_error("setup exploded"); }, {} });
        LogCapture log;
        QTest::mouseClick(console->button("Open Setup Center"), Qt::LeftButton);
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].title, "Open Setup Center");
        EXPECT_EQ(dialogs->shown[0].text, "setup exploded");
        EXPECT_TRUE(log.contains("setup exploded"));
        // Next still moves from slide 0 to 1 after the failure.
        QTest::mouseClick(console->button("Next"), Qt::LeftButton);
        EXPECT_EQ(controller->current_index(), 1u);
    }

} // namespace
} // namespace vormelle::testing
