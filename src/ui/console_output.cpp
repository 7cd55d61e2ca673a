// The console's output commands: backends, the web server and its audience links and QR code, Audience Mode,
// blackout, the re-split preview, the font scale and its presets, and the keyboard shortcuts window.
#include "ui/qt_text.h"
#include "ui/vormelle_ui.h"

#include "core/app/log_modules.h"
#include "core/text/text.h"
#include "output/web_backend.h"
#include "show/show_controller.h"
#include "ui/console_style.h"
#include "ui/scrolling_dialog.h"
#include "ui/setup_center_presenter.h"
#include "ui/setup_center_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>
#include <nlohmann/json.hpp>

namespace vormelle::ui {

namespace {
    // Logs at info level which console command fired. Every command below that calls it does so
    // first, so the log shows the operator's action even when the command then refuses or fails.
    void log_callback(const char* name) { console_log()->info("UI callback fired: {}", name); }
    // The re-split preview lists at most this many new slides; the rest are summed up in one "...
    // N more" line.
    constexpr std::size_t resplit_preview_count = 20;
    // Length passed to shorten_text for each previewed slide, so one long slide cannot swamp the
    // question box.
    constexpr std::size_t resplit_preview_limit = 110;
} // namespace

// Opens the setup window on its "backend_projection" page.
void VormelleUI::open_web_server_settings() { m_setup->open("backend_projection"); }

// Switches the chosen output backend to "window", then redraws the console to show the new choice.
void VormelleUI::select_window_backend()
{
    log_callback("backend.select_window");
    m_controller->select_output_backend("window");
    refresh_all();
}

void VormelleUI::start_window_backend()
{
    log_callback("backend.start_window");
    m_controller->start_window_backend();
    refresh_all();
}

// The shared tail of both web starts. Runtime settings are saved and the console redrawn whether
// or not the start worked; only a failed start can add an error line.
void VormelleUI::show_web_start(bool ready)
{
    // Saving comes before the redraw, so what the console shows has already been stored.
    persist_runtime_settings();
    refresh_all();
    // A Live Lock refusal is already in the status line; an older start error must not replace it.
    if (!ready && m_controller->can_change_output_settings()) {
        // An empty error adds nothing, so the status line that refresh_all just wrote stays.
        const std::string error = m_controller->web_server_error();
        if (!error.empty())
            set_live_message(qt("Web server could not start: " + error), MessageTone::danger);
    }
}

// Every start here makes the same three setup calls: the web fields are read again, taken, then
// applied. Only when applying returns true does the backend start, with an empty first argument
// and the selected placement. A false result redraws the console and starts nothing.
void VormelleUI::start_web_projection()
{
    log_callback("backend.start_web_local");
    m_setup->reread_web_fields();
    m_setup->take_typed_web_fields();
    if (!m_setup->apply_web_server_fields(true)) {
        refresh_all();
        return;
    }
    const bool ready = m_controller->start_web_backend({}, WebBackendPlacement::selected);
    show_web_start(ready);
}

void VormelleUI::start_audience_server()
{
    log_callback("backend.start_audience_server");
    m_setup->reread_web_fields();
    m_setup->take_typed_web_fields();
    // Called before the fields are applied, so any network change is part of what gets applied.
    // Its result only picks the wording of the message below.
    const bool switched = m_setup->prepare_audience_network_settings();
    if (!m_setup->apply_web_server_fields(true)) {
        refresh_all();
        return;
    }
    // The result feeds show_web_start, which reports a failure; the success message follows only
    // when ready is true.
    const bool ready = m_controller->start_audience_web_server();
    show_web_start(ready);
    // The operator sees what was switched for the phones and the address (with its access token) they use; the
    // setup pages are drawn again from the fields, so they show it too.
    if (ready) {
        const std::string url = m_controller->get_web_audience_url();
        QString text = switched ? QString("Audience server on the local network (LAN on, host 0.0.0.0). ")
                                : QString("Audience server running. ");
        // An empty address is possible even after a good start; the message then says so rather
        // than showing a blank link.
        text += url.empty() ? QString("No phone address yet.") : "Phones use " + qt(url);
        set_live_message(text, MessageTone::accent);
    }
    // The setup window is redrawn only while it is open and visible; a hidden one is left alone.
    if (m_setup->window() && m_setup->window()->isVisible())
        m_setup->refresh();
}

void VormelleUI::stop_output_backend()
{
    // Stops whichever backend is running, then redraws so the output panel shows it stopped.
    log_callback("backend.stop");
    m_controller->stop_output_backend();
    refresh_all();
}

// Opens the projection in the browser and starts the web backend first if there is no projection
// URL yet. If applying the fields fails, it returns with no message of its own; a failed backend
// start redraws and posts a danger message.
void VormelleUI::open_web_projection()
{
    log_callback("backend.open_web_projection");
    std::string url = m_controller->get_projection_url();
    if (url.empty()) {
        m_setup->reread_web_fields();
        m_setup->take_typed_web_fields();
        if (!m_setup->apply_web_server_fields(true))
            return;
        if (!m_controller->start_web_backend({}, WebBackendPlacement::selected)) {
            refresh_all();
            set_live_message("Web projection backend is not available", MessageTone::danger);
            return;
        }
        persist_runtime_settings();
        refresh_all();
        // The URL is read again after the start, since before the start it was empty.
        url = m_controller->get_projection_url();
    }
    m_dialogs->open_url(qt(url));
}

void VormelleUI::set_audience_mode(bool enabled)
{
    log_callback("audience.mode");
    // Only the enabled flag is set; every other field of the change keeps its default.
    AudienceModeChange change;
    change.enabled = enabled;
    m_controller->set_audience_mode_settings(change);
    persist_runtime_settings();
    refresh_all();
}

// Shared by open, copy and QR. It restarts the audience server when the network settings were just
// changed, there is no URL, or the status lacks a true "running". A missing key counts as not
// running. For example, a running server with settings unchanged and a non-empty URL is reused as
// it is. The URL may still be empty after a failed restart, so each caller checks it.
std::string VormelleUI::prepared_audience_url(const std::string& channel)
{
    m_setup->reread_web_fields();
    m_setup->take_typed_web_fields();
    const bool changed = m_setup->prepare_audience_network_settings();
    std::string url = m_controller->get_web_audience_url(channel);
    const bool running = m_controller->get_audience_status().value("running", false);
    if (changed || url.empty() || !running) {
        start_audience_server();
        url = m_controller->get_web_audience_url(channel);
    }
    return url;
}

void VormelleUI::open_web_audience_link(const std::string& channel)
{
    log_callback("backend.open_audience_link");
    // Any server start this call needs happens before the browser is asked to open the link.
    const std::string url = prepared_audience_url(channel);
    if (url.empty()) {
        set_live_message("Audience web link is not available", MessageTone::danger);
        return;
    }
    m_dialogs->open_url(qt(url));
}

void VormelleUI::copy_web_audience_link(const std::string& channel)
{
    log_callback("backend.copy_audience_link");
    const std::string url = prepared_audience_url(channel);
    if (url.empty()) {
        set_live_message("Audience web link is not available", MessageTone::danger);
        return;
    }
    // Copies to the system clipboard; the message confirms it, because the copy itself shows
    // nothing.
    QApplication::clipboard()->setText(qt(url));
    set_live_message("Audience link copied", MessageTone::accent);
}

// Without a channel argument, the QR channel field from the setup window is used. "landing"
// becomes an empty channel, and the file name turns it back. For example "landing" gives target ""
// and the name vormelle_landing_qr.png, while a channel c gives vormelle_c_qr.png.
void VormelleUI::create_web_audience_qr(const std::optional<std::string>& channel)
{
    log_callback("backend.create_audience_qr");
    std::string target = channel ? *channel : m_setup->web_fields().qr_channel.toStdString();
    if (target == "landing")
        target.clear();
    // Only whether a URL exists is checked here; the writer below takes the channel, not this URL.
    if (prepared_audience_url(target).empty()) {
        set_live_message("Start the web server before creating a QR code", MessageTone::danger);
        return;
    }
    SaveFileRequest request;
    request.title = "Save audience QR code";
    request.default_suffix = "png";
    request.filters = { { "PNG image", "*.png" }, { "All files", "*.*" } };
    request.initial_name = qt("vormelle_" + (target.empty() ? std::string("landing") : target) + "_qr.png");
    // A cancelled save dialog gives no path, and nothing is written.
    const auto path = m_dialogs->save_file(this, request);
    if (!path)
        return;
    try {
        // The controller returns the path it wrote, and the message names that file rather than
        // the one chosen in the dialog.
        const std::filesystem::path written = m_controller->write_web_audience_qr(*path, target);
        set_live_message("QR code saved: " + qt(written.filename()), MessageTone::accent);
    } catch (const std::exception& error) {
        console_log()->error("Could not create audience QR code: {}", error.what());
        m_dialogs->error(this, "Audience QR code", qt(std::string(error.what())));
    }
}

void VormelleUI::blackout_output()
{
    // Redraws after the blackout so the output panel shows the blacked-out state.
    m_controller->blackout_output();
    refresh_all();
}

void VormelleUI::preview_resplit()
{
    log_callback("split.preview_resplit");
    // Under Live Lock the refusal goes both to live_lock_allows, with false and its text, and to
    // an error box; the split is neither previewed nor applied.
    if (m_controller->is_live_locked()) {
        live_lock_allows(false, "Re-split blocked by Live Lock");
        m_dialogs->error(this, "Automatic split", "Re-split is blocked while Live Lock is active.");
        return;
    }
    // The settings are read once and used for both the preview and the apply, so what is applied
    // matches what was previewed.
    const nlohmann::ordered_json settings = m_controller->get_split_settings_dict();
    const std::vector<std::string> slides = m_controller->preview_resplit(nlohmann::json(settings));
    if (slides.empty()) {
        m_dialogs->information(
            this, "Automatic split", "No original imported text is available for re-splitting this project.");
        return;
    }
    // For example, 45 new slides list the first 20 and end with "... 25 more"; 7 slides list all 7
    // and add no such line.
    const std::size_t shown = std::min(resplit_preview_count, slides.size());
    QStringList lines;
    lines << QString("Old slide count: %1").arg(m_controller->slide_count())
          << QString("New slide count: %1").arg(slides.size()) << ""
          << "Translations are preserved only on exact original-text matches."
          << "" << QString("First %1 slides:").arg(shown) << "";
    for (std::size_t index = 0; index < shown; ++index) {
        // A blank line separates entries but does not come before the first.
        if (index > 0)
            lines << "";
        lines << QString("%1. %2").arg(index + 1).arg(qt(shorten_text(slides[index], resplit_preview_limit)));
    }
    if (slides.size() > resplit_preview_count)
        lines << "" << QString("... %1 more").arg(slides.size() - resplit_preview_count);
    lines << ""
          << "Apply this re-split?";
    if (!m_dialogs->ask_yes_no(this, "Preview automatic split", lines.join("\n")))
        return;
    // The empty first argument leaves everything but the split settings as it was.
    m_controller->apply_settings(std::nullopt, nlohmann::json(settings));
    refresh_all();
}

// The box is filled with the current scales to two decimals, for example "1.00 1.00".
void VormelleUI::edit_font_scale()
{
    const ShowSettings& settings = m_controller->settings();
    const auto answer = m_dialogs->ask_text(this, "Font scale", "Horizontal and vertical scale (X Y):",
        QString("%1 %2").arg(settings.look.font.scale_x, 0, 'f', 2).arg(settings.look.font.scale_y, 0, 'f', 2));
    if (!answer)
        return;
    // Splits on whitespace, commas, semicolons, 'x' or '×', so "1.2x0.9" and "1.2, 0.9" both give
    // two parts. Any count other than two leaves y empty, and apply_font_scale then rejects it.
    const QStringList parts = answer->split(QRegularExpression("[\\s,;x×]+"), Qt::SkipEmptyParts);
    apply_font_scale(parts.value(0), parts.size() == 2 ? parts.value(1) : QString());
}

// Both values must parse and be finite, otherwise a warning is logged, a danger message shown and
// nothing changes. No range is checked here.
void VormelleUI::apply_font_scale(const QString& x_text, const QString& y_text)
{
    log_callback("projection.ratio.apply");
    bool x_ok = false;
    bool y_ok = false;
    const double x = x_text.trimmed().toDouble(&x_ok);
    const double y = y_text.trimmed().toDouble(&y_ok);
    if (!x_ok || !y_ok || !std::isfinite(x) || !std::isfinite(y)) {
        console_log()->warn("Invalid projection scale values: '{}' '{}'", x_text.toStdString(), y_text.toStdString());
        set_live_message("Invalid projection scale values", MessageTone::danger);
        return;
    }
    m_controller->set_font_scale(x, y);
    persist_runtime_settings();
    refresh_all();
}

// Presets go through the same text path: QString::number turns each value into text, which
// apply_font_scale parses back, so presets get the same checks and logging.
void VormelleUI::set_ratio_preset(double x, double y) { apply_font_scale(QString::number(x), QString::number(y)); }

// Builds a modal window with three shortcut tables. The rows are literal text; nothing here reads
// the actual key handling, so they must be kept in step with it by hand.
void VormelleUI::show_keyboard_shortcuts()
{
    ScrollingDialog window(this, "Keyboard shortcuts", QSize(560, 560), QSize(440, 400));
    window.add_body_label("Live keys (not while typing in a text box or field)", "Title.TLabel", 500);
    const std::vector<std::pair<QString, QString>> live {
        { "Right, Down, Page Down, Space", "Next slide" },
        { "Left, Up, Page Up", "Previous slide" },
        { "B", "Panic black" },
        { "P", "Pause the output" },
        { "R", "Resume the output" },
        { "Escape", "Send the current slide again" },
        { "Delete", "Delete the current slide (asks first)" },
    };
    const std::vector<std::pair<QString, QString>> always {
        { "Ctrl+Enter", "Save the slide's text boxes" },
        { "Ctrl+G", "Go to slide..." },
        { "Ctrl+S", "Save" },
        { "Ctrl+Shift+S", "Save as..." },
        { "Ctrl+O", "Open project..." },
        { "Ctrl+I", "Import document..." },
        { "Ctrl+N", "New project" },
        { "Ctrl+Q", "Exit (asks first while the show is live)" },
        { "Ctrl+F", "Search / Replace" },
        { "Ctrl+Z", "Undo" },
        { "Ctrl+Y", "Redo" },
    };
    // Each call adds a new form layout to the window's body. Once added, the layout and its labels
    // belong to the window and go with it.
    auto add_table = [&](const std::vector<std::pair<QString, QString>>& rows) {
        auto* form = new QFormLayout;
        form->setHorizontalSpacing(24);
        for (const auto& [key, action] : rows) {
            auto* key_label = new QLabel(key);
            // One key column width for both tables, so their actions line up.
            key_label->setMinimumWidth(220);
            // Keys take the theme's accent colour in bold, so they stand apart from their actions.
            key_label->setStyleSheet(QString("color: %1; font-weight: bold;").arg(m_theme.accent));
            auto* action_label = new QLabel(action);
            set_named_style(action_label, "TLabel");
            form->addRow(key_label, action_label);
        }
        window.body()->addLayout(form);
    };
    add_table(live);
    window.body()->addSpacing(12);
    window.add_body_label("Command keys (also while typing)", "Title.TLabel", 500);
    add_table(always);
    window.body()->addSpacing(12);
    window.add_body_label("In the projection window", "Title.TLabel", 500);
    add_table({
        { "Right, Down, Page Down, Space", "Next slide" },
        { "Left, Up, Page Up", "Previous slide" },
        { "B", "Panic black" },
    });
    window.body()->addSpacing(12);
    window.add_body_label("The live keys also work in every window of the console; in a question or message box the "
                          "step keys, B, P and R act while Return and Escape answer the box. Escape leaves a text "
                          "box. Double-click a line of the upcoming list to go to that slide.",
        "Muted.TLabel", 500);
    window.body()->addStretch(1);
    QPushButton* close = window.add_footer_button("Close");
    // Close only accepts the dialog; the window stays modal until then.
    connect(close, &QPushButton::clicked, &window, &QDialog::accept);
    // The window lives on the stack, so run_modal must return before it is destroyed at the end of
    // this method.
    m_dialogs->run_modal(window);
}

} // namespace vormelle::ui
