// The console's side of the setup center: one window, raised when open; each render rebuilds the chosen page from
// the controller's values, so a field that was typed into and not applied shows the controller's value again.
// The field pages are in console_setup_pages.cpp, their applies in console_setup_applies.cpp.
#include "ui/qt_text.h"
#include "ui/vormelle_ui.h"

#include "core/app/log_modules.h"
#include "core/app/version.h"
#include "show/show_controller.h"
#include "ui/console_style.h"
#include "ui/osc_bridge.h"
#include "ui/setup_center_window.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cstdio>

namespace vormelle::ui {

namespace {
    // Only a JSON true reads "yes". A missing value passed in as null, a number, an object or the
    // string "true" all read "no".
    std::string yes_or_no(const nlohmann::ordered_json& value)
    {
        return value.is_boolean() && value.get<bool>() ? "yes" : "no";
    }

    // Strings come out without the quotes dump() would add, and null becomes empty. Any other
    // value is its compact JSON text, so the clients default of 0 gives "0" and an object gives
    // its braces.
    std::string json_text(const nlohmann::ordered_json& value)
    {
        if (value.is_string())
            return value.get<std::string>();
        if (value.is_null())
            return "";
        return value.dump();
    }

    // Formats with two decimals, so 1 shows as "1.00" and 0.5 as "0.50". The 32-byte buffer holds
    // any ratio the appearance page sets.
    std::string ratio_text(double value)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", value);
        return buffer;
    }
} // namespace

// An empty id keeps the section chosen last, so reopening from a menu returns to the same page.
// For a window already open, the re-render happens before it is raised.
SetupCenterWindow* VormelleUI::open_setup_center(const std::string& section_id)
{
    if (!section_id.empty())
        m_setup_section = section_id;
    if (m_setup_window) {
        render_setup_center();
        m_setup_window->show();
        m_setup_window->raise();
        m_setup_window->activateWindow();
        return m_setup_window;
    }
    // Picking a section goes through select_setup_section. A close request goes through
    // close_setup_center, so the member pointer and the remembered section are cleared with it.
    m_setup_window = new SetupCenterWindow(
        this, [this](const std::string& id) { select_setup_section(id); }, [this] { close_setup_center(); });
    register_key_window(m_setup_window);
    // The window pointer is captured when the connection is made, because by the time destroyed
    // fires, close_setup_center has already set m_setup_window to null.
    connect(m_setup_window, &QObject::destroyed, this,
        [this, window = static_cast<QWidget*>(m_setup_window)] { m_key_windows.erase(window); });
    m_setup_window->show();
    m_setup_window->raise();
    m_setup_window->activateWindow();
    render_setup_center();
    return m_setup_window;
}

SetupCenterWindow* VormelleUI::setup_center() const { return m_setup_window; }

// With no window open, render_setup_center returns at once, so the choice is only remembered for
// the next open.
void VormelleUI::select_setup_section(const std::string& category_id)
{
    m_setup_section = category_id;
    render_setup_center();
}

// Rendering errors are logged here rather than thrown, so a caller such as run_setup_action whose
// command already ran does not fail because the page could not be redrawn.
void VormelleUI::refresh_setup_center()
{
    if (!m_setup_window)
        return;
    try {
        render_setup_center();
    } catch (const std::exception& error) {
        console_log()->error("Could not render the setup center: {}", error.what());
    }
}

// The member and the section are cleared before hiding, so a refresh during hide() returns early
// and the next open starts at the first category. deleteLater() defers deletion to the event loop,
// which is needed when this runs from the window's own close callback.
void VormelleUI::close_setup_center()
{
    if (!m_setup_window)
        return;
    SetupCenterWindow* window = m_setup_window;
    m_setup_window = nullptr;
    m_setup_section.clear();
    window->hide();
    window->deleteLater();
}

void VormelleUI::render_setup_center()
{
    if (!m_setup_window)
        return;
    reread_web_fields();
    // An unknown or empty section id falls back to the first category.
    const setup_center::SetupCategory& category = setup_center::setup_category_or_first(m_setup_section);
    QVBoxLayout* page = m_setup_window->begin_page(
        category, m_setup_refusal.isEmpty() ? qt(setup_status_summary(category.category_id)) : m_setup_refusal);
    m_setup_window->status_label()->setStyleSheet(
        m_setup_refusal.isEmpty() ? QString() : QString("color: %1;").arg(m_theme.danger));
    m_setup_refusal.clear();
    if (setup_center::has_field_page(category.category_id)) {
        build_setup_page(category.category_id, page);
    } else {
        for (const setup_center::SetupAction& action : category.actions) {
            auto* button = new QPushButton(qt(action.label));
            button->setObjectName(qt("setup." + action.action_id));
            // When an action is flagged both danger and accent, the danger style wins.
            set_named_style(button, action.danger ? "Danger.TButton" : action.accent ? "Accent.TButton" : "TButton");
            const std::string log_name = "setup." + action.action_id;
            // The id and label are captured by value, so the handler does not depend on the
            // category object after this render.
            connect(
                button, &QPushButton::clicked, this, [this, log_name, id = action.action_id, title = qt(action.label)] {
                    console_log()->info("UI callback fired: {}", log_name);
                    run_command("Setup action failed", title, [this, id] { run_setup_action(id); });
                });
            page->addWidget(button);
        }
    }
    // The stretch keeps the buttons packed at the top of the page.
    page->addStretch(1);
}

