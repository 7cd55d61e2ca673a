#pragma once

#include "qt_application.h"
#include "show/show_controller.h"
#include "support/scratch_dir.h"
#include "ui/console_dialogs.h"
#include "ui/console_header.h"
#include "ui/setup_center_presenter.h"
#include "ui/slide_editor_presenter.h"
#include "ui/vormelle_ui.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vormelle::testing {

// Answers the console's questions from queues and records every box it shows. A question with no queued answer
// fails the test and is answered "No" / "Cancel".
class ScriptedDialogs final : public ui::ConsoleDialogs {
public:
    struct Shown {
        std::string kind;
        std::string title;
        std::string text;
    };

    bool ask_yes_no(QWidget*, const QString& title, const QString& text) override
    {
        record("yes_no", title, text);
        if (yes_no.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return false;
        }
        const bool answer = yes_no.front();
        yes_no.pop_front();
        return answer;
    }
    ui::Answer ask_yes_no_cancel(QWidget*, const QString& title, const QString& text) override
    {
        record("yes_no_cancel", title, text);
        if (yes_no_cancel.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return ui::Answer::cancel;
        }
        const ui::Answer answer = yes_no_cancel.front();
        yes_no_cancel.pop_front();
        return answer;
    }
    void information(QWidget*, const QString& title, const QString& text) override
    {
        record("information", title, text);
    }
    void error(QWidget*, const QString& title, const QString& text) override { record("error", title, text); }
    void warning(QWidget*, const QString& title, const QString& text) override { record("warning", title, text); }
    // The next queued colour; nothing (as a cancelled chooser) when none is queued.
    std::optional<QColor> choose_color(QWidget*, const QString& title, const QColor&) override
    {
        record("color", title, {});
        if (colors.empty())
            return std::nullopt;
        const QColor colour(QString::fromStdString(colors.front()));
        colors.pop_front();
        return colour;
    }
    std::optional<std::filesystem::path> open_file(
        QWidget*, const QString& title, const std::vector<ui::FileFilter>&) override
    {
        record("open_file", title, {});
        return next_file();
    }
    std::optional<std::filesystem::path> save_file(QWidget*, const ui::SaveFileRequest& request) override
    {
        record("save_file", request.title, {});
        return next_file();
    }
    // Shows the window without a nested event loop and hands it to the next queued handler, which acts as the
    // operator would (clicks, double-clicks); a window the handler left open is closed as by its Close button.
    void run_window(QDialog& window) override
    {
        record("window", window.windowTitle(), {});
        window.show();
        QApplication::processEvents();
        if (windows.empty())
            ADD_FAILURE() << "unexpected window: " << window.windowTitle().toStdString();
        else {
            auto handler = std::move(windows.front());
            windows.pop_front();
            handler(window);
        }
        if (window.isVisible())
            window.reject();
    }
    bool open_with_desktop(const std::filesystem::path& path) override
    {
        record("open", {}, QString::fromStdString(path.string()));
        opened.push_back(path);
        return true;
    }

    bool open_url(const QString& url) override
    {
        record("url", {}, url);
        urls.push_back(url.toStdString());
        return true;
    }
    std::optional<QString> ask_text(QWidget*, const QString& title, const QString& label, const QString&) override
    {
        record("text", title, label);
        if (texts.empty()) {
            ADD_FAILURE() << "unexpected text question: " << label.toStdString();
            return std::nullopt;
        }
        auto answer = texts.front();
        texts.pop_front();
        if (!answer)
            return std::nullopt;
        return QString::fromStdString(*answer);
    }

    // Titles of the boxes shown, in order.
    std::vector<std::string> titles() const
    {
        std::vector<std::string> result;
        for (const auto& box : shown)
            result.push_back(box.title);
        return result;
    }

    std::vector<Shown> shown;
    std::deque<bool> yes_no;
    std::deque<ui::Answer> yes_no_cancel;
    // Nothing stands for a cancelled file dialog.
    std::deque<std::optional<std::filesystem::path>> files;
    std::deque<std::function<void(QDialog&)>> windows;
    std::vector<std::filesystem::path> opened;
    // Answers to text questions; nothing stands for Cancel.
    std::deque<std::optional<std::string>> texts;
    // Colours the chooser answers, as "#rrggbb".
    std::deque<std::string> colors;
    std::vector<std::string> urls;

private:
    void record(const char* kind, const QString& title, const QString& text)
    {
        shown.push_back({ kind, title.toStdString(), text.toStdString() });
    }
    std::optional<std::filesystem::path> next_file()
    {
        if (files.empty()) {
            ADD_FAILURE() << "unexpected file dialog";
            return std::nullopt;
        }
        auto file = files.front();
        files.pop_front();
        return file;
    }
};

// A console over a fresh application directory, with scripted dialogs and no projection process.
class ConsoleFixture : public ::testing::Test {
protected:
    void SetUp() override { qt_application(); }
    void TearDown() override
    {
        console.reset();
        QApplication::processEvents();
    }

    void open_console(std::shared_ptr<ipc::MessagePipe> pipe = nullptr)
    {
        auto scripted = std::make_unique<ScriptedDialogs>();
        dialogs = scripted.get();
        console = std::make_unique<ui::VormelleUI>(
            controller, std::move(pipe), [this] { ++close_actions; }, std::move(scripted));
    }

    // Installs the slides as a freshly opened show (saved, no history) and repaints.
    void load(const std::vector<std::string>& texts, long long index = 0)
    {
        controller->restore_state(snapshot_of_texts(texts, index));
        controller->clear_history();
        controller->clear_unsaved();
        console->refresh_all();
        // As the console's own timer would next: it sees the new show drawn already, so its next tick cannot redraw
        // the boxes over text a test puts in them.
        console->tick();
    }

    // Shows the window and gives `widget` the keyboard focus, as a click would.
    void focus(QWidget* widget)
    {
        console->show();
        console->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(console.get()));
        widget->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), widget);
    }

    // A key press where the operator would make it: at the focused widget.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : console.get();
        QTest::keyClick(target, key, modifiers);
    }

    // Runs the event loop until `done` holds or `timeout_ms` passed.
    template <typename Condition> bool wait_for(Condition done, int timeout_ms = 2000)
    {
        for (int waited = 0; waited < timeout_ms && !done(); waited += 10)
            QTest::qWait(10);
        return done();
    }

    ScratchAppDir app_dir;
    std::shared_ptr<ShowController> controller = std::make_shared<ShowController>();
    ScriptedDialogs* dialogs = nullptr;
    std::unique_ptr<ui::VormelleUI> console;
    int close_actions = 0;
};

} // namespace vormelle::testing
