/*
 * Builds and runs the modal dialog where the operator picks the projection display and, when one
 * display or none is listed, also picks full screen, a movable window or no projection window. The
 * constructor lays out the widgets, then calls fill_list, which rebuilds the display radios from
 * m_monitors; rescan replaces m_monitors through the MonitorScan function and calls fill_list
 * again. m_selected follows the chosen radio, and start_projection stores it with window() as the
 * result before accepting, so selection() stays empty after Cancel. Window modes are also
 * converted to and from their stored names.
 */
#include "ui/startup_dialog.h"

#include "core/app/logging.h"
#include "ui/theme.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <utility>

namespace vormelle::ui {

namespace {

    QLabel* wrapped_label(const QString& text, int width, QWidget* parent)
    {
        auto* label = new QLabel(text, parent);
        label->setWordWrap(true);
        label->setMaximumWidth(width);
        return label;
    }

} // namespace

// m_selected's initializer reads m_monitors, which works only because m_monitors is declared, and
// so initialized, before m_selected; reordering the members would make clamp_screen_index read a
// vector not yet constructed.
StartupDialog::StartupDialog(std::vector<MonitorInfo> monitors, int default_index, MonitorScan rescan, QWidget* parent)
    : QDialog(parent)
    , m_monitors(std::move(monitors))
    , m_rescan(std::move(rescan))
    , m_selected(clamp_screen_index(std::optional<long long>(default_index), m_monitors))
{
    const Theme& theme = DEFAULT_THEME;
    setWindowTitle("Vormelle - projection setup");
    resize(560, 430);
    setMinimumSize(500, 360);
    // The platform's radio indicator draws the chosen one as a faint grey dot on light grey, which reads as
    // unchosen on this dark panel: the chosen one is filled with the accent instead.
    setStyleSheet(
        QString("QDialog { background: %1; } QLabel { color: %2; } QRadioButton { color: %2; }"
                "QLabel[role=\"muted\"] { color: %3; } QFrame#panel { background: %4; border: 1px solid %5; }"
                "QRadioButton::indicator { width: 12px; height: 12px; border-radius: 7px; border: 1px solid %3;"
                " background: %1; }"
                "QRadioButton::indicator:checked { background: %6; border: 1px solid %6; }")
            .arg(theme.bg, theme.fg, theme.muted, theme.panel, theme.border, theme.accent)
        + button_style_sheet(theme));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(UI_METRICS.pad, UI_METRICS.pad, UI_METRICS.pad, UI_METRICS.pad);

    auto* title = new QLabel("Projection setup", this);
    title->setStyleSheet(QString("color: %1; font-size: 15pt; font-weight: bold;").arg(theme.accent));
    layout->addWidget(title);
    auto* intro
        = wrapped_label("No black projection window is opened yet. Choose the target display first.", 500, this);
    intro->setProperty("role", "muted");
    layout->addWidget(intro);

    auto* panel = new QFrame(this);
    panel->setObjectName("panel");
    auto* panel_layout = new QVBoxLayout(panel);
    // m_status and m_list are created empty here; fill_list writes the display count into the
    // first and the display radios into the second.
    m_status = new QLabel(panel);
    panel_layout->addWidget(m_status);
    m_list = new QVBoxLayout();
    panel_layout->addLayout(m_list);
    panel_layout->addStretch(1);
    auto* hint
        = wrapped_label("Tip: choose the audience/projector display, not the operator control screen.", 490, panel);
    hint->setProperty("role", "muted");
    panel_layout->addWidget(hint);
    // The window choice is added before fill_list runs, because fill_list shows or hides it
    // according to the number of displays.
    add_window_choice(panel_layout, panel);
    layout->addWidget(panel, 1);

    m_group = new QButtonGroup(this);
    // Button ids are monitor indices (see fill_list), so a click stores the display's index
    // directly.
    connect(m_group, &QButtonGroup::idClicked, this, [this](int index) { m_selected = index; });

    auto* footer = new QHBoxLayout();
    // The rescan button exists only when a scan function was passed in.
    if (m_rescan) {
        auto* rescan_button = new QPushButton("Rescan displays", this);
        connect(rescan_button, &QPushButton::clicked, this, &StartupDialog::rescan);
        footer->addWidget(rescan_button);
    }
    footer->addStretch(1);
    auto* cancel = new QPushButton("Cancel", this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    footer->addWidget(cancel);
    // m_start is still null while add_window_choice runs, which name_start_button tolerates;
    // fill_list names the button once it exists.
    m_start = new QPushButton("Start projection", this);
    m_start->setProperty("variant", "accent");
    m_start->setDefault(true);
    connect(m_start, &QPushButton::clicked, this, &StartupDialog::start_projection);
    footer->addWidget(m_start);
    layout->addLayout(footer);

    // Fills the radio list, sets the window choice's visibility and names the start button.
    fill_list();
}

void StartupDialog::add_window_choice(QVBoxLayout* panel_layout, QWidget* panel)
{
    m_window_choice = new QWidget(panel);
    m_window_choice->setObjectName("window_choice");
    auto* choice_layout = new QVBoxLayout(m_window_choice);
    choice_layout->setContentsMargins(0, UI_METRICS.pad, 0, 0);
    choice_layout->addWidget(new QLabel("Only one display: how should the projection be shown?", m_window_choice));
    m_window_group = new QButtonGroup(this);
    // Each radio's group id is its ProjectionWindow value cast to int, which lets window() cast
    // checkedId() straight back to the mode.
    const std::pair<ProjectionWindow, const char*> choices[] {
        { ProjectionWindow::full_screen, "&Full screen on this display" },
        { ProjectionWindow::windowed, "In a &window I can move (to prepare on one screen)" },
        { ProjectionWindow::none, "&No projection window (prepare the show only)" },
    };
    for (const auto& [window, text] : choices) {
        auto* button = new QRadioButton(text, m_window_choice);
        m_window_group->addButton(button, static_cast<int>(window));
        choice_layout->addWidget(button);
    }
    // Full screen is checked before the idToggled connection below exists, so this default does
    // not rename the start button.
    m_window_group->button(static_cast<int>(ProjectionWindow::full_screen))->setChecked(true);
    // Every toggle renames the start button, for example to "Start without projection" when "No
    // projection window" is chosen.
    connect(m_window_group, &QButtonGroup::idToggled, this, [this](int, bool) { name_start_button(); });
    panel_layout->addWidget(m_window_choice);
}

ProjectionWindow StartupDialog::window() const
{
    // With several displays the hidden group is ignored and full screen is reported.
    if (!offers_window_choice())
        return ProjectionWindow::full_screen;
    return static_cast<ProjectionWindow>(m_window_group->checkedId());
}

void StartupDialog::name_start_button()
{
    if (m_start)
        m_start->setText(window() == ProjectionWindow::none ? "Start without projection" : "Start projection");
}

void StartupDialog::choose_window(ProjectionWindow window)
{
    // A mode with no radio in the group is ignored and the current choice kept.
    if (auto* button = m_window_group->button(static_cast<int>(window)))
        button->setChecked(true);
}

// An empty list means the fallback display, one screen as well.
bool StartupDialog::offers_window_choice() const { return m_monitors.size() <= 1; }

void StartupDialog::select(int index)
{
    // An index with no radio is ignored; m_selected is set here as well because setChecked does
    // not emit idClicked.
    if (auto* button = m_group->button(index)) {
        button->setChecked(true);
        m_selected = index;
    }
}

void StartupDialog::fill_list()
{
    // Recomputed on each fill because a rescan can change the number of displays, and window(),
    // which names the start button, depends on it.
    m_window_choice->setVisible(offers_window_choice());
    name_start_button();
    // Old display radios leave the group before they are deleted, so the group keeps no dangling
    // buttons.
    for (auto* button : m_group->buttons()) {
        m_group->removeButton(button);
        delete button;
    }
    // Empties whatever the layout still holds, such as the "No display detected" label of an
    // earlier fill.
    while (auto* item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // With no display a label replaces the radios and index 0 stands for the fallback display.
    if (m_monitors.empty()) {
        m_list->addWidget(new QLabel("No display detected. Fallback display will be used.", this));
        m_selected = 0;
        m_status->setText("0 display detected");
        return;
    }
    m_status->setText(QString("%1 display(s) detected").arg(m_monitors.size()));
    // The previous index goes through clamp_screen_index against the new list, since a rescan can
    // return fewer displays than before.
    m_selected = clamp_screen_index(std::optional<long long>(m_selected), m_monitors);
    for (std::size_t index = 0; index < m_monitors.size(); ++index) {
        const int id = static_cast<int>(index);
        auto* button = new QRadioButton(QString::fromStdString(format_monitor_label(id, m_monitors[index])), this);
        m_group->addButton(button, id);
        m_list->addWidget(button);
        // Checking happens after the button joins the group, and setChecked does not emit
        // idClicked, so m_selected is not touched here.
        button->setChecked(id == m_selected);
    }
}

void StartupDialog::rescan()
{
    // A scan that throws is logged and treated as finding no display, so the dialog falls back to
    // the fallback-display label.
    try {
        m_monitors = m_rescan();
    } catch (const std::exception& error) {
        module_log<"ui.startup_dialog">()->error("Could not rescan displays from startup dialog: {}", error.what());
        m_monitors.clear();
    }
    fill_list();
}

void StartupDialog::start_projection()
{
    // Clamped again against the current list before being stored; with several displays window()
    // is always full screen.
    m_result = StartupSelection { clamp_screen_index(std::optional<long long>(m_selected), m_monitors), window() };
    accept();
}

const char* window_mode_name(ProjectionWindow window)
{
    // full_screen falls through to the shared return below, which also answers any value outside
    // the enum.
    switch (window) {
    case ProjectionWindow::windowed:
        return "windowed";
    case ProjectionWindow::none:
        return "none";
    case ProjectionWindow::full_screen:
        break;
    }
    return "full_screen";
}

ProjectionWindow window_mode_from_name(const std::string& name)
{
    if (name == "windowed")
        return ProjectionWindow::windowed;
    if (name == "none")
        return ProjectionWindow::none;
    // Any other name, the empty one included, reads as full screen.
    return ProjectionWindow::full_screen;
}

std::optional<StartupSelection> show_startup_dialog(
    const std::vector<MonitorInfo>& monitors, int default_index, MonitorScan rescan, ProjectionWindow window)
{
    StartupDialog dialog(monitors, default_index, std::move(rescan));
    // The remembered mode is applied only when the choice is shown; with several displays window()
    // reports full screen anyway.
    if (dialog.offers_window_choice())
        dialog.choose_window(window);
    dialog.activateWindow();
    dialog.setFocus();
    // Blocks until the dialog closes; Cancel or closing the window leaves the result empty, so
    // selection() returns nothing.
    dialog.exec();
    return dialog.selection();
}

} // namespace vormelle::ui
