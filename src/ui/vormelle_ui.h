#pragma once

#include "core/app/monitor_list.h"
#include "core/app/settings.h"
#include "core/projection/projection_look.h"
#include "ui/console_dialogs.h"
#include "ui/console_text.h"
#include "ui/console_widgets.h"
#include "ui/preflight_report_window.h"
#include "ui/theme.h"
#include "ui/tick_snapshot.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QLabel;
class QMenu;
class QPlainTextEdit;
class QTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTimer;
class QVBoxLayout;
class QFrame;
class QPoint;
class QGridLayout;

namespace vormelle {
class ShowController;
class LiveControl;
class PreflightControl;
class TranslationControl;
class SlideEditing;
struct ShowSettings;
class WebAudience;
class Dispatcher;
namespace control {
    struct OscActionResult;
}
namespace ipc {
    class MessagePipe;
}
} // namespace vormelle

namespace vormelle::ui {

class ConsoleHeader;
class OscBridge;
class OutputPanel;
class SetupCenterPresenter;
class SlideEditorPresenter;
class SearchReplaceWindow;

// What the program around the console provides. Without `open_setup_center` the console opens its own setup
// center; without `list_monitors` the projection screen choice offers only "0 - default display".
struct ConsoleWindowHooks {
    std::function<void(const std::string& category)> open_setup_center;
    // The displays as the projection process numbers them.
    std::function<std::vector<MonitorInfo>()> list_monitors;
};

// The operator console's main window. It owns the parts (the header, the output panel, the presenters of the setup
// center and the slide editor, and the OSC bridge) and wires them; itself it holds the live panel, the upcoming list,
// the project and slide actions, the commands, keys and menus, the refresh tick and the close sequence. It holds no
// show data: every action is one controller operation followed by a repaint from the controller's state. Runs on the Qt
// main thread only.
class VormelleUI : public QMainWindow {
    Q_OBJECT
public:
    // Initialises the controller with `pipe` (may be null), applies the runtime settings and the frame rectangle
    // from the settings file, builds the window and runs the first tick. `on_close` runs once, when the window
    // closes.
    VormelleUI(std::shared_ptr<ShowController> controller, std::shared_ptr<ipc::MessagePipe> pipe,
        std::function<void()> on_close, std::unique_ptr<ConsoleDialogs> dialogs = make_qt_dialogs(),
        QWidget* parent = nullptr);
    ~VormelleUI() override;

    ShowController& controller() { return *m_controller; }
    // The show's narrow faces (show/live_control.h and its neighbours): the console's files that need no more of
    // the show include only these.
    LiveControl& live_control() const;
    PreflightControl& preflight_control() const;
    TranslationControl& translation_control() const;
    WebAudience& web_audience() const;
    SlideEditing& slide_editing() const;
    const ShowSettings& show_settings() const;
    Dispatcher& show_dispatcher() const;
    void set_hooks(ConsoleWindowHooks hooks) { m_hooks = std::move(hooks); }
    const ConsoleWindowHooks& hooks() const { return m_hooks; }
    const SettingsMap& app_settings() const { return *m_settings; }

    // ----- Repaint and tick ------------------------------------------------------------------------------------
    void refresh_all();
    // Autosave check, then a repaint when the controller's state differs from the last tick's. Never throws.
    void tick();
    // Offers to recover the autosave when there is one to offer; true when the question was asked.
    bool offer_autosave_recovery();

    // ----- Start (console_startup.cpp) ------------------------------------------------------------------------------
    // The file of the command line, opened or imported when the console starts instead of the last project.
    void set_startup_file(std::optional<std::filesystem::path> file) { m_startup_file = std::move(file); }
    // What the console does once it shows: the command line's file; else the autosave recovery offer; else, when
    // "reopen_last_project" is on and nothing was offered, the last project when its file is still there.
    void start_session();
    // A project in any of its formats is opened, any other file imported as a script; a file that cannot be
    // opened gets the error dialog. Refused under Live Lock like Open and Import.
    void open_launch_file(const std::filesystem::path& path);
    void open_recent_project(const std::string& path);
    // Opens a project file named by the settings (last or recent): a missing file is said in a box titled
    // `title`, an unsaved show is asked about first (`replacing_for` completes that question).
    void open_known_project(
        const std::string& path, const char* title, const char* missing_text, const char* replacing_for);
    void persist_runtime_settings();

