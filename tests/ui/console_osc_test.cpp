// OSC remote control in the console: each action as the console carries it out, the receiver's life from the
// settings (status text, errors, close), and real datagrams reaching the show through the console's event loop.
#include "console_fixture.h"

#include "core/app/settings.h"
#include "support/log_capture.h"
#include "support/osc_sender.h"
#include "ui/osc_bridge.h"
#include "ui/run_ui.h"

#include <QLabel>

#include <cstdlib>
#include <functional>

namespace vormelle::testing {
namespace {

    using control::OscArguments;

    std::vector<std::string> twenty_slides()
    {
        std::vector<std::string> slides;
        for (int number = 1; number <= 20; ++number)
            slides.push_back("Line " + std::to_string(number));
        return slides;
    }

    // Tests that need a running receiver must call write_osc_settings before open_console, because
    // the console reads these keys only when it opens.
    class ConsoleOscTest : public ConsoleFixture {
    protected:
        // Settings that the console reads at start-up.
        void write_osc_settings(bool enabled, int port)
        {
            update_settings(SettingsMap { { "osc_in_enabled", enabled }, { "osc_in_port", port } });
        }
    };

    // One row of the action table. It gives the action name and arguments passed to handle_action,
    // the Live Lock and output state set up beforehand, and the index, output state, lock and
    // danger-style status message expected afterwards.
    struct HandlingCase {
        const char* name;
        std::string action;
        // The rows mix ints, floats, strings and bools to pin down how each converts. The string
        // "12" counts as the number 12, and the float 3.9 goes to slide 3 (index 2), so the
        // fraction is dropped rather than rounded.
        OscArguments arguments;
        bool locked_before;
        OutputState output_before;
        std::size_t index_after; // from slide 5 (index 4) of 20
        OutputState output_after;
        bool locked_after;
        std::string message; // the danger-style status line; empty when the status line shows the show
    };

    // Every row starts at index 4. goto counts from 1 and clamps to the show (12 goes to index 11;
    // 0 and -7 go to 0; 9999 goes to 19). Navigation still works under Live Lock. A word argument
    // leaves everything as it was. Only blackout, panic black and a refused unlock produce a
    // danger message.
    const HandlingCase kHandling[] = {
        { "next", "next", {}, false, OutputState::normal, 5, OutputState::normal, false, {} },
        { "next under Live Lock", "next", {}, true, OutputState::normal, 5, OutputState::normal, true, {} },
        { "prev", "prev", {}, false, OutputState::normal, 3, OutputState::normal, false, {} },
        { "goto counts from 1", "goto", { 12 }, false, OutputState::normal, 11, OutputState::normal, false, {} },
        { "goto with the text 12", "goto", { "12" }, false, OutputState::normal, 11, OutputState::normal, false, {} },
        { "goto with a float", "goto", { 3.9F }, false, OutputState::normal, 2, OutputState::normal, false, {} },
        { "goto 0 is the first slide", "goto", { 0 }, false, OutputState::normal, 0, OutputState::normal, false, {} },
        { "goto negative is the first slide", "goto", { -7 }, false, OutputState::normal, 0, OutputState::normal, false,
            {} },
        { "goto 9999 is the last slide", "goto", { 9999 }, false, OutputState::normal, 19, OutputState::normal, false,
            {} },
        { "goto without argument", "goto", {}, false, OutputState::normal, 0, OutputState::normal, false, {} },
        { "goto with a word does nothing", "goto", { "twelve" }, false, OutputState::normal, 4, OutputState::normal,
            false, {} },
        { "blackout", "blackout", {}, false, OutputState::normal, 4, OutputState::blackout, false,
            "Blackout sent to projection" },
        { "panic black", "panic_black", {}, false, OutputState::normal, 4, OutputState::panic_black, false,
            "PANIC BLACK sent to projection" },
        { "pause", "pause", {}, false, OutputState::normal, 4, OutputState::paused, false, {} },
        { "resume", "resume", {}, false, OutputState::paused, 4, OutputState::normal, false, {} },
        { "current lifts a blackout", "current", {}, false, OutputState::blackout, 4, OutputState::normal, false, {} },
        { "live_lock 1 locks", "live_lock", { 1 }, false, OutputState::normal, 4, OutputState::normal, true, {} },
        { "live_lock T locks", "live_lock", { true }, false, OutputState::normal, 4, OutputState::normal, true, {} },
        { "live_lock 0 while unlocked stays unlocked", "live_lock", { 0 }, false, OutputState::normal, 4,
            OutputState::normal, false, {} },
        { "live_lock 0 while locked is refused", "live_lock", { 0 }, true, OutputState::normal, 4, OutputState::normal,
            true, "OSC unlock ignored: use UI confirmation to exit Live Lock" },
        { "live_lock without argument while locked is refused", "live_lock", {}, true, OutputState::normal, 4,
            OutputState::normal, true, "OSC unlock ignored: use UI confirmation to exit Live Lock" },
        { "live_lock with a word changes nothing", "live_lock", { "on" }, false, OutputState::normal, 4,
            OutputState::normal, false, {} },
    };

