#pragma once

#include "ui/console_widgets.h"

#include <QString>

#include <functional>
#include <map>
#include <string>

class QLabel;
class QPushButton;
class QWidget;

namespace vormelle {
class ShowController;
} // namespace vormelle

namespace vormelle::ui {

// The console's top bar: the project's name and the slide counter, the Live Lock and output states, the live
// buttons (LIVE LOCK, Prev, Next, Pause, Resume, PANIC BLACK) and the status line under them.
class ConsoleHeader {
public:
    // The commands of the live buttons.
    struct Actions {
        std::function<void()> toggle_live_lock;
        std::function<void()> prev_slide;
        std::function<void()> next_slide;
        std::function<void()> pause;
        std::function<void()> resume;
        std::function<void()> panic_black;
    };

    // Builds the bar; its buttons come from `make_button`.
    ConsoleHeader(const ButtonMaker& make_button, const Actions& actions);

    // The bar, for the window's layout, which takes it over.
    QWidget* widget() const { return m_widget; }
    // Once the window's style applies: the buttons' widths fixed to their widest labels.
    void fix_button_widths();
    // The counter, the Live Lock and output states and the project's name (`project_title`, with its unsaved
    // mark) from the controller; with no slides, "No project loaded" in the status line.
    void refresh(const ShowController& controller, const QString& project_title);
    // The status line: `text` in the colour of `sheet`, the whole text in its tooltip.
    void show_message(const QString& text, const QString& sheet);

    QLabel* status_label() const { return m_status; }
    QLabel* slide_title_label() const { return m_slide_title; }
    QLabel* live_lock_label() const { return m_live_lock; }
    QLabel* output_state_label() const { return m_output; }

private:
    QWidget* m_widget = nullptr;
    QLabel* m_project_name = nullptr;
    QLabel* m_slide_title = nullptr;
    QLabel* m_live_lock = nullptr;
    QLabel* m_output = nullptr;
    QLabel* m_status = nullptr;
    // The live buttons by their log names.
    std::map<std::string, QPushButton*> m_buttons;
};

} // namespace vormelle::ui
