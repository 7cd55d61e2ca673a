// No window of the console takes the show out of the operator's hands: with any report window, question or message
// box open, the show keys still step the show and black it out, and the report windows leave the console's buttons
// clickable.
#include "console_fixture.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace vormelle::testing {
namespace {

    // The visible top-level dialog titled `title`, or null.
    QDialog* open_dialog(const QString& title)
    {
        // Returns the first visible QDialog among Qt's top-level widgets whose title equals
        // `title` exactly. A hidden dialog with the same title is skipped.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(widget);
                dialog && dialog->isVisible() && dialog->windowTitle() == title)
                return dialog;
        return nullptr;
    }

    // Runs `act` once the dialog titled `title` shows (from inside the event loop that waits for it); false when it
    // never showed within two seconds.
    void when_shown(const QString& title, std::function<void(QDialog&)> act, bool& seen)
    {
        // The timer has no parent and outlives this call. The lambda stops it and passes it to
        // deleteLater once the dialog shows or time runs out.
        auto* poll = new QTimer;
        // Time is counted per tick, not by clock: each timeout adds 10. After 200 empty ticks
        // (2000) the poll gives up and `seen` stays false.
        auto waited = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, [poll, title, act = std::move(act), &seen, waited] {
            QDialog* dialog = open_dialog(title);
            if (!dialog && (*waited += 10) < 2000)
                return;
            // The timer stops before `act` runs. `act` waits for window activation, which spins
            // the event loop, and a running timer could fire again and run `act` twice.
            poll->stop();
            poll->deleteLater();
            if (!dialog)
                return;
            seen = true;
            act(*dialog);
        });
        // Ticks every 10 ms, matching the 10 added to `waited` per tick.
        poll->start(10);
    }

    // Activates `window` and presses `key` where the operator's key would land: at its focused widget.
    void press_in(QWidget& window, Qt::Key key)
    {
        // The window is activated first so that QApplication::focusWidget names a widget inside
        // it. The wait's result is ignored, so the key is sent even if activation does not happen
        // in time.
        window.activateWindow();
        (void)QTest::qWaitForWindowActive(&window);
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &window;
        QTest::keyClick(target, key);
    }

    // Lets a test build the console with the dialogs from make_qt_dialogs, so its windows are real
    // Qt dialogs the tests find by title and type into.
    class ConsoleShowWindowsTest : public ConsoleFixture {
    protected:
        // A console with the real message boxes and report windows.
        void open_console_with_real_dialogs()
        {
            // The third argument counts close actions in close_actions. Assigning the pointer
            // destroys any console built before.
            console = std::make_unique<ui::VormelleUI>(
                controller, nullptr, [this] { ++close_actions; }, ui::make_qt_dialogs());
        }
    };

    // Each report window, opened as the menus open it, in turn.
    struct ReportWindow {
        const char* title;
        std::function<void(ui::VormelleUI&)> open;
    };

    const ReportWindow kReportWindows[] = {
        { "Project diagnostics", [](ui::VormelleUI& console) { console.open_project_diagnostics(); } },
        { "Live log / diagnostics", [](ui::VormelleUI& console) { console.show_log_window(); } },
        { "Keyboard shortcuts", [](ui::VormelleUI& console) { console.show_keyboard_shortcuts(); } },
    };

    TEST_F(ConsoleShowWindowsTest, WithEachReportWindowOpenTheShowKeysAndTheHeaderButtonsWork)
    {
        // Each pass gets a fresh console and show, so it starts on slide 0 and the index checks
        // below hold for every report window.
        for (const ReportWindow& report : kReportWindows) {
            open_console_with_real_dialogs();
            load({ "One", "Two", "Three", "Four", "Five" }, 0);
            // Live lock is on, so the checks also show that keys and header buttons act while
            // locked. It is checked still on after the window closes.
            controller->set_live_lock(true);
            console->show();
            bool seen = false;
            // The poll is armed before the window opens. `seen` is read right after report.open
            // returns, so `act` must have run by then.
            when_shown(
                report.title,
                [this](QDialog& window) {
                    EXPECT_FALSE(window.isModal());
                    EXPECT_EQ(window.windowModality(), Qt::NonModal);
                    // Traced: Right 0 to 1, Next 1 to 2, B blacks out, Resume returns to normal,
                    // and PANIC BLACK blacks out again.
                    press_in(window, Qt::Key_Right);
                    EXPECT_EQ(controller->current_index(), 1u) << "Right in the window steps the show";
                    // The header's Next, clicked while the window stays open.
                    QTest::mouseClick(console->button("Next"), Qt::LeftButton);
                    EXPECT_EQ(controller->current_index(), 2u) << "the console's Next is clickable";
                    press_in(window, Qt::Key_B);
                    EXPECT_EQ(controller->output_state(), OutputState::panic_black);
                    QTest::mouseClick(console->button("Resume"), Qt::LeftButton);
                    EXPECT_EQ(controller->output_state(), OutputState::normal);
                    QTest::mouseClick(console->button("PANIC BLACK"), Qt::LeftButton);
                    EXPECT_EQ(controller->output_state(), OutputState::panic_black);
                    window.reject();
                },
                seen);
            report.open(*console);
            EXPECT_TRUE(seen) << report.title;
            // Still 2: closing the window does not step the show.
            EXPECT_EQ(controller->current_index(), 2u) << report.title;
            EXPECT_TRUE(controller->is_live_locked());
            // The console goes before the next pass builds its own; processEvents runs pending
            // work such as the poll timer's deleteLater.
            console.reset();
            QApplication::processEvents();
        }
    }

    TEST_F(ConsoleShowWindowsTest, AModalQuestionKeepsTheShowKeysAndItsEscapeStillAnswersNo)
    {
        open_console_with_real_dialogs();
        load({ "One", "Two", "Three" }, 0);
        console->show();
        bool seen = false;
        // The poll answers the question from inside the wait delete_slide runs for it.
        when_shown(
            "Delete slide",
            [this](QDialog& box) {
                // On three slides: Right 0 to 1, Space 1 to 2, and Page Down stays on 2, the last
                // slide. Up then goes back to 1.
                for (const Qt::Key key : { Qt::Key_Right, Qt::Key_Space, Qt::Key_PageDown })
                    press_in(box, key);
                EXPECT_EQ(controller->current_index(), 2u) << "Right, Space and Page Down stepped the show";
                press_in(box, Qt::Key_Up);
                EXPECT_EQ(controller->current_index(), 1u);
                press_in(box, Qt::Key_B);
                EXPECT_EQ(controller->output_state(), OutputState::panic_black);
                EXPECT_TRUE(box.isVisible()) << "no show key answered the question";
                press_in(box, Qt::Key_Escape);
            },
            seen);
        console->delete_slide();
        EXPECT_TRUE(seen);
        // Three slides remain because Escape answered No, so delete_slide removed nothing.
        EXPECT_EQ(controller->slide_count(), 3u) << "Escape answered No";
    }

    TEST_F(ConsoleShowWindowsTest, AMessageBoxBlocksNothing)
    {
        open_console_with_real_dialogs();
        load({ "One", "Two", "Three" }, 0);
        console->show();
        auto dialogs = ui::make_qt_dialogs();
        // error returns while its box is still open, so the test can act on the box and the
        // console together.
        dialogs->error(console.get(), "Test error", "Something failed");
        QDialog* box = open_dialog("Test error");
        ASSERT_NE(box, nullptr) << "the box is shown at once and the caller goes on";
        EXPECT_EQ(box->windowModality(), Qt::NonModal);
        // Next 0 to 1 from the console, then Right typed into the box 1 to 2.
        QTest::mouseClick(console->button("Next"), Qt::LeftButton);
        EXPECT_EQ(controller->current_index(), 1u);
        press_in(*box, Qt::Key_Right);
        EXPECT_EQ(controller->current_index(), 2u);
        box->close();
    }

    TEST_F(ConsoleShowWindowsTest, ScriptedReportWindowsAreKeyWindowsWhileOpen)
    {
        open_console();
        load({ "One", "Two", "Three" }, 0);
        console->show();
        QWidget* seen_window = nullptr;
        // The console from open_console uses the fixture's scripted dialogs; this queued handler
        // is run with the report window.
        dialogs->windows.push_back([&seen_window](QDialog& window) {
            seen_window = &window;
            EXPECT_FALSE(window.isModal());
            press_in(window, Qt::Key_Escape);
            EXPECT_TRUE(window.isVisible()) << "Escape in a report sends the slide again, it does not close the report";
            // Down steps the show 0 to 1 while the report stays open.
            press_in(window, Qt::Key_Down);
        });
        console->open_project_diagnostics();
        ASSERT_NE(seen_window, nullptr);
        EXPECT_EQ(controller->current_index(), 1u);
    }

} // namespace
} // namespace vormelle::testing
