/*
 * Tests what happens when the console is closed. An accepted close sends a Quit message down the
 * pipe to the projection end, runs the close action once, emits console_closed, hides the window,
 * and writes the window geometry and pane layout to settings. The tests also cover the save
 * question for unsaved changes, the exit question under Live Lock, a termination signal that skips
 * every question, and a close action that throws. Each test first opens a console through the
 * ConsoleFixture, which also supplies the scripted dialog answers, the close_actions counter and
 * the settings helpers, and only then closes it.
 */
#include "console_fixture.h"
#include "ipc/message_pipe.h"
#include "ipc/window_messages.h"
#include "support/log_capture.h"
#include "ui/console_text.h"

#include <QSplitter>
#include <nlohmann/json.hpp>

namespace vormelle::testing {
namespace {

    // Adds nothing to ConsoleFixture; console, controller, dialogs, close_actions and the settings
    // helpers all come from there.
    class ConsoleCloseTest : public ConsoleFixture { };

    // Reads the projection's end of the pipe until the quit command or the end; true when it came.
    bool received_quit(ipc::MessagePipe& projection_end)
    {
        // Messages that are not Quit are skipped, so other window messages the console sends
        // before quitting do not end the search early.
        for (;;) {
            // A one-second wait per message keeps the test from hanging when the console never
            // sends Quit.
            const auto received = projection_end.receive_for(std::chrono::milliseconds(1000));
            // A timeout or a closed pipe ends the search with false instead of looping forever.
            if (received.status != ipc::ReceiveStatus::message)
                return false;
            // A message that cannot be read as a window message gives an empty result and is
            // skipped like any other non-Quit message.
            const auto message = ipc::read_window_message(received.message);
            if (message && std::holds_alternative<ipc::Quit>(message->body))
                return true;
        }
    }

    TEST_F(ConsoleCloseTest, CloseSendsQuitSavesTheWindowAndRunsTheCloseActionOnce)
    {
        // The console keeps one end of the pipe; the test keeps the projection end to see what the
        // console sends on close.
        auto [console_end, projection_end] = ipc::make_message_pipe_pair();
        open_console(std::shared_ptr<ipc::MessagePipe>(std::move(console_end)));
        load({ "One", "Two" });
        console->show();
        QApplication::processEvents();
        // The sizes are set after show() and processEvents() so the splitter has been laid out
        // first; the layout check further down expects { 300, 0 } to be saved.
        console->pane("main_pane")->setSizes({ 300, 1000 });
        bool closed_signal = false;
        // The flag is captured by reference, so it can only turn true if the signal fires during
        // the close() below.
        QObject::connect(console.get(), &ui::VormelleUI::console_closed, [&] { closed_signal = true; });

        EXPECT_TRUE(console->close());
        EXPECT_TRUE(received_quit(*projection_end));
        EXPECT_EQ(close_actions, 1);
        EXPECT_TRUE(closed_signal);
        EXPECT_FALSE(console->isVisible());

        const SettingsMap saved = load_settings();
        // The geometry string has the form seen in the next test, "1300x800+5+6", and its width
        // and height must match the window as it was closed.
        const auto geometry = ui::parse_geometry(saved["control_window_geometry"].get<std::string>());
        ASSERT_TRUE(geometry);
        EXPECT_EQ(geometry->width, console->width());
        EXPECT_EQ(geometry->height, console->height());
        EXPECT_EQ(saved["ui_pane_layout"]["main_pane"], nlohmann::ordered_json::array({ 300, 0 }));
        EXPECT_TRUE(saved["runtime_settings"].is_object());

        // A second close request (the window manager after Exit) runs nothing again.
        console->close();
        // close_actions stays at 1, so the close action is guarded against running a second time.
        EXPECT_EQ(close_actions, 1);
    }

    TEST_F(ConsoleCloseTest, ANewConsoleStartsWithTheSavedGeometryAndPanes)
    {
        // The settings are written before open_console(), so the new console reads them when it is
        // built.
        update_settings(SettingsMap {
            { "control_window_geometry", "1300x800+5+6" }, { "ui_pane_layout", { { "main_pane", { 280, 0 } } } } });
        open_console();
        // The size applies right away, but the splitter sizes can only be checked after show().
        EXPECT_EQ(console->width(), 1300);
        EXPECT_EQ(console->height(), 800);
        console->show();
        // sizes().value(0) returns 0 while the splitter has no sizes yet, so polling for up to
        // 1000 ms never indexes out of range.
        EXPECT_TRUE(wait_for([&] { return console->pane("main_pane")->sizes().value(0) == 280; }, 1000));
    }

