/*
 * Checks run_ui, which opens the console over one end of a message pipe, runs the event loop until
 * the console closes, and returns a status. Each test arms a timer that acts on the visible
 * console once the loop runs. It then checks that run_ui returned 0, called its close action once,
 * and removed the window. It also checks that the window geometry was saved and that Quit reached
 * the projection end. A termination signal must close the console without asking about an unsaved
 * show, and the autosave must keep that show.
 */
#include "ui/run_ui.h"

#include "core/app/app_paths.h"
#include "core/app/settings.h"
#include "core/project/project_io.h"
#include "ipc/message_pipe.h"
#include "ipc/window_messages.h"
#include "qt_application.h"
#include "show/show_controller.h"
#include "support/scratch_dir.h"
#include "ui/vormelle_ui.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

namespace vormelle {
namespace {

    // Returns the first visible top-level console, or nullptr, which the timers treat as failure.
    ui::VormelleUI* open_console()
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* console = qobject_cast<ui::VormelleUI*>(window); console && console->isVisible())
                return console;
        return nullptr;
    }

    // Whether the projection's end of the pipe received the quit command among what was sent to it.
    bool told_to_quit(ipc::MessagePipe& projection_end)
    {
        // Reads until a receive returns any status but message. A message that does not parse
        // counts as no quit, and once quit is seen, later messages cannot clear it.
        bool quit = false;
        for (auto received = projection_end.receive_for(std::chrono::milliseconds(500));
             received.status == ipc::ReceiveStatus::message;
             received = projection_end.receive_for(std::chrono::milliseconds(500))) {
            const auto message = ipc::read_window_message(received.message);
            quit = quit || (message && std::holds_alternative<ipc::Quit>(message->body));
        }
        return quit;
    }

    TEST(RunUi, RunsTheConsoleUntilItClosesThenReturns)
    {
        // Declared first, so it is destroyed last, after the pipes and the console.
        testing::ScratchAppDir app_dir;
        testing::qt_application();
        // run_ui gets the console end; the projection end is kept to read what was sent to it.
        auto [console_end, projection_end] = ipc::make_message_pipe_pair();
        int close_actions = 0;
        bool seen_window = false;
        // The timer fires only once run_ui's loop runs. Exiting with 1 when no console is found
        // makes the status check fail instead of the test hanging.
        QTimer::singleShot(200, [&] {
            ui::VormelleUI* console = open_console();
            seen_window = console != nullptr;
            if (console)
                console->close();
            else
                QCoreApplication::exit(1);
        });
        // The lambda counts how often run_ui's close action is called.
        const int status = run_ui(std::shared_ptr<ipc::MessagePipe>(std::move(console_end)), [&] { ++close_actions; });
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(seen_window);
        EXPECT_EQ(close_actions, 1);
        EXPECT_EQ(open_console(), nullptr) << "the window is gone once run_ui returns";
        // The geometry is written to the settings when the console closes.
        EXPECT_FALSE(load_settings()["control_window_geometry"].get<std::string>().empty());
        EXPECT_TRUE(told_to_quit(*projection_end));
    }

    TEST(RunUi, ATerminationSignalClosesTheConsoleWithoutQuestionsAndKeepsTheUnsavedShow)
    {
        // Each signal gets its own scratch directory, pipes and console.
        for (const int number : { SIGTERM, SIGINT }) {
            testing::ScratchAppDir app_dir;
            testing::qt_application();
            auto [console_end, projection_end] = ipc::make_message_pipe_pair();
            int close_actions = 0;
            QTimer::singleShot(300, [&] {
                ui::VormelleUI* console = open_console();
                if (console == nullptr) {
                    QCoreApplication::exit(1);
                    return;
                }
                // An unsaved show: closing by hand would ask; a signal cannot be answered.
                console->controller().insert_slide_after("Réplique non enregistrée");
                ::raise(number);
            });
            const int status
                = run_ui(std::shared_ptr<ipc::MessagePipe>(std::move(console_end)), [&] { ++close_actions; });
            EXPECT_EQ(status, 0);
            EXPECT_EQ(close_actions, 1) << "the projection process is stopped";
            EXPECT_EQ(open_console(), nullptr);
            // The autosave holds exactly the inserted slide as its only original.
            const LoadedProject autosave = load_project(autosave_path());
            EXPECT_EQ(autosave.originals, (std::vector<std::string> { "Réplique non enregistrée" }));
            EXPECT_TRUE(load_settings()["runtime_settings"].is_object());
            EXPECT_FALSE(load_settings()["control_window_geometry"].get<std::string>().empty());
            EXPECT_TRUE(told_to_quit(*projection_end));
        }
    }

} // namespace
} // namespace vormelle