void VormelleUI::run_setup_action(const std::string& action_id)
{
    ShowController& c = *m_controller;
    // The table is rebuilt on each call. Capturing c by reference is fine because every lambda
    // runs within this call.
    const std::map<std::string, std::function<void()>> commands {
        { "slide_editor", [this] { open_slide_editor(); } },
        { "search_replace", [this] { open_search_window(); } },
        { "undo",
            [this, &c] {
                c.undo();
                refresh_all();
            } },
        { "redo",
            [this, &c] {
                c.redo();
                refresh_all();
            } },
        { "split", [this] { split_at_cursor(); } },
        { "merge",
            [this, &c] {
                c.merge_with_next();
                refresh_all();
            } },
        { "add_slide",
            [this, &c] {
                c.add_empty_slide();
                refresh_all();
            } },
        { "pin",
            [this, &c] {
                c.toggle_pin();
                refresh_all();
            } },
        { "delete_slide", [this] { delete_slide(); } },
        { "toggle_live_lock", [this] { toggle_live_lock(); } },
        { "panic_black", [this] { blackout_now(); } },
        { "blackout", [this] { blackout_output(); } },
        { "pause", [this] { pause_output(); } },
        { "resume", [this] { resume_output(); } },
        { "preflight", [this] { run_preflight_now(); } },
        { "output_status", [this] { open_project_diagnostics(); } },
        { "show_log", [this] { show_log_window(); } },
        { "version", [this] { m_dialogs->information(this, "Version", QString("Vormelle ") + kVersion); } },
        { "import_docs", [this] { open_import_documentation(); } },
        { "copy_diagnostic", [this] { copy_diagnostic_report(); } },
    };
    // An id with no entry opens an information dialog and skips the setup refresh below.
    const auto found = commands.find(action_id);
    if (found == commands.end()) {
        m_dialogs->information(this, "Setup Center", qt("No direct action is registered for " + action_id + "."));
        return;
    }
    found->second();
    // This redraws the status line, so the summary reflects what the action just changed.
    refresh_setup_center();
}

// Each known category gets a one-line summary. Any other id, including a category with no summary
// of its own, shows the slide count, for example "Slides: 12".
std::string VormelleUI::setup_status_summary(const std::string& category_id)
{
    const ShowController& c = *m_controller;
    const ShowSettings& s = c.settings();
    if (category_id == "project") {
        const auto& path = c.project_identity().current_project_path;
        return "Project: " + (path ? path->string() : std::string("unsaved"))
            + " | unsaved: " + (c.is_unsaved() ? "yes" : "no");
    }
    if (category_id == "projection_content")
        return "Currently projected: " + projection_mode_label(s.projection_mode);
    if (category_id == "projection_appearance")
        return "Font " + std::to_string(s.font_size) + "px | max lines " + std::to_string(s.max_lines) + " | ratio "
            + ratio_text(s.font_scale_x) + " x " + ratio_text(s.font_scale_y);
    if (category_id == "split_engine") {
        std::string profile = s.split_profile;
        // The stored profile name is swapped for the label of the known profile with that name. A
        // name no profile matches is shown as stored.
        for (const SplitProfile& known : split_profiles())
            if (known.name == s.split_profile)
                profile = std::string(known.label);
        return "Profile: " + profile + " | " + std::to_string(s.max_length) + " chars x "
            + std::to_string(s.split_max_lines) + " split lines";
    }
    if (category_id == "text_filtering")
        return std::string("Stage projected: ") + (s.show_stage_directions ? "yes" : "no")
            + " | hidden navigation: " + (s.upcoming_skip_hidden_comments ? "skipped" : "included");
    if (category_id == "operator_ui")
        return "UI font " + m_ui_font_family.toStdString() + " " + std::to_string(m_ui_font_size) + "px | upcoming "
            + std::to_string(s.upcoming_count) + " slides";
    if (category_id == "backend_projection") {
        const auto status = c.get_output_backend_status();
        // Missing keys fall back to null, so an absent backend name or mode shows as empty text
        // and an absent ready shows "no".
        return "Selected backend: " + json_text(status.value("backend_name", nlohmann::ordered_json()))
            + " | mode: " + json_text(status.value("mode", nlohmann::ordered_json()))
            + " | ready: " + yes_or_no(status.value("ready", nlohmann::ordered_json()));
    }
    if (category_id == "audience_mode") {
        const auto status = c.get_audience_status();
        return std::string("Audience: ") + (s.audience_mode_enabled ? "ON" : "OFF")
            + " | server ready: " + yes_or_no(status.value("ready", nlohmann::ordered_json()))
            + " | clients: " + json_text(status.value("clients", nlohmann::ordered_json(0)));
    }
    if (category_id == "safety_live")
        return std::string("Live Lock: ") + (c.is_live_locked() ? "locked" : "off")
            + " | output: " + c.get_output_state();
    if (category_id == "osc_remote")
        return m_osc->status_text();
    return "Slides: " + std::to_string(c.slide_count());
}

} // namespace vormelle::ui