    // ----- Close ------------------------------------------------------------------------------------------------
    // The close sequence; false when the operator kept the window open (cancelled, or the save did not happen).
    bool close_console();
    // The close without questions, for a termination signal: autosave an unsaved show, keep the settings, stop the
    // projection process and the web server, then close. Runs on the console thread; once only.
    void close_on_signal(const char* signal_name);
    // Sash positions of the three split panes as {"main_pane": [x, y], ...}.
    nlohmann::ordered_json pane_layout() const;
    void restore_pane_layout(const nlohmann::json& layout);

    // ----- Commands -----------------------------------------------------------------------------------------------
    void new_project();
    void import_document();
    void open_project();
    void open_last_project();
    // File > Recent projects, filled afresh each time the menu opens: the last eight, missing files greyed.
    void fill_recent_projects_menu(QMenu* menu);
    // Both true when the show is saved afterwards.
    bool save_project();
    bool save_project_as();
    void export_csv();
    void export_emergency_txt();
    void export_html();
    void import_correction_csv();
    // File > Update from revised script...: read a new draft, show what it keeps and changes, apply on request.
    void update_from_revised_script();
    void apply_projection_flags();
    // A- / A+: the global size by `delta`, after the slides' size offsets question.
    void adjust_font(int delta);
    // What becomes of the slides' own size offsets (chosen for the old size) when the global size changes.
    enum class SizeOffsetChoice { keep, reset, cancel };
    // Asks, with the count, whether to keep or reset the offsets when the global size goes from `from` to `to`.
    // Asks nothing (and keeps them) when the size stays, no slide has an offset, or Live Lock refuses the size
    // change anyway: the controller then says so, and no question stands between the operator and the show.
    SizeOffsetChoice ask_about_size_offsets(QWidget* parent, int from, int to);
    void pause_output();
    void resume_output();
    void send_current_safe();
    void blackout_now();
    void delete_slide();
    void next_slide();
    void prev_slide();
    void commit_current_texts();

    // ----- Live Lock and preflight (console_preflight.cpp) ---------------------------------------------------------
    // Unlocking asks "Exit Live Lock" first; locking offers a preflight check, then the report when it finds issues.
    void toggle_live_lock();
    // Before locking: when the frame outline shows, asks "Hide the frame outline for the show?" and hides it on Yes.
    void offer_to_hide_frame_outline();
    // The check without locking: an information box when every slide fits, else the report.
    void run_preflight_now();
    // The modal report window; with the lock offer it has "Lock anyway" and a solved auto-fit offers to lock.
    void show_preflight_report(const preflight::PreflightReport& report, LockOffer offer);

    // ----- Diagnostics and log (console_diagnostics.cpp) ------------------------------------------------------------
    void open_project_diagnostics();
    // The plain-text report: version, system, project, output, split, fonts, preflight, OSC, languages, paths.
    std::string diagnostic_report_text();
    // The report to the clipboard, and "Diagnostic report copied to clipboard" in the status line.
    void copy_diagnostic_report();
    // The report and the end of the log file in one modal window.
    void show_log_window();
    // Opens docs/IMPORT_TEXT_TEMPLATE.md with the desktop's handler; an error box when it is nowhere.
    void open_import_documentation();

    // ----- Machine translation (console_translation.cpp) -----------------------------------------------------------
    // Each asks the volume question when the job's estimate reaches 20,000 characters, then starts the controller's
    // job and returns at once; the translated slides appear through the tick.
    void translate_missing();
    void translate_missing_secondary();
    // Slides > "Cancel translation" and the editor's button: the running job stops, its request in flight within
    // about a second.
    void cancel_translation_job();
    // "Translation running: 12 / 40 slides" while a job runs, else empty.
    std::string translation_job_line() const;

    // ----- Search and replace (console_search.cpp) ------------------------------------------------------------------
    // Opens the search window, or raises the one already open. Both of its callbacks repaint the console.
    SearchReplaceWindow* open_search_window();
    // The open search window; null while none is open.
    SearchReplaceWindow* search_window() const;

    // ----- Slide commands (console_editor.cpp) ---------------------------------------------------------------------
    // Splits the current slide at the main window's original box's cursor.
    void split_at_cursor();
    void adjust_current_slide_font(int delta);
    void reset_current_slide_size();
    // Asks first; refused (only a repaint) under Live Lock.
    void reset_all_slide_sizes();
    void validate_translation(bool secondary);
    // Unlocks both translations when either is locked, else locks both.
    void toggle_translation_lock();
    // "Go to slide..." (Ctrl+G): asks for a slide number and goes there by live navigation; a number outside the
    // show is clamped to it, text that is no number is refused with a message.
    void go_to_slide();
    // Live navigation to slide `number` (from 1), clamped to the show.
    void go_to_slide_number(long long number);

