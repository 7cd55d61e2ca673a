// The setup center's presenter: one window, raised when open; each render rebuilds the chosen page from the
// controller's values, so a field that was typed into and not applied shows the controller's value again. The
// field pages are in console_setup_pages.cpp, their applies in console_setup_applies.cpp.
#include "ui/setup_center_presenter.h"

#include "core/app/log_modules.h"
#include "core/app/version.h"
#include "core/setup_center/setup_center.h"
#include "show/show_controller.h"
#include "ui/console_dialogs.h"
#include "ui/console_style.h"
#include "ui/osc_bridge.h"
#include "ui/qt_text.h"
#include "ui/setup_center_window.h"
#include "ui/setup_page_fields.h"
#include "ui/slide_editor_presenter.h"
#include "ui/vormelle_ui.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cstdio>

namespace vormelle::ui {

namespace {
    // "yes" only for a JSON boolean that is true; a string "true", the number 1, or a null from a
    // missing key all give "no".
    std::string yes_or_no(const nlohmann::ordered_json& value)
    {
        return value.is_boolean() && value.get<bool>() ? "yes" : "no";
    }

    // Strings are shown without their quotes and null as an empty text. Anything else uses the
    // compact dump, so a client count of 3 reads "3".
    std::string json_text(const nlohmann::ordered_json& value)
    {
        if (value.is_string())
            return value.get<std::string>();
        if (value.is_null())
            return "";
        return value.dump();
    }

    // Always two decimals, for example 1 → "1.00" and 1.25 → "1.25". snprintf cuts anything longer
    // at the 32-byte buffer.
    std::string ratio_text(double value)
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", value);
        return buffer;
    }

    // Why a typed port is refused; empty for a good one.
    QString port_problem(const QString& text, int& port)
    {
        // `port` is written even when the text is refused. For example, " 80 " gives 80 and no
        // problem, "0" fails the range check, and "80.5" or "abc" fail toInt.
        bool ok = false;
        port = text.trimmed().toInt(&ok);
        if (!ok)
            return QString("'%1' is not a whole number").arg(text.trimmed());
        if (port < 1 || port > 65535)
            return "Port must be between 1 and 65535";
        return {};
    }
} // namespace

// Only references are kept, so every one of these objects must outlive the presenter.
SetupCenterPresenter::SetupCenterPresenter(VormelleUI& console, ShowController& controller, ConsoleDialogs& dialogs,
    SettingsMap& settings, const Theme& theme, OscBridge& osc)
    : m_console(console)
    , m_controller(controller)
    , m_dialogs(dialogs)
    , m_settings(settings)
    , m_theme(theme)
    , m_osc(osc)
{
}

// The console deletes an open setup center itself while its key windows, which the window leaves as it goes, still
// exist; this is for a presenter that goes without the console.
SetupCenterPresenter::~SetupCenterPresenter() { delete m_window.data(); }

// A non-empty id replaces the remembered section. An empty one keeps the last section, which after
// close() is cleared, so the first category is used.
SetupCenterWindow* SetupCenterPresenter::open(const std::string& section_id)
{
    if (!section_id.empty())
        m_section = section_id;
    if (m_window) {
        render();
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return m_window;
    }
    // Category clicks go to select_section, and the window's close event goes to close().
    m_window = new SetupCenterWindow(
        &m_console, [this](const std::string& id) { select_section(id); }, [this] { close(); });
    m_console.register_key_window(m_window);
    // Captures the raw pointer, because the QPointer is already null by the time destroyed fires.
    connect(m_window, &QObject::destroyed, this,
        [this, window = static_cast<QWidget*>(m_window)] { m_console.forget_key_window(window); });
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Rendered after show(), unlike the reopen path above, which renders before showing.
    render();
    return m_window;
}

SetupCenterWindow* SetupCenterPresenter::window() const { return m_window; }

// The id is not checked here: render falls back to the first category for an unknown id.
void SetupCenterPresenter::select_section(const std::string& category_id)
{
    m_section = category_id;
    render();
}

// Unlike open and select_section, a render failure here is only logged, so callers after a command
// go on.
void SetupCenterPresenter::refresh()
{
    if (!m_window)
        return;
    try {
        render();
    } catch (const std::exception& error) {
        console_log()->error("Could not render the setup center: {}", error.what());
    }
}

// m_window is cleared before hiding, so a second call, such as the one closeEvent makes through
// on_close, returns at once. The window is deleted later because this may run from its own close
// event or a click on its button.
void SetupCenterPresenter::close()
{
    if (!m_window)
        return;
    SetupCenterWindow* window = m_window;
    m_window = nullptr;
    m_section.clear();
    window->hide();
    window->deleteLater();
}

