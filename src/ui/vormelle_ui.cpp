/*
 * The console's main window. The constructor loads stored settings, builds the OSC bridge and the
 * editor and setup presenters over the same controller, initializes the controller, applies style
 * and layout, then starts a 250 ms tick timer and schedules pane restore and session start.
 * Commands run through callback and run_command, which turn exceptions into a log line and an
 * error dialog instead of letting them reach Qt. Live messages go to the header and, when the
 * editor is open, to its status line too.
 */
#include "ui/vormelle_ui.h"

#include "ui/console_header.h"
#include "ui/osc_bridge.h"
#include "ui/output_panel.h"
#include "ui/qt_text.h"
#include "ui/setup_center_presenter.h"
#include "ui/setup_center_window.h"
#include "ui/slide_editor_presenter.h"
#include "ui/slide_editor_window.h"

#include "core/app/log_modules.h"
#include "core/app/version.h"
#include "show/show_controller.h"
#include "ui/console_style.h"
#include "ui/wheel_guard.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace vormelle::ui {

// Each accessor hands out the one controller under a different interface, so every part of the
// console works on the same show.
LiveControl& VormelleUI::live_control() const { return *m_controller; }
PreflightControl& VormelleUI::preflight_control() const { return *m_controller; }
TranslationControl& VormelleUI::translation_control() const { return *m_controller; }
WebAudience& VormelleUI::web_audience() const { return *m_controller; }
SlideEditing& VormelleUI::slide_editing() const { return *m_controller; }
const ShowSettings& VormelleUI::show_settings() const { return m_controller->settings(); }
Dispatcher& VormelleUI::show_dispatcher() const { return m_controller->dispatcher(); }

namespace {

    constexpr int tick_interval_ms = 250;
    constexpr int pane_restore_delay_ms = 150;
    constexpr int recovery_offer_delay_ms = 350;
} // namespace

VormelleUI::VormelleUI(std::shared_ptr<ShowController> controller, std::shared_ptr<ipc::MessagePipe> pipe,
    std::function<void()> on_close, std::unique_ptr<ConsoleDialogs> dialogs, QWidget* parent)
    : QMainWindow(parent)
    , m_controller(std::move(controller))
    , m_on_close(std::move(on_close))
    , m_dialogs(dialogs ? std::move(dialogs) : make_qt_dialogs())
{
    // Loaded first because the OSC bridge and the setup center are built from it.
    m_settings = std::make_unique<SettingsMap>(load_settings());
    // The hooks let the bridge ask whether the console has closed and hand its results to
    // show_osc_result.
    m_osc = std::make_unique<OscBridge>(live_control(), show_dispatcher(), *m_dialogs, this,
        osc_fields_from_settings(*m_settings),
        OscBridgeHooks {
            [this] { return m_closed; }, [this](const control::OscActionResult& result) { show_osc_result(result); } });
    // Both presenters keep references to this window, the controller, the dialogs and, for the
    // setup center, the settings and the OSC bridge, so they are built after those.
    m_editor = std::make_unique<SlideEditorPresenter>(*this, *m_controller, *m_dialogs);
    m_setup = std::make_unique<SetupCenterPresenter>(*this, *m_controller, *m_dialogs, *m_settings, m_theme, *m_osc);

    setWindowTitle(QString("Vormelle %1").arg(kVersion));
    const auto stored_geometry = m_settings->value("control_window_geometry", nlohmann::ordered_json());
    // A stored value that is not a string or does not parse leaves the default size of 1500 by
    // 860.
    const auto geometry = stored_geometry.is_string() ? parse_geometry(stored_geometry.get<std::string>())
                                                      : std::optional<WindowGeometry>();
    resize(geometry ? geometry->width : 1500, geometry ? geometry->height : 860);
    // A stored position of 0,0 is treated as unset and left to the window manager.
    if (geometry && (geometry->x != 0 || geometry->y != 0))
        move(geometry->x, geometry->y);
    setMinimumSize(1180, 700);
    // In every window of the console, only a focused control takes the mouse wheel.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        install_wheel_guard(*application);

    // The controller starts before the window is built, so the first repaint shows the restored settings.
    m_controller->initialize(std::move(pipe));
    m_controller->apply_runtime_settings(m_settings->value("runtime_settings", nlohmann::ordered_json()));
    // The stored frame rect is sent to the projection but neither persisted again nor marked as a
    // project change.
    FrameUpdate frame_update;
    frame_update.send = true;
    frame_update.persist = false;
    frame_update.mark_project = false;
    m_controller->set_projection_frame_rect(
        m_settings->value("projection_frame_rect", nlohmann::ordered_json()), frame_update);

    // The flat built-in style, so the style sheet draws every widget the same on every desktop.
    if (QApplication::style()->name() != "fusion") {
        if (QStyle* fusion = QStyleFactory::create("Fusion"))
            QApplication::setStyle(fusion);
        else
            console_log()->debug("Fusion style not available");
    }
    // Every window of the console, dialogs without a parent included, draws light text on the dark colours.
    QApplication::setPalette(console_palette(m_theme));
    QFont font(m_ui_font_family);
    font.setPointSize(m_ui_font_size);
    setFont(font);
    setStyleSheet(console_style_sheet(m_theme));

    build_layout();
    build_menubar();
    m_setup->reread_web_fields();
    // The main window always counts among the windows that take the show keys.
    m_key_windows.insert(this);
    // The report windows take the show keys while they are open.
    m_dialogs->set_window_hooks([this](QWidget* window) { register_key_window(window); },
        [this](QWidget* window) { forget_key_window(window); });
    // Installed on the whole application so this window sees events meant for any widget; the
    // destructor removes it.
    qApp->installEventFilter(this);
    apply_text_colors();
    refresh_all();

    // Runs once the event loop has run for pane_restore_delay_ms, after the constructor has
    // returned.
    QTimer::singleShot(pane_restore_delay_ms, this, [this] {
        fit_sidebar();
        restore_pane_layout(m_settings->value("ui_pane_layout", nlohmann::ordered_json()));
    });
    m_tick_timer = new QTimer(this);
    m_tick_timer->setInterval(tick_interval_ms);
    connect(m_tick_timer, &QTimer::timeout, this, &VormelleUI::tick);
    // One tick right away, so the first state does not wait for the first timer interval.
    tick();
    m_tick_timer->start();
    m_osc->configure(OscConfigure::startup);
    // Scheduled after recovery_offer_delay_ms, once the window has been shown.
    QTimer::singleShot(recovery_offer_delay_ms, this, &VormelleUI::start_session);
}