    // ----- Output, web and split commands (console_output.cpp) --------------------------------------------------
    // The web server's fields live on the setup center's "Backend / Projection Window" page: this opens it there.
    void open_web_server_settings();
    void select_window_backend();
    void start_window_backend();
    void start_web_projection();
    void start_audience_server();
    void stop_output_backend();
    void open_web_projection();
    void set_audience_mode(bool enabled);
    void open_web_audience_link(const std::string& channel = {});
    void copy_web_audience_link(const std::string& channel = {});
    // Without a channel: the QR target of the web fields.
    void create_web_audience_qr(const std::optional<std::string>& channel = std::nullopt);
    void blackout_output();
    // Shows what a re-split with the show's split settings would give and applies it on Yes.
    void preview_resplit();
    // Asks for the horizontal and vertical font scale, then applies them.
    void edit_font_scale();
    void apply_font_scale(const QString& x_text, const QString& y_text);
    void set_ratio_preset(double x, double y);
    void reset_ratio() { set_ratio_preset(1.0, 1.0); }
    void led_wide_preset() { set_ratio_preset(1.2, 0.95); }
    void compact_vertical_preset() { set_ratio_preset(1.0, 0.82); }
    // Help > Keyboard shortcuts: the live keys and the command keys in a window.
    void show_keyboard_shortcuts();

    // ----- The parts: console_header, output_panel, setup_center_presenter, slide_editor_presenter, osc_bridge --
    ConsoleHeader& header();
    SetupCenterPresenter& setup();
    SlideEditorPresenter& editor();
    OscBridge& osc();

    // ----- Keys -------------------------------------------------------------------------------------------------
    // True when the keyboard focus is in a widget that takes typing (text boxes, entry fields, spin and combo
    // boxes): live shortcuts then leave the key to it.
    bool typing_focus() const;
    // Windows of the console besides this one whose keys follow the console's bindings; a window that goes is
    // forgotten.
    void register_key_window(QWidget* window);
    void forget_key_window(QWidget* window);

    // ----- For tests and for the parts that extend the console ---------------------------------------------------
    QPlainTextEdit* source_box() const { return m_src_current; }
    QPlainTextEdit* translation_box() const { return m_tr_current; }
    QPlainTextEdit* secondary_box() const { return m_alt_tr_current; }
    QTextEdit* upcoming_box() const { return m_next_context; }
    QLabel* sidebar_counter_label() const { return m_slide_counter; }
    QPushButton* button(const QString& text) const;
    QSplitter* pane(const std::string& name) const;
    const std::optional<TickSnapshot>& last_snapshot() const { return m_snapshot; }
    MessageTone status_tone() const { return m_status_tone; }
    int refresh_count() const { return m_refresh_count; }

    // Writes the status line; it stays until the next repaint.
    void set_live_message(const QString& text, MessageTone tone);

    // ----- What the parts ask of the window ------------------------------------------------------------------------
    // Runs a command; a failure is logged as `log_text` and shown in an error box titled `title`.
    void run_command(const char* log_text, const QString& title, const std::function<void()>& action);
    // The font of the console's own texts: set_ui_font() keeps it, apply_ui_style() restyles the window with it.
    const QString& ui_font_family() const { return m_ui_font_family; }
    int ui_font_size() const { return m_ui_font_size; }
    void set_ui_font(const QString& family, int size);
    void apply_ui_style();
    // Sets "Show frame" and the projection flags from it.
    void set_show_frame(bool shown);

signals:
    // Emitted once, after the close sequence has run and the window is hidden.
    void console_closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ----- Construction (console_layout.cpp) ----------------------------------------------------------------------
    void build_layout();
    QScrollArea* build_sidebar();
    // Once the window is shown and styled: widens the sidebar when its buttons need more than its width.
    void fit_sidebar();
    QWidget* build_center();
    void build_menubar();
    // A card: bordered frame, header with title and meta, body. Returns the body's layout.
    QVBoxLayout* make_panel(QWidget* parent, QVBoxLayout* into, const QString& title, const QString& meta);
    QPushButton* make_button(
        const QString& text, const char* style, const char* log_name, std::function<void()> action);
    QPlainTextEdit* make_text_box(int lines);

    // The command of every sidebar and header button: logs "UI callback fired: <name>", then runs the action,
    // catching and reporting its failure.
    std::function<void()> callback(const char* log_name, std::function<void()> action, QString title = {});
    ButtonMaker button_maker();
    // The setup center at `category`, through the program's hook when it set one.
    void open_setup_center_at(const char* category);

