#pragma once

#include "ui/console_widgets.h"

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vormelle {
class ShowController;
} // namespace vormelle

namespace vormelle::ui {

// The sidebar's output sections: "Quick projection" (mode, global and slide size, the frame outline and its fit,
// the way to the setup center) and "System" (the projection backend and the audience server), with their repaint.
class OutputPanel {
public:
    // The commands of the panel's controls, made by the main window.
    struct Actions {
        std::function<void()> font_down;
        std::function<void()> font_up;
        std::function<void()> slide_size_down;
        std::function<void()> slide_size_up;
        // A click on "Show frame", run like a button's command.
        std::function<void()> show_frame_clicked;
        std::function<void()> open_setup_center;
        std::function<void()> open_audience_setup;
    };

    OutputPanel(const ShowController& controller, Actions actions);

    // The two sections, each added to the sidebar where it belongs; their buttons come from `make_button`.
    void build_projection_section(QVBoxLayout* sidebar, const ButtonMaker& make_button);
    void build_system_section(QVBoxLayout* sidebar, const ButtonMaker& make_button);

    // Everything the panel shows, from the controller.
    void refresh();
    // The backend and audience lines: all a change of the web backend's status or client count repaints.
    void refresh_backend_lines();
    // Live Lock refuses projection settings: the size buttons and the frame box are greyed like the editing buttons.
    void apply_live_lock(bool locked);

    // What "Show frame" says, which the projection flags are set from.
    bool show_frame_checked() const;
    void set_show_frame_checked(bool checked);

private:
    const ShowController& m_controller;
    Actions m_actions;
    QLabel* m_mode_line = nullptr;
    QLabel* m_font_size_line = nullptr;
    QLabel* m_frame_fit_line = nullptr;
    QCheckBox* m_show_frame = nullptr;
    QLabel* m_backend_line = nullptr;
    QLabel* m_audience_line = nullptr;
    std::vector<QPushButton*> m_size_buttons;
};

} // namespace vormelle::ui
