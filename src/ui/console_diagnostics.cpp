// The console's project diagnostics window, the diagnostic report with its clipboard copy, the log window and the
// import documentation link.
#include "ui/qt_text.h"
#include "ui/vormelle_ui.h"

#include "core/app/app_paths.h"
#include "core/app/data_files.h"
#include "core/app/log_modules.h"
#include "core/app/version.h"
#include "show/show_controller.h"
#include "ui/console_style.h"
#include "ui/diagnostic_report.h"
#include "ui/import_documentation.h"
#include "ui/log_tail.h"
#include "ui/osc_bridge.h"
#include "ui/project_diagnostics.h"
#include "ui/scrolling_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtGlobal>

#include <sys/utsname.h>

#include <nlohmann/json.hpp>
#include <tuple>

namespace vormelle::ui {

namespace {

    // description holds the full uname line; name holds only the system name. Both are "unknown"
    // when uname fails.
    struct SystemName {
        std::string description;
        std::string name;
    };

    SystemName system_name()
    {
        utsname parts {};
        if (uname(&parts) != 0)
            return { "unknown", "unknown" };
        // Joins sysname, release, version and machine with single spaces.
        return { std::string(parts.sysname) + " " + parts.release + " " + parts.version + " " + parts.machine,
            parts.sysname };
    }

    // Shows both the Qt library loaded at run time and the one the program was compiled against,
    // which can differ. The compiler part is joined by literal concatenation at compile time.
    std::string runtime_text()
    {
        std::string text = std::string("Qt ") + qVersion() + " (built with Qt " + QT_VERSION_STR + ")";
#if defined(__clang__)
        // Clang is tested first because it also defines __GNUC__. With neither compiler, only the
        // Qt part is returned.
        text += ", Clang " __clang_version__;
#elif defined(__GNUC__)
        text += ", GCC " __VERSION__;
#endif
        return text;
    }

    // A path lookup that throws becomes "unavailable (reason)", so one failing path does not abort
    // the whole report. Only std::exception is caught.
    std::string path_text(const std::function<std::filesystem::path()>& path)
    {
        try {
            return path().string();
        } catch (const std::exception& error) {
            return std::string("unavailable (") + error.what() + ")";
        }
    }
} // namespace

// Gathers facts from the controller, the raw settings store, the OSC bridge and the app paths;
// ui::diagnostic_report_text does the formatting. The clipboard copy and the log window both call
// this.
std::string VormelleUI::diagnostic_report_text()
{
    ShowController& c = *m_controller;
    const ShowSettings& settings = c.settings();
    const SystemName system = system_name();
    DiagnosticFacts facts;
    facts.version = kVersion;
    facts.os_description = system.description;
    facts.os_name = system.name;
    facts.runtime = runtime_text();
    const auto& project = c.project_identity().current_project_path;
    facts.project = project ? project->string() : "Unsaved project";
    facts.slides = c.slide_count();
    std::tie(facts.missing_translation_1, facts.missing_translation_2) = c.missing_translation_counts();
    facts.live_locked = c.is_live_locked();
    facts.output_state = c.get_output_state();
    // A missing backend status is only logged at debug level; the field keeps its default and the
    // report is still built.
    try {
        facts.backend_status = c.get_output_backend_status();
    } catch (const std::exception& error) {
        console_log()->debug("No backend status for the diagnostic report: {}", error.what());
    }
    facts.projection_mode = settings.projection_mode;
    // Read from the raw settings store: a missing, null or non-integer value is reported as screen
    // 0.
    const auto screen = m_settings->value("projection_screen_index", nlohmann::ordered_json());
    facts.projection_screen = screen.is_number_integer() ? screen.get<int>() : 0;
    facts.split_profile = settings.split_profile;
    facts.split_max_chars_per_line = settings.max_length;
    facts.split_max_lines = settings.split_max_lines;
    facts.split_target_chars = settings.split_target_chars;
    facts.split_soft_min_chars = settings.split_soft_min_chars;
    facts.split_preserve_dialogue = settings.split_preserve_dialogue;
    facts.split_merge_orphans = settings.split_merge_orphans;
    facts.global_font_size = settings.look.font.effective_size;
    facts.current_effective_font_size = c.get_effective_font_size();
    facts.slides_with_size_offset = slide_census(c.show().records()).with_font_offset;
    // Set only once a preflight has produced a report; otherwise the field keeps its default.
    if (const auto report = c.preflight().last_report())
        facts.last_preflight_issues = report->issue_count();
    const auto receiver = m_osc->receiver_status();
    // Active only when the receiver reports a status and that status says it is running.
    facts.osc_active = receiver && receiver->running;
    facts.osc_status = m_osc->status_text();
    // The receiver's own error wins when it is non-empty; otherwise the bridge's last error is
    // used.
    facts.osc_last_error = receiver && !receiver->last_error.empty() ? receiver->last_error : m_osc->last_error();
    const nlohmann::json& osc_port = m_osc->fields().port;
    // A string port is shown as-is; anything else is serialized, so 9000 gives "9000" and null
    // gives "null".
    facts.osc_port = osc_port.is_string() ? osc_port.get<std::string>() : osc_port.dump();
    facts.language = language_diagnostic(settings);
    // Passed as lambdas so that path_text can catch what the lookup itself throws.
    facts.settings_path = path_text([] { return active_app_paths().settings_path; });
    facts.autosave_path = path_text([] { return autosave_path(); });
    facts.logs_path = path_text([] { return log_path(); });
    facts.projection_warning = c.get_projection_warning();
    // Qualified with ui:: so that it calls the free formatting function, not this member of the
    // same name.
    return ui::diagnostic_report_text(facts);
}

void VormelleUI::copy_diagnostic_report()
{
    QApplication::clipboard()->setText(qt(diagnostic_report_text()));
    set_live_message("Diagnostic report copied to clipboard", MessageTone::muted);
}

void VormelleUI::open_project_diagnostics()
{
    ScrollingDialog window(this, "Project diagnostics", QSize(580, 460), QSize(500, 360));
    window.add_body_label("Project diagnostics", "Title.TLabel");
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    // Only the value column stretches, so the labels keep their natural width.
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const auto& [label, value] :
        project_diagnostic_rows(*m_controller, language_diagnostic(m_controller->settings()))) {
        auto* name = new QLabel(qt(label));
        set_named_style(name, "Muted.TLabel");
        auto* text = new QLabel(qt(value));
        set_named_style(text, "TLabel");
        // Values can be selected so that the operator can copy one.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(name, row, 0);
        grid->addWidget(text, row, 1);
        ++row;
    }
    window.body()->addLayout(grid);
    // The stretch keeps the grid at the top when the window is taller than its rows.
    window.body()->addStretch(1);
    // reject emits finished, which ends run_modal's wait.
    connect(window.add_footer_button("Close"), &QPushButton::clicked, &window, &QDialog::reject);
    // window lives on the stack; this is safe because run_modal only returns after it has closed.
    m_dialogs->run_modal(window);
}