VormelleUI::~VormelleUI()
{
    // Before any member goes: the receiver's thread calls back into this window.
    m_osc->stop();
    // The editor and the setup center forget themselves in the console's key windows when they go: they must go
    // while those still exist.
    delete m_editor->window();
    delete m_setup->window();
    // qApp can already be gone when the window outlives the application object.
    if (qApp)
        qApp->removeEventFilter(this);
}

ConsoleHeader& VormelleUI::header() { return *m_header; }

SetupCenterPresenter& VormelleUI::setup() { return *m_setup; }

SlideEditorPresenter& VormelleUI::editor() { return *m_editor; }

OscBridge& VormelleUI::osc() { return *m_osc; }

void VormelleUI::show_osc_result(const control::OscActionResult& result)
{
    // The refresh runs first, so the message set below is not painted over by it.
    if (result.refresh)
        refresh_all();
    if (!result.live_message.empty()) {
        set_live_message(qt(result.live_message), MessageTone::danger);
        // The screen shows this very state: the next tick has nothing to repaint, so the message stays until the
        // show changes again.
        if (result.refresh)
            m_snapshot = take_tick_snapshot(controller());
    }
}

QPushButton* VormelleUI::button(const QString& text) const
{
    // Searches every descendant and returns the first button whose text matches exactly.
    for (auto* candidate : findChildren<QPushButton*>())
        if (candidate->text() == text)
            return candidate;
    return nullptr;
}

QSplitter* VormelleUI::pane(const std::string& name) const
{
    if (name == "main_pane")
        return m_main_pane;
    if (name == "center_pane")
        return m_center_pane;
    if (name == "text_pane")
        return m_text_pane;
    return nullptr;
}

std::function<void()> VormelleUI::callback(const char* log_name, std::function<void()> action, QString title)
{
    // The name and title are copied into the closure, so the log name does not have to outlive
    // this call.
    return [this, name = std::string(log_name), action = std::move(action), title = std::move(title)] {
        console_log()->info("UI callback fired: {}", name);
        // An empty title falls back to the log name as the error dialog's title.
        run_command(
            ("UI callback failed: " + name).c_str(), title.isEmpty() ? QString::fromStdString(name) : title, action);
    };
}

void VormelleUI::run_command(const char* log_text, const QString& title, const std::function<void()>& action)
{
    // Any exception is logged and shown in an error dialog, and none leaves this method.
    try {
        action();
    } catch (const std::exception& error) {
        console_log()->error("{}: {}", log_text, error.what());
        m_dialogs->error(this, title, QString::fromStdString(error.what()));
    } catch (...) {
        console_log()->error("{}: unknown failure", log_text);
        m_dialogs->error(this, title, "Unknown failure");
    }
}

void VormelleUI::set_live_message(const QString& text, MessageTone tone)
{
    // Messages sent before build_layout has made the header are dropped.
    if (!m_header)
        return;
    // Danger maps to the danger colour, accent to the accent colour, and any other tone to muted.
    const QString& color = tone == MessageTone::danger ? m_theme.danger
        : tone == MessageTone::accent                  ? m_theme.accent
                                                       : m_theme.muted;
    const QString sheet = QString("color: %1;").arg(color);
    m_header->show_message(text, sheet);
    m_status_tone = tone;
    // The editor's own status line says the same, so a refusal shows where the action was made; a running
    // translation job's progress takes the line while it runs.
    if (m_editor->window())
        m_editor->show_status(text, sheet, translation_job_line(), QString("color: %1;").arg(m_theme.accent));
}

void VormelleUI::register_key_window(QWidget* window)
{
    if (window)
        m_key_windows.insert(window);
}

void VormelleUI::forget_key_window(QWidget* window) { m_key_windows.erase(window); }

// Only stores the font; apply_ui_style puts it on the window.
void VormelleUI::set_ui_font(const QString& family, int size)
{
    m_ui_font_family = family;
    m_ui_font_size = size;
}

void VormelleUI::apply_ui_style()
{
    QFont font(m_ui_font_family);
    font.setPointSize(m_ui_font_size);
    setFont(font);
    setStyleSheet(console_style_sheet(m_theme));
    apply_text_colors();
}

void VormelleUI::set_show_frame(bool shown)
{
    // The projection flags are sent again so the projection follows the new checkbox state.
    m_output->set_show_frame_checked(shown);
    apply_projection_flags();
}

void VormelleUI::open_setup_center_at(const char* category)
{
    // A hook set in m_hooks takes over opening; without one the setup presenter opens the category
    // itself.
    if (m_hooks.open_setup_center)
        m_hooks.open_setup_center(category);
    else
        m_setup->open(category);
}

void VormelleUI::closeEvent(QCloseEvent* event)
{
    // A console already closed accepts at once; otherwise close_console decides, and a false
    // return keeps the window open.
    if (m_closed || close_console())
        event->accept();
    else
        event->ignore();
}

} // namespace vormelle::ui
