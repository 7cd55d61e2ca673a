#pragma once

#include "core/app/monitor_list.h"
#include "core/app/projection_window.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vormelle::ui {

struct StartupSelection {
    int screen_index = 0;
    // Always full screen when several displays are listed: the choice is offered only for preparing on one screen.
    ProjectionWindow window = ProjectionWindow::full_screen;
};

using MonitorScan = std::function<std::vector<MonitorInfo>()>;

// The small window in which the operator picks the projection display before any projection window exists.
// Closing it by the window manager counts as Cancel. With a single display (a laptop before the venue) it also
// offers a movable projection window or none at all, since a full-screen window would cover the console.
class StartupDialog : public QDialog {
    Q_OBJECT
public:
    StartupDialog(std::vector<MonitorInfo> monitors, int default_index, MonitorScan rescan, QWidget* parent = nullptr);

    // The display chosen with "Start projection", or nothing after Cancel.
    std::optional<StartupSelection> selection() const { return m_result; }

    int selected_index() const { return m_selected; }
    void select(int index);
    // What the operator picked for a single display; full screen while several displays are listed.
    ProjectionWindow window() const;
    void choose_window(ProjectionWindow window);
    bool offers_window_choice() const;
    void rescan();
    void start_projection();

private:
    void add_window_choice(QVBoxLayout* panel_layout, QWidget* panel);
    void fill_list();
    // "Start projection" would promise a window that "No projection window" does not open.
    void name_start_button();

    std::vector<MonitorInfo> m_monitors;
    MonitorScan m_rescan;
    int m_selected = 0;
    std::optional<StartupSelection> m_result;
    QLabel* m_status = nullptr;
    QVBoxLayout* m_list = nullptr;
    QButtonGroup* m_group = nullptr;
    QWidget* m_window_choice = nullptr;
    QButtonGroup* m_window_group = nullptr;
    QPushButton* m_start = nullptr;
};

// Runs the dialog modally, with `window` chosen where the dialog offers the choice (the mode of the last start).
// Returns nothing when the operator cancels.
std::optional<StartupSelection> show_startup_dialog(const std::vector<MonitorInfo>& monitors, int default_index = 0,
    MonitorScan rescan = {}, ProjectionWindow window = ProjectionWindow::full_screen);

// The stored name of a window mode ("full_screen", "windowed", "none") and back; an unknown name is full screen.
const char* window_mode_name(ProjectionWindow window);
ProjectionWindow window_mode_from_name(const std::string& name);

} // namespace vormelle::ui