    // One console serves every row, so each pass first resets the slide, lock and output state
    // that the previous row left behind.
    TEST_F(ConsoleOscTest, EachActionRunsAsTheOperatorsOwnControl)
    {
        open_console();
        for (const auto& c : kHandling) {
            SCOPED_TRACE(c.name);
            // A fresh capture for each row, so the log check below only sees lines from this row's
            // action.
            const LogCapture log;
            load(twenty_slides(), 4);
            controller->set_live_lock(c.locked_before);
            // Resuming first clears any blackout, panic black or pause left by the previous row
            // before this row's own starting state is applied.
            controller->resume_output();
            if (c.output_before == OutputState::paused)
                controller->pause_output();
            if (c.output_before == OutputState::blackout)
                controller->blackout_output();
            // Repainting and ticking here make the status line reflect this row's starting state,
            // not a message left over from the previous row.
            console->refresh_all();
            console->tick();

            // Calls the handler directly, skipping the receiver and the task queue, so the effects
            // can be checked right away. The address is only used in the log line.
            console->osc().handle_action(c.action, "/vormelle/" + c.action, c.arguments);
            EXPECT_EQ(controller->current_index(), c.index_after);
            EXPECT_EQ(controller->output_state(), c.output_after);
            EXPECT_EQ(controller->is_live_locked(), c.locked_after);
            EXPECT_TRUE(log.contains("OSC action " + c.action + " from /vormelle/" + c.action + " args="));
            if (!c.message.empty()) {
                EXPECT_EQ(console->header().status_label()->text().toStdString(), c.message);
                EXPECT_EQ(console->status_tone(), ui::MessageTone::danger);
            } else {
                // Rows without a message only need to avoid the danger tone; the label text is
                // printed to help explain a failure.
                EXPECT_NE(console->status_tone(), ui::MessageTone::danger)
                    << console->header().status_label()->text().toStdString();
            }
            // `dialogs` is shared by all rows, so this check, repeated each pass, shows that no
            // action so far has opened a dialog.
            EXPECT_TRUE(dialogs->shown.empty()) << "OSC never asks the operator anything";
        }
    }