// The web fields are reread on every render, so typed values that were not applied are dropped. A
// pending refusal replaces the status summary for exactly one render, and the empty style sheet
// removes the danger colour afterwards.
void SetupCenterPresenter::render()
{
    if (!m_window)
        return;
    reread_web_fields();
    const setup_center::SetupCategory& category = setup_center::setup_category_or_first(m_section);
    QVBoxLayout* page
        = m_window->begin_page(category, m_refusal.isEmpty() ? qt(status_summary(category.category_id)) : m_refusal);
    m_window->status_label()->setStyleSheet(
        m_refusal.isEmpty() ? QString() : QString("color: %1;").arg(m_theme.danger));
    m_refusal.clear();
    // Categories without a field page get one button per action, each with the object name
    // "setup.<action id>".
    if (setup_center::has_field_page(category.category_id)) {
        build_page(category.category_id, page);
    } else {
        for (const setup_center::SetupAction& action : category.actions) {
            auto* button = new QPushButton(qt(action.label));
            button->setObjectName(qt("setup." + action.action_id));
            set_named_style(button, action.danger ? "Danger.TButton" : action.accent ? "Accent.TButton" : "TButton");
            const std::string log_name = "setup." + action.action_id;
            // The id and title are copied into the lambda, and run_command reports a failure under
            // the action's title.
            connect(
                button, &QPushButton::clicked, this, [this, log_name, id = action.action_id, title = qt(action.label)] {
                    console_log()->info("UI callback fired: {}", log_name);
                    m_console.run_command("Setup action failed", title, [this, id] { run_action(id); });
                });
            page->addWidget(button);
        }
    }
    page->addStretch(1);
}

// The table is built on each call, and its lambdas hold `c` by reference, which is valid only
// while this call runs. An unknown id shows a dialog and skips the refresh.
void SetupCenterPresenter::run_action(const std::string& action_id)
{
    ShowController& c = m_controller;
    const std::map<std::string, std::function<void()>> commands {
        { "slide_editor", [this] { m_console.editor().open(); } },
        { "search_replace", [this] { m_console.open_search_window(); } },
        { "undo",
            [this, &c] {
                c.undo();
                m_console.refresh_all();
            } },
        { "redo",
            [this, &c] {
                c.redo();
                m_console.refresh_all();
            } },
        { "split", [this] { m_console.split_at_cursor(); } },
        { "merge",
            [this, &c] {
                c.merge_with_next();
                m_console.refresh_all();
            } },
        { "add_slide",
            [this, &c] {
                c.add_empty_slide();
                m_console.refresh_all();
            } },
        { "pin",
            [this, &c] {
                c.toggle_pin();
                m_console.refresh_all();
            } },
        { "delete_slide", [this] { m_console.delete_slide(); } },
        { "toggle_live_lock", [this] { m_console.toggle_live_lock(); } },
        { "panic_black", [this] { m_console.blackout_now(); } },
        { "blackout", [this] { m_console.blackout_output(); } },
        { "pause", [this] { m_console.pause_output(); } },
        { "resume", [this] { m_console.resume_output(); } },
        { "preflight", [this] { m_console.run_preflight_now(); } },
        { "output_status", [this] { m_console.open_project_diagnostics(); } },
        { "show_log", [this] { m_console.show_log_window(); } },
        { "version", [this] { m_dialogs.information(&m_console, "Version", QString("Vormelle ") + kVersion); } },
        { "import_docs", [this] { m_console.open_import_documentation(); } },
        { "copy_diagnostic", [this] { m_console.copy_diagnostic_report(); } },
    };
    const auto found = commands.find(action_id);
    if (found == commands.end()) {
        m_dialogs.information(&m_console, "Setup Center", qt("No direct action is registered for " + action_id + "."));
        return;
    }
    found->second();
    // Renders again so the status summary shows the result of the command.
    refresh();
}

// Replaces the whole status label, the category summary included, until the next render, which
// shows the same text once more beneath the summary.
void SetupCenterPresenter::say_refusal(const QString& text)
{
    if (!m_window || !m_window->isVisible())
        return;
    m_refusal = text;
    m_window->status_label()->setText(text);
    m_window->status_label()->setStyleSheet(QString("color: %1;").arg(m_theme.danger));
}

