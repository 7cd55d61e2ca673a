#pragma once

#include "core/app/monitor_list.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QLabel;
class QVBoxLayout;

namespace vormelle::ui {

struct StartupSelection {
    int screen_index = 0;
};

using MonitorScan = std::function<std::vector<MonitorInfo>()>;

// The small window in which the operator picks the projection display before any projection window exists.
// Closing it by the window manager counts as Cancel.
class StartupDialog : public QDialog {
    Q_OBJECT
public:
    StartupDialog(std::vector<MonitorInfo> monitors, int default_index, MonitorScan rescan, QWidget* parent = nullptr);

    // The display chosen with "Start projection", or nothing after Cancel.
    std::optional<StartupSelection> selection() const { return m_result; }

    int selected_index() const { return m_selected; }
    void select(int index);
    void rescan();
    void start_projection();

private:
    void fill_list();

    std::vector<MonitorInfo> m_monitors;
    MonitorScan m_rescan;
    int m_selected = 0;
    std::optional<StartupSelection> m_result;
    QLabel* m_status = nullptr;
    QVBoxLayout* m_list = nullptr;
    QButtonGroup* m_group = nullptr;
};

// Runs the dialog modally. Returns nothing when the operator cancels.
std::optional<StartupSelection> show_startup_dialog(
    const std::vector<MonitorInfo>& monitors, int default_index = 0, MonitorScan rescan = {});

} // namespace vormelle::ui