void VormelleUI::show_log_window()
{
    ScrollingDialog window(this, "Live log / diagnostics", QSize(820, 560), QSize(680, 440));
    window.add_body_label("Live log / diagnostics", "Title.TLabel");
    auto* box = new QPlainTextEdit;
    box->setObjectName("log_text");
    box->setReadOnly(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Room for about 18 lines of text plus a 24-pixel margin.
    box->setMinimumHeight(box->fontMetrics().lineSpacing() * 18 + 24);
    std::filesystem::path log_file;
    LogTail tail;
    // A failure to find or read the log goes into tail.error, so the window still opens with the
    // report.
    try {
        log_file = log_path();
        tail = read_log_tail(log_file);
    } catch (const std::exception& error) {
        tail.error = error.what();
    }
    box->setPlainText(qt(log_window_text(diagnostic_report_text(), tail)));
    window.body()->addWidget(box, 1);
    connect(
        window.add_footer_button("Copy diagnostic"), &QPushButton::clicked, this, [this] { copy_diagnostic_report(); });
    connect(window.add_footer_button("Open log folder"), &QPushButton::clicked, this, [this] {
        run_command("Could not open log folder", "Open log folder", [this] {
            // A refusal by the desktop is only logged as a warning.
            if (!m_dialogs->open_with_desktop(logs_dir()))
                console_log()->warn("No application opened the log folder");
        });
    });
    connect(window.add_footer_button("Close"), &QPushButton::clicked, &window, &QDialog::reject);
    m_dialogs->run_modal(window);
}

void VormelleUI::open_import_documentation()
{
    const auto program_dir = std::filesystem::path(QApplication::applicationDirPath().toStdString());
    // Candidates come from the data root and the directory of the running program.
    const DocumentationLookup lookup
        = find_import_documentation(import_documentation_candidates(data_root(), program_dir));
    if (!lookup.found) {
        // The message names the last path tried.
        m_dialogs->error(this, "Import documentation", qt("Documentation not found:\n" + lookup.last_tried.string()));
        return;
    }
    if (!m_dialogs->open_with_desktop(*lookup.found))
        console_log()->warn("No application opened {}", lookup.found->string());
}

} // namespace vormelle::ui