std::string SetupCenterPresenter::status_summary(const std::string& category_id)
{
    const ShowController& c = m_controller;
    const ShowSettings& s = c.settings();
    if (category_id == "project") {
        const auto& path = c.project_identity().current_project_path;
        return "Project: " + (path ? path->string() : std::string("unsaved"))
            + " | unsaved: " + (c.is_unsaved() ? "yes" : "no");
    }
    if (category_id == "projection_content")
        return "Currently projected: " + projection_mode_label(s.projection_mode);
    if (category_id == "projection_appearance")
        return "Font " + std::to_string(s.look.font.effective_size) + "px | max lines "
            + std::to_string(s.look.layout.max_lines) + " | ratio " + ratio_text(s.look.font.scale_x) + " x "
            + ratio_text(s.look.font.scale_y);
    if (category_id == "split_engine") {
        std::string profile = s.split_profile;
        // A profile name that is not among split_profiles() is shown as it is stored.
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
        return "UI font " + m_console.ui_font_family().toStdString() + " " + std::to_string(m_console.ui_font_size())
            + "px | upcoming " + std::to_string(s.upcoming_count) + " slides";
    if (category_id == "backend_projection") {
        // A missing key reads as an empty text, or as "no" for ready.
        const auto status = c.get_output_backend_status();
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
        return m_osc.status_text();
    // Any category not listed above shows only the slide count.
    return "Slides: " + std::to_string(c.slide_count());
}

void SetupCenterPresenter::reread_web_fields()
{
    const ShowSettings& settings = m_controller.settings();
    m_web_fields.host = qt(settings.web_projection_host.empty() ? "127.0.0.1" : settings.web_projection_host);
    m_web_fields.port = QString::number(settings.web_projection_port > 0 ? settings.web_projection_port : 8080);
    m_web_fields.lan = settings.web_projection_lan;
    m_web_fields.public_url = qt(settings.web_projection_public_base_url);
}

bool SetupCenterPresenter::apply_web_server_fields(bool show_errors)
{
    console_log()->info("UI callback fired: {}", "setup.web_server.apply");
    int port = 0;
    // The port is checked first; when it fails, host and public URL are not read at all.
    if (const QString problem = port_problem(m_web_fields.port, port); !problem.isEmpty()) {
        console_log()->warn("Invalid web server port: {}", problem.toStdString());
        if (show_errors)
            m_dialogs.error(&m_console, "Web server", "Invalid web server port:\n" + problem);
        return false;
    }
    // Checked as the page's Apply checks them: a start never runs on an address Apply would refuse.
    const setup_center::FieldRead<std::string> host
        = setup_center::read_host("Bind host", m_web_fields.host.toStdString());
    const setup_center::FieldRead<std::string> public_url
        = setup_center::read_public_url(m_web_fields.public_url.toStdString());
    if (!host || !public_url) {
        // When both reads fail, only the host's error is reported.
        const std::string problem = host ? public_url.error : host.error;
        console_log()->warn("Invalid web server address: {}", problem);
        if (show_errors)
            m_dialogs.error(&m_console, "Web server", qt("Invalid web server address:\n" + problem));
        return false;
    }
    // The fields take the read values, so the page shows them as they were stored.
    m_web_fields.host = qt(*host.value);
    if (m_web_fields.host.isEmpty())
        m_web_fields.host = "127.0.0.1";
    m_web_fields.public_url = qt(*public_url.value);
    m_controller.set_web_server_settings(
        m_web_fields.host.toStdString(), port, m_web_fields.lan, m_web_fields.public_url.toStdString());
    return true;
}

// What the operator typed on the setup page and has not applied yet is what a Start button means: while the
// page with the web server's fields is showing, its values replace the stored ones.
void SetupCenterPresenter::take_typed_web_fields()
{
    // Only a visible page that has both the web_host and web_port fields counts; otherwise the
    // stored values in m_web_fields stay as they are.
    if (!m_window || !m_window->isVisible())
        return;
    const QWidget* page = m_window->page();
    if (!page || !page->findChild<QWidget*>("web_host") || !page->findChild<QWidget*>("web_port"))
        return;
    m_web_fields.host = field_text(page, "web_host");
    m_web_fields.port = field_text(page, "web_port");
    m_web_fields.lan = field_checked(page, "web_lan");
    m_web_fields.public_url = field_text(page, "web_public_url");
}

// Changes only m_web_fields and stores nothing. The caller must apply them. A public URL or LAN
// already on leaves everything untouched.
bool SetupCenterPresenter::prepare_audience_network_settings()
{
    if (!m_web_fields.public_url.trimmed().isEmpty() || m_web_fields.lan)
        return false;
    const QString host = m_web_fields.host.trimmed().toLower();
    if (host.isEmpty() || host == "localhost" || host == "127.0.0.1") {
        // Phones on the local network must reach the server.
        m_web_fields.lan = true;
        m_web_fields.host = "0.0.0.0";
        return true;
    }
    return false;
}

} // namespace vormelle::ui
