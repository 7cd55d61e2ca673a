#pragma once

#include "core/app/settings.h"
#include "core/projection/style_values.h"
#include "ui/theme.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <string>

class QPushButton;
class QVBoxLayout;
class QWidget;

namespace vormelle {
class ShowController;
} // namespace vormelle

namespace vormelle::ui {

class ConsoleDialogs;
class OscBridge;
class SetupCenterWindow;
class VormelleUI;

// The web server and audience fields the operator edits ("Web server settings..."), as typed: the port stays text
// until it is applied, so a bad port can be refused with its reason.
struct WebServerFields {
    QString host = "127.0.0.1";
    QString port = "8080";
    bool lan = false;
    QString public_url;
    // The audience page a QR code leads to: "landing" or a channel.
    QString qr_channel = "landing";
};

// The setup center's presenter: opens its one window, renders the chosen page afresh from the controller and the
// settings at every open, category change and apply (so a refused or clamped value shows as the controller holds
// it), applies the pages' fields, and keeps the web server's fields. The pages' command buttons run the console's
// own commands. Runs on the console thread.
class SetupCenterPresenter : public QObject {
public:
    // `settings` is the console's settings map, which the applies keep in step with the settings file.
    SetupCenterPresenter(VormelleUI& console, ShowController& controller, ConsoleDialogs& dialogs,
        SettingsMap& settings, const Theme& theme, OscBridge& osc);
    ~SetupCenterPresenter() override;
    SetupCenterPresenter(const SetupCenterPresenter&) = delete;
    SetupCenterPresenter& operator=(const SetupCenterPresenter&) = delete;

    // ----- The window (setup_center_presenter.cpp) ---------------------------------------------------------------
    // Opens the window at `section_id` (the first category when empty or unknown), or, when it is open, switches to
    // that category, raises it and gives it the focus.
    SetupCenterWindow* open(const std::string& section_id = {});
    // The open setup center; null while none is open.
    SetupCenterWindow* window() const;
    void select_section(const std::string& category_id);
    // Renders the page again when the window is open.
    void refresh();
    void close();
    // A refusal of an action made while the setup center shows: said in its status line at once and kept there
    // through the next rendering. Nothing while the window is hidden.
    void say_refusal(const QString& text);
    // The status line under a page's summary.
    std::string status_summary(const std::string& category_id);
    // The command of an action of the three action columns; an unknown id says that none is registered.
    void run_action(const std::string& action_id);

    // ----- The web server's fields (setup_center_presenter.cpp) --------------------------------------------------
    WebServerFields& web_fields() { return m_web_fields; }
    // The fields from the controller's stored settings.
    void reread_web_fields();
    // What the operator typed on the page with the web server's fields and has not applied yet, while it shows.
    void take_typed_web_fields();
    // Stores the fields in the controller; false (and, when asked, the error "Web server") for a bad port.
    bool apply_web_server_fields(bool show_errors);
    // For the audience: a local-only server is switched to the local network (LAN on, host 0.0.0.0); true when
    // the fields were changed.
    bool prepare_audience_network_settings();

    // ----- The applies (console_setup_applies.cpp) ---------------------------------------------------------------
    // The applies of the field pages, each true on success. Each reads the open page's fields, shows the page's
    // message and changes nothing from the bad field on, or calls the controller, saves the runtime settings and
    // renders the page again from the controller's values.
    bool apply_projection_content_settings(bool close);
    bool apply_translation_service_settings();
    bool apply_projection_appearance_values();
    bool apply_split_engine_settings();
    bool apply_text_filtering_settings();
    bool apply_operator_ui_values();
    bool apply_backend_window_settings();
    bool apply_audience_mode_settings();
    bool apply_osc_settings();
    void apply_autosave_settings();

private:
    void render();
    // The field page of `category_id` (console_setup_pages.cpp).
    void build_page(const std::string& category_id, QVBoxLayout* page);
    // A page button: logs "UI callback fired: <log_name>", then runs the action guarded like a console button.
    QPushButton* button(
        const QString& text, const char* style, const std::string& log_name, std::function<void()> action);
    QWidget* colour_field(const RgbColor& value);
    bool apply_checked_fields(const char* what, const char* title, const char* message_head,
        const std::function<void(const QWidget* page)>& apply);

    VormelleUI& m_console;
    ShowController& m_controller;
    ConsoleDialogs& m_dialogs;
    SettingsMap& m_settings;
    const Theme& m_theme;
    OscBridge& m_osc;
    QPointer<SetupCenterWindow> m_window;
    std::string m_section;
    // A refusal of an action made from the setup center, said in its status line at its next drawing.
    QString m_refusal;
    WebServerFields m_web_fields;
};

} // namespace vormelle::ui