    // A refused unlock writes a WARNING to the log and leaves a status message that outlives a
    // tick. A later blackout replaces that message. Bad word arguments change neither the lock nor
    // the slide.
    TEST_F(ConsoleOscTest, RefusalsAndFailuresSayWhyInTheLogAndTheMessageOutlivesTheTick)
    {
        open_console();
        load(twenty_slides(), 4);
        controller->set_live_lock(true);
        const LogCapture log;
        console->osc().handle_action("live_lock", "/live_lock", { 0 });
        EXPECT_TRUE(log.contains("WARNING control.osc_in: OSC live_lock 0 ignored because Live Lock unlock requires "
                                 "UI confirmation"));
        // The tick would normally repaint the status line from the show; the refusal message has
        // to survive it because nothing in the show changed.
        console->tick();
        EXPECT_EQ(console->header().status_label()->text().toStdString(),
            "OSC unlock ignored: use UI confirmation to exit Live Lock")
            << "the message stays until the show changes";

        // The address "/black" differs from the action name; the action argument decides what
        // runs, and the address is only reported.
        console->osc().handle_action("blackout", "/black", {});
        console->tick();
        EXPECT_EQ(console->header().status_label()->text().toStdString(), "Blackout sent to projection");

        console->osc().handle_action("goto", "/goto", { "twelve" });
        // An unreadable goto argument is logged as a warning together with its arguments, and the
        // slide stays where it was.
        EXPECT_TRUE(log.contains("WARNING control.osc_in: Invalid OSC goto argument: [\"twelve\"]"));
        console->osc().handle_action("live_lock", "/live_lock", { "on" });
        // A word given to live_lock makes the action itself fail, and the console logs that as an
        // ERROR; the lock and index 4 remain unchanged, as the next two checks show.
        EXPECT_TRUE(log.contains("ERROR operator_console: OSC action live_lock failed"));
        EXPECT_TRUE(controller->is_live_locked());
        EXPECT_EQ(controller->current_index(), 4U);
    }

    TEST_F(ConsoleOscTest, ABurstRepaintsOnceAfterItsLastAction)
    {
        // Posted tasks wait in the ManualDispatcher until drain(), so the test can look at the
        // state between receiving actions and running them.
        auto queue = std::make_shared<ManualDispatcher>();
        // The controller has to be built on this queue before open_console, so that the console's
        // posted work goes through it.
        controller = std::make_shared<ShowController>(queue);
        open_console();
        load(twenty_slides(), 0);
        // The baseline is taken after loading, so only repaints caused by the burst are counted.
        const int repaints = console->refresh_count();
        for (int count = 0; count < 5; ++count)
            console->osc().queue_action("next", "/vormelle/next", {});
        EXPECT_EQ(controller->current_index(), 0U) << "nothing runs on the receiver's thread";
        // Five queued actions give a single pending task rather than five.
        EXPECT_EQ(queue->pending(), 1U) << "one task works through a burst, giving way to the console between slices";
        queue->drain();
        EXPECT_EQ(controller->current_index(), 5U) << "every action is carried out, in order";
        // A single repaint for the whole burst. The counter shows index 5 as "Slide 6 / 20"
        // because it counts from 1.
        EXPECT_EQ(console->refresh_count(), repaints + 1);
        EXPECT_EQ(console->sidebar_counter_label()->text().toStdString(), "Slide 6 / 20");
    }

    TEST_F(ConsoleOscTest, ThePortFieldIsCheckedAndAFailedStartIsShownWhenApplied)
    {
        // The held port stays bound for the whole test, so the receiver's start at open_console
        // fails with "Address already in use".
        const HeldUdpPort held;
        write_osc_settings(true, held.port());
        open_console();
        // At start-up the error shows in the status text only.
        EXPECT_EQ(console->osc().status_text(), "OSC error: Address already in use");
        EXPECT_FALSE(console->osc().receiver_status());
        EXPECT_TRUE(dialogs->shown.empty());

        // configure applies the fields again; the same start failure now shows as exactly one
        // dialog.
        console->osc().configure();
        ASSERT_EQ(dialogs->shown.size(), 1U);
        EXPECT_EQ(dialogs->shown[0].title, "OSC input");
        EXPECT_EQ(dialogs->shown[0].text, "Could not start OSC input:\nAddress already in use");

        // 0 and 70000 fall outside 1 to 65535, and "abc" is not a whole number. Each bad port
        // gives the same error text in one dialog and in the status, where it is prefixed with
        // "OSC error: ".
        for (const nlohmann::json& port : { nlohmann::json(0), nlohmann::json(70000), nlohmann::json("abc") }) {
            SCOPED_TRACE(port.dump());
            // Cleared so each bad port's dialog count starts at zero.
            dialogs->shown.clear();
            console->osc().fields().port = port;
            console->osc().configure();
            const std::string error
                = port.is_string() ? "Port must be a whole number: abc" : "Port must be between 1 and 65535";
            EXPECT_EQ(console->osc().status_text(), "OSC error: " + error);
            ASSERT_EQ(dialogs->shown.size(), 1U);
            EXPECT_EQ(dialogs->shown[0].title, "OSC input");
            EXPECT_EQ(dialogs->shown[0].text, error);
        }

        dialogs->shown.clear();
        // Disabling gives "OSC disabled" with no dialog, even though the port field still holds
        // the bad value "abc" from the last pass.
        console->osc().fields().enabled = false;
        console->osc().configure();
        EXPECT_EQ(console->osc().status_text(), "OSC disabled");
        EXPECT_TRUE(dialogs->shown.empty());
    }