    // ----- Repaint (console_refresh.cpp) --------------------------------------------------------------------------
    void fill_upcoming(std::size_t current);
    // A double click on the upcoming list: the slide of the clicked line becomes current.
    void go_to_upcoming_line(const QPoint& position);
    // The audience URL of `channel`, starting the audience server when the network settings were just changed or
    // no server runs; empty when there is none.
    std::string prepared_audience_url(const std::string& channel);
    // After a start of the web server: the runtime settings saved, a repaint, and the server's start error unless
    // Live Lock refused the start (its message already shows).
    void show_web_start(bool ready);
    void apply_text_colors();
    void apply_live_lock_widget_state();
    // The part of closing that asks nothing: settings, the projection's quit and stop, the web server.
    void finish_close();
    void show_live_lock_refusal();
    void maybe_autosave();
    // Repaints after an OSC action and shows its message.
    void show_osc_result(const control::OscActionResult& result);

    // ----- Keys (console_keys.cpp) --------------------------------------------------------------------------------
    // Which keys of a window the console takes: all its bindings (its own windows), only the show keys (dialogs
    // that answer their own Return and Escape), or none (windows that are not the console's).
    enum class KeyScope { none, show_keys, all };
    KeyScope key_scope(QWidget* window) const;
    bool handle_key(QKeyEvent* event, QWidget* receiver);
    // Next, previous, panic black, pause and resume; true when the key was used.
    bool handle_show_key(QKeyEvent* event);
    // B, P and R (plain or with Shift): panic black, pause and resume, from every window of the show.
    bool output_letter_key(int key);
    // Runs a live action unless a typing widget has the focus; true when the key was used.
    bool live_shortcut(const std::function<void()>& action);

    // ----- Commands (console_commands.cpp) ------------------------------------------------------------------------
    bool live_lock_allows(bool allowed, const QString& own_text);
    // A refused action: said in the console's message line, and in the setup center's status line when the
    // setup center is open, so the operator sees it where the click was made.
    void say_refusal(const QString& text);
    bool confirm_replace_project(const QString& action);
    void push_current_texts_to_controller();
    // True to go on: at once below the threshold, else the operator's answer to "Translation volume".
    bool confirm_translation_volume(std::string_view label, long long characters);
    void remember_last_project(const std::optional<std::filesystem::path>& path);
    bool load_project_file(const std::filesystem::path& path);
    void export_with(const SaveFileRequest& request, const QString& done_title, const char* log_text,
        const std::function<std::filesystem::path(const std::filesystem::path&)>& exporter);

    std::shared_ptr<ShowController> m_controller;
    std::function<void()> m_on_close;
    std::unique_ptr<ConsoleDialogs> m_dialogs;
    ConsoleWindowHooks m_hooks;
    // The settings file as the console last read or wrote it (behind a pointer: the header needs no JSON).
    std::unique_ptr<SettingsMap> m_settings;
    Theme m_theme = DEFAULT_THEME;
    UiMetrics m_metrics = UI_METRICS;
    // The console's text starts in the family the projection starts in.
    QString m_ui_font_family
        = QString::fromUtf8(kDefaultFontFamily.data(), static_cast<qsizetype>(kDefaultFontFamily.size()));
    int m_ui_font_size = 12;

    std::optional<TickSnapshot> m_snapshot;
    QTimer* m_tick_timer = nullptr;
    bool m_closed = false;
    std::optional<std::filesystem::path> m_startup_file;
    int m_refresh_count = 0;
    MessageTone m_status_tone = MessageTone::muted;
    std::uint64_t m_refusals_seen = 0;
    std::uint64_t m_refusal_version = 0;
    std::set<QWidget*> m_key_windows;
    QPointer<SearchReplaceWindow> m_search_window;
    std::unique_ptr<OscBridge> m_osc;
    std::unique_ptr<SetupCenterPresenter> m_setup;
    std::unique_ptr<ConsoleHeader> m_header;
    std::unique_ptr<OutputPanel> m_output;
    std::unique_ptr<SlideEditorPresenter> m_editor;

    // Widgets.
    QSplitter* m_main_pane = nullptr;
    QSplitter* m_center_pane = nullptr;
    QSplitter* m_text_pane = nullptr;
    QLabel* m_project_name_sidebar = nullptr;
    QLabel* m_slide_counter = nullptr;
    QLabel* m_translation_summary = nullptr;
    QLabel* m_translation_1_caption = nullptr;
    QLabel* m_translation_2_caption = nullptr;
    QPlainTextEdit* m_src_current = nullptr;
    QPlainTextEdit* m_tr_current = nullptr;
    QPlainTextEdit* m_alt_tr_current = nullptr;
    QTextEdit* m_next_context = nullptr;
    std::map<QString, QPushButton*> m_buttons;
};

} // namespace vormelle::ui