    TEST_F(ConsoleCloseTest, UnsavedChangesAreOfferedForSaving)
    {
        struct Case {
            ui::Answer answer;
            std::optional<std::filesystem::path> save_as;
            bool closes;
            bool settings_written;
        };
        // Cancel keeps the console open with nothing written. Yes followed by a cancelled Save As
        // (nullopt) also keeps it open. No closes without saving, and Yes with a path saves and
        // then closes; in both of these cases settings are written.
        const Case cases[] = {
            { ui::Answer::cancel, std::nullopt, false, false },
            { ui::Answer::yes, std::nullopt, false, false }, // Save As cancelled
            { ui::Answer::no, std::nullopt, true, true },
            { ui::Answer::yes, std::filesystem::path("saved.sproj"), true, true },
        };
        for (const auto& c : cases) {
            // Each round builds its own scratch directory, and its root holds the Save As target
            // for that round.
            ScratchAppDir fresh_dir;
            // A new controller per round keeps one round's unsaved flag and slides out of the
            // next.
            controller = std::make_shared<ShowController>();
            open_console();
            load({ "One" });
            controller->mark_unsaved();
            dialogs->yes_no_cancel = { c.answer };
            // Only Yes leads to the Save As file dialog, so a file answer is queued only then;
            // nullopt plays a cancelled dialog.
            if (c.answer == ui::Answer::yes)
                dialogs->files.push_back(c.save_as ? std::optional(fresh_dir.root() / *c.save_as) : std::nullopt);
            // The counter is reset so that each round counts only its own close.
            close_actions = 0;
            EXPECT_EQ(console->close(), c.closes);
            EXPECT_EQ(close_actions, c.closes ? 1 : 0);
            EXPECT_EQ(dialogs->shown.at(0).text, "Save changes before closing?");
            // Settings count as written only when ui_pane_layout exists and is not empty.
            EXPECT_EQ(load_settings().contains("ui_pane_layout") && !load_settings()["ui_pane_layout"].empty(),
                c.settings_written);
            // The console is destroyed before the next round opens a new one.
            console.reset();
        }
    }

    TEST_F(ConsoleCloseTest, ExitDuringLiveLockAsksFirstEvenWhenSaved)
    {
        struct Case {
            const char* name;
            bool unsaved;
            bool exit_answer;
            bool closes;
        };
        // Under Live Lock the exit question comes first, even for a saved show, and answering No
        // ends the close there.
        for (const Case& c : { Case { "saved, stay", false, false, false }, Case { "saved, exit", false, true, true },
                 Case { "unsaved, stay", true, false, false } }) {
            open_console();
            load({ "One", "Two" });
            controller->set_live_lock(true);
            if (c.unsaved)
                controller->mark_unsaved();
            // One answer, for the "Exit anyway?" question.
            dialogs->yes_no = { c.exit_answer };
            EXPECT_EQ(console->close(), c.closes) << c.name;
            ASSERT_FALSE(dialogs->shown.empty()) << c.name;
            EXPECT_EQ(dialogs->shown.front().text, "The show is live. Exit anyway?") << c.name;
            EXPECT_EQ(dialogs->shown.size(), 1u) << c.name << ": nothing else is asked after No";
            EXPECT_EQ(close_actions, c.closes ? 1 : 0) << c.name;
            close_actions = 0;
            console.reset();
        }
    }

    TEST_F(ConsoleCloseTest, ATerminationSignalDuringLiveLockClosesWithoutAQuestion)
    {
        open_console();
        load({ "One", "Two" });
        controller->set_live_lock(true);
        // A termination signal closes without asking anything, even under Live Lock, and still
        // runs the close action once.
        console->close_on_signal("SIGTERM");
        EXPECT_TRUE(dialogs->shown.empty());
        EXPECT_EQ(close_actions, 1);
    }

    TEST_F(ConsoleCloseTest, AFailingCloseActionIsLoggedAndTheWindowStillCloses)
    {
        auto scripted = std::make_unique<ScriptedDialogs>();
        // The console is built directly here, without a pipe and with a close action that always
        // throws; close() must still return true and the failure must be logged.
        console = std::make_unique<ui::VormelleUI>(
            controller, nullptr, [] { throw std::runtime_error("child would not stop"); }, std::move(scripted));
        LogCapture log;
        EXPECT_TRUE(console->close());
        EXPECT_TRUE(log.contains("on_close failed"));
    }

} // namespace
} // namespace vormelle::testing