    TEST_F(ConsoleOscTest, RealDatagramsDriveTheShowUntilTheConsoleCloses)
    {
        // Posted work must go through the event loop, as in the program.
        QObject task_context;
        controller = make_console_controller(&task_context);
        // The port is free when it is chosen; it is written to the settings before open_console so
        // that the receiver starts listening when the console opens.
        const int port = free_udp_port();
        write_osc_settings(true, port);
        open_console();
        load(twenty_slides(), 0);
        ASSERT_TRUE(console->osc().receiver_status());
        // The status reports the loopback host and the chosen port, and the host field shows the
        // same loopback address.
        EXPECT_EQ(console->osc().status_text(), "Listening on 127.0.0.1:" + std::to_string(port));
        EXPECT_EQ(console->osc().fields().host, "127.0.0.1");

        // A real datagram goes through the socket, the receiver and the event loop; wait_for keeps
        // polling until the index moves or the time limit passes.
        ASSERT_TRUE(send_udp(port, osc_message("/vormelle/next")));
        EXPECT_TRUE(wait_for([&] { return controller->current_index() == 1; }, 10000));
        EXPECT_EQ(console->osc().receiver_status()->last_command, "next");
        // This step runs only if the external oscsend tool is on the PATH, and is skipped silently
        // otherwise. It sends goto with the int 12, which should go to index 11.
        if (std::system("command -v oscsend >/dev/null 2>&1") == 0) {
            ASSERT_EQ(std::system(("oscsend localhost " + std::to_string(port) + " /vormelle/goto i 12").c_str()), 0);
            EXPECT_TRUE(wait_for([&] { return controller->current_index() == 11; }, 10000));
            EXPECT_TRUE(wait_for(
                [&] { return console->sidebar_counter_label()->text().toStdString() == "Slide 12 / 20"; }, 10000))
                << "and repainted";
            EXPECT_EQ(console->osc().receiver_status()->last_command, "goto");
        }

        // The index at close is recorded so the check after close can show that a late action did
        // not move it.
        const std::size_t before_close = controller->current_index();
        ASSERT_TRUE(console->close_console());
        EXPECT_FALSE(console->osc().receiver_status()) << "the receiver stops with the console";
        // After close the setting is still enabled, but nothing is listening any more.
        EXPECT_EQ(console->osc().status_text(), "OSC enabled, not listening");
        // An action that was on its way when the close began is dropped.
        console->osc().queue_action("next", "/next", {});
        // processEvents gives the posted action its chance to run; the unchanged index shows that
        // it was dropped.
        QApplication::processEvents();
        EXPECT_EQ(controller->current_index(), before_close);
        // The port is free again.
        control::OscInServer again(
            "127.0.0.1", port, [](const std::string&, const std::string&, const OscArguments&) {});
        // Starting a new server on the same port proves that the closed console released the
        // socket.
        EXPECT_NO_THROW(again.start());
        // The console is destroyed here, while task_context, declared first in this test, is still
        // alive.
        console.reset();
    }

} // namespace
} // namespace vormelle::testing
