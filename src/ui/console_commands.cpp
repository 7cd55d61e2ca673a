/*
 * Carries out the console's file commands: new, import, open, save, save as, the three exports,
 * correction import, revised-script update, session start and the recent-projects menu. Most
 * commands that replace or edit the show first pass live_lock_allows, then confirm_replace_project
 * for unsaved work. They then call the controller inside a try block, send failures through
 * report(), and finish with refresh_all(). Saves and exports first push the edited text boxes into
 * the controller, and each successful open or save records the path through remember_last_project.
 */
#include "ui/qt_text.h"
#include "ui/vormelle_ui.h"

#include "core/app/log_modules.h"
#include "core/app/recent_projects.h"
#include "core/project/launch_file.h"
#include "core/text/text.h"
#include "show/script_revision.h"
#include "show/show_controller.h"
#include "ui/revision_report_window.h"
#include "ui/setup_center_presenter.h"

#include <QMenu>
#include <QPlainTextEdit>

#include <nlohmann/json.hpp>

namespace vormelle::ui {

namespace {

    // Built once on first use and shared by document import and the revised-script update. The
    // first entry combines every format listed after it.
    const std::vector<FileFilter>& document_filters()
    {
        static const std::vector<FileFilter> filters {
            { "Text documents",
                "*.txt *.text *.md *.markdown *.srt *.vtt *.csv *.tsv *.odt *.ott *.fodt *.sxw *.docx *.docm *.dotx "
                "*.dotm *.rtf *.html *.htm *.xhtml" },
            { "Plain text / subtitles", "*.txt *.text *.srt *.vtt *.csv *.tsv" },
            { "Markdown", "*.md *.markdown" },
            { "OpenDocument Text", "*.odt *.ott *.fodt *.sxw" },
            { "Word document", "*.docx *.docm *.dotx *.dotm" },
            { "Rich Text Format", "*.rtf" },
            { "HTML", "*.html *.htm *.xhtml" },
            { "All files", "*.*" },
        };
        return filters;
    }

    // A failed file command: logged with what went wrong, then shown to the operator in a box titled after it.
    void report(ConsoleDialogs& dialogs, QWidget* parent, const char* log_text, const QString& title,
        const std::exception& error)
    {
        // The error is logged first and then shown, so it is recorded even if the dialog is
        // dismissed unread.
        console_log()->error("{}: {}", log_text, error.what());
        dialogs.error(parent, title, qt(std::string(error.what())));
    }
} // namespace

// Returns true when the action is allowed. Otherwise it always returns false and shows the
// controller's Live Lock message, or own_text when that message is empty.
bool VormelleUI::live_lock_allows(bool allowed, const QString& own_text)
{
    if (allowed)
        return true;
    const std::string message = m_controller->get_live_lock_message();
    say_refusal(message.empty() ? own_text : qt(message));
    return false;
}

// The refusal is shown in two places: the live message line, marked as danger, and the setup
// presenter.
void VormelleUI::say_refusal(const QString& text)
{
    set_live_message(text, MessageTone::danger);
    m_setup->say_refusal(text);
}

// Returns true when nothing is unsaved or the operator declines to save. On yes it returns the
// result of save_project, so a failed or cancelled save stops the caller from replacing the
// project.
bool VormelleUI::confirm_replace_project(const QString& action)
{
    if (!m_controller->is_unsaved())
        return true;
    switch (
        m_dialogs->ask_yes_no_cancel(this, "Unsaved changes", QString("Save current project before %1?").arg(action))) {
    case Answer::cancel:
        return false;
    case Answer::yes:
        return save_project();
    case Answer::no:
        break;
    }
    return true;
}

void VormelleUI::push_current_texts_to_controller()
{
    // Under Live Lock the boxes are read-only: there is nothing to store, and asking would only record a refusal
    // the operator never caused.
    if (m_controller->is_live_locked())
        return;
    // A failure is only logged, and the caller goes on with whatever texts the controller already
    // holds.
    try {
        m_controller->update_current_texts(m_src_current->toPlainText().toStdString(),
            m_tr_current->toPlainText().toStdString(), m_alt_tr_current->toPlainText().toStdString());
    } catch (const std::exception& error) {
        console_log()->error("Could not sync current slide fields before projection update: {}", error.what());
    }
}

// A nullopt path changes nothing. The in-memory settings are written before update_settings, so
// this session keeps the new values even if persisting them throws. recent_projects is computed
// after last_project is already set.
void VormelleUI::remember_last_project(const std::optional<std::filesystem::path>& path)
{
    if (!path)
        return;
    (*m_settings)["last_project"] = path->string();
    (*m_settings)["recent_projects"] = with_recent_project(*m_settings, path->string());
    try {
        update_settings(SettingsMap {
            { "last_project", path->string() }, { "recent_projects", (*m_settings)["recent_projects"] } });
    } catch (const std::exception& error) {
        console_log()->error("Could not remember last project: {}", error.what());
    }
}

void VormelleUI::new_project()
{
    if (!live_lock_allows(m_controller->can_edit_project(), "New project blocked by Live Lock"))
        return;
    if (!confirm_replace_project("creating a new project"))
        return;
    // The extra question comes only when the project is saved but not empty; an unsaved project
    // was already asked about by confirm_replace_project.
    if (!m_controller->is_unsaved() && !m_controller->empty()
        && !m_dialogs->ask_yes_no(this, "New project", "Clear the current project?"))
        return;
    m_controller->new_project();
    refresh_all();
}

void VormelleUI::import_document()
{
    if (!live_lock_allows(m_controller->can_edit_project(), "Import blocked by Live Lock"))
        return;
    // The file is chosen before the unsaved-changes prompt, so cancelling the file dialog asks
    // nothing.
    const auto path = m_dialogs->open_file(this, "Import document", document_filters());
    if (!path || !confirm_replace_project("importing a document"))
        return;
    try {
        const ShowSettings& settings = m_controller->settings();
        // The show's current max length, auto-translate flag and selected language drive the split
        // and translation of the imported text.
        m_controller->import_and_extract(
            *path, settings.max_length, settings.auto_translate_enabled, settings.selected_language);
        refresh_all();
    } catch (const std::exception& error) {
        report(*m_dialogs, this, "Import failed", "Import failed", error);
        // The window is refreshed on failure too, so it shows whatever state the controller is
        // left in.
        refresh_all();
    }
}

// Has no catch, so load errors reach the caller's report(). It returns true only after a
// successful load, and the path is remembered only then.
bool VormelleUI::load_project_file(const std::filesystem::path& path)
{
    m_controller->load_project(path);
    remember_last_project(path);
    refresh_all();
    return true;
}

void VormelleUI::open_project()
{
    if (!live_lock_allows(m_controller->can_edit_project(), "Open project blocked by Live Lock"))
        return;
    const auto path = m_dialogs->open_file(
        this, "Open project", { { "Vormelle project", "*.sproj *.json *.sur.txt *.txt" }, { "All files", "*.*" } });
    if (!path || !confirm_replace_project("opening another project"))
        return;
    try {
        load_project_file(*path);
    } catch (const std::exception& error) {
        report(*m_dialogs, this, "Open project failed", "Open failed", error);
        refresh_all();
    }
}

void VormelleUI::open_last_project()
{
    if (!live_lock_allows(m_controller->can_edit_project(), "Open last project blocked by Live Lock"))
        return;
    // A setting that is not a string counts as no project, and so does a path made only of
    // whitespace.
    const auto stored = m_settings->value("last_project", nlohmann::ordered_json());
    const std::string last = stored.is_string() ? stored.get<std::string>() : std::string();
    if (text::trim(last).empty()) {
        m_dialogs->information(this, "Open last project", "No last project is saved yet.");
        return;
    }
    open_known_project(last, "Open last project", "Last project not found", "opening the last project");
}

// The file is checked before the unsaved-changes prompt, so a missing path never asks to save. The
// error_code overload avoids a throw, and any error counts as "not a file".
void VormelleUI::open_known_project(
    const std::string& path, const char* title, const char* missing_text, const char* replacing_for)
{
    std::error_code error_code;
    if (!std::filesystem::is_regular_file(path, error_code)) {
        m_dialogs->error(this, title, QString("%1:\n%2").arg(missing_text, qt(path)));
        return;
    }
    if (!confirm_replace_project(replacing_for))
        return;
    try {
        load_project_file(path);
    } catch (const std::exception& error) {
        // The log text is built from the title, for example "Open last project failed".
        report(*m_dialogs, this, (std::string(title) + " failed").c_str(), "Open failed", error);
        refresh_all();
    }
}

bool VormelleUI::save_project()
{
    // With no current path, the work goes to Save As and its result is returned.
    const auto path = m_controller->project_identity().current_project_path;
    if (!path)
        return save_project_as();
    push_current_texts_to_controller();
    try {
        // The second argument is always true here, whereas Save As passes it false for paths
        // ending in .txt.
        m_controller->save_project(*path, true);
        remember_last_project(path);
    } catch (const std::exception& error) {
        report(*m_dialogs, this, "Save failed", "Save failed", error);
    }
    refresh_all();
    // Success means the controller no longer reports unsaved changes, not merely that nothing
    // threw; close_console depends on this answer.
    return !m_controller->is_unsaved();
}

bool VormelleUI::save_project_as()
{
    SaveFileRequest request;
    request.title = "Save project";
    request.default_suffix = "sproj";
    request.filters = { { "Vormelle project", "*.sproj" }, { "JSON", "*.json" }, { "Text", "*.sur.txt" } };
    const auto path = m_dialogs->save_file(this, request);
    if (!path)
        return false;
    push_current_texts_to_controller();
    try {
        // The test ignores case: "show.SUR.TXT" gives false, "show.sproj" gives true.
        const bool force_json = !text::ends_with(text::to_lower(path->string()), ".txt");
        m_controller->save_project(*path, force_json);
        // The path remembered is the controller's current path after the save, not the one
        // returned by the dialog.
        remember_last_project(m_controller->project_identity().current_project_path);
    } catch (const std::exception& error) {
        report(*m_dialogs, this, "Save as failed", "Save failed", error);
    }
    refresh_all();
    return !m_controller->is_unsaved();
}

// Shared by the three exports. The success box shows the path the exporter returns, and the window
// is refreshed whether the export succeeded or failed.
void VormelleUI::export_with(const SaveFileRequest& request, const QString& done_title, const char* log_text,
    const std::function<std::filesystem::path(const std::filesystem::path&)>& exporter)
{
    const auto path = m_dialogs->save_file(this, request);
    if (!path)
        return;
    push_current_texts_to_controller();
    try {
        const std::filesystem::path written = exporter(*path);
        m_dialogs->information(this, done_title, "Exported:\n" + qt(written));
    } catch (const std::exception& error) {
        report(*m_dialogs, this, log_text, "Export failed", error);
    }
    refresh_all();
}

void VormelleUI::export_csv()
{
    // The fourth request field is left empty here; the revision-report save fills it with a
    // suggested file name.
    export_with({ "Export CSV", "csv", { { "CSV", "*.csv" }, { "All files", "*.*" } }, {} }, "Export CSV",
        "CSV export failed",
        [this](const std::filesystem::path& path) { return m_controller->export_project_csv(path); });
}

void VormelleUI::export_emergency_txt()
{
    export_with({ "Export emergency show file", "txt", { { "Text", "*.txt" }, { "All files", "*.*" } }, {} },
        "Emergency export", "Emergency export failed",
        [this](const std::filesystem::path& path) { return m_controller->export_project_emergency_txt(path); });
}

void VormelleUI::export_html()
{
    export_with({ "Export HTML", "html", { { "HTML", "*.html" }, { "All files", "*.*" } }, {} }, "HTML export",
        "HTML export failed",
        [this](const std::filesystem::path& path) { return m_controller->export_project_html(path); });
}

void VormelleUI::import_correction_csv()
{
    // Correction import is gated by can_modify_slide, unlike the project-wide commands, which use
    // can_edit_project.
    if (!live_lock_allows(m_controller->can_modify_slide(), "Correction import blocked by Live Lock"))
        return;
    const auto path
        = m_dialogs->open_file(this, "Import correction CSV", { { "CSV", "*.csv" }, { "All files", "*.*" } });
    if (!path)
        return;
    // The operator confirms only after a file has been chosen.
    if (!m_dialogs->ask_yes_no(this, "Import correction CSV",
            "Update translations/comments from this CSV? Stable IDs are used first; slide numbers are fallback."))
        return;
    try {
        // The count returned by the controller is shown to the operator as the number of updated
        // slides.
        const std::size_t updated = m_controller->import_corrections_csv(*path);
        m_dialogs->information(this, "Correction import", QString("Updated %1 slide(s).").arg(updated));
    } catch (const std::exception& error) {
        report(*m_dialogs, this, "Correction CSV import failed", "Import failed", error);
    }
    refresh_all();
}

// The revised draft is read and aligned first; nothing changes until the operator has read the report and applied
// it, and the show's own Live Lock refusal still stands at that moment (the window never takes the show keys).
void VormelleUI::update_from_revised_script()
{
    if (!live_lock_allows(m_controller->can_edit_project(), "Update from revised script blocked by Live Lock"))
        return;
    // An empty show is turned away before any file dialog opens.
    if (m_controller->empty()) {
        m_dialogs->information(this, "Update from revised script",
            "Open or import a show first: a revised script updates the slides of the show that is open.");
        return;
    }
    const auto path = m_dialogs->open_file(this, "Update from revised script", document_filters());
    if (!path)
        return;
    std::optional<ScriptRevision> revision;
    try {
        // A read failure returns at once, without a refresh, because nothing has changed.
        revision = read_revised_script(*m_controller, *path);
    } catch (const std::exception& error) {
        report(*m_dialogs, this, "Revised script could not be read", "Update from revised script", error);
        return;
    }
    // The window gets two callbacks, one to apply the update and one to save the report. Both
    // capture revision by reference, so they must not outlive this function.
    RevisionReportWindow window(this, path->filename().string(), revision->summary, revision->rows,
        { [this, &revision] {
             // Each of the three outcomes gets its own message: the applied summary, the Live Lock
             // refusal, or a notice that the slides changed underneath the report.
             switch (apply_revised_script(*m_controller, *revision)) {
             case RevisionOutcome::applied:
                 m_dialogs->information(this, "Update from revised script",
                     "Updated from " + qt(revision->document.filename().string()) + ": " + qt(revision->summary)
                         + ".\nTranslations of changed slides are marked \"to review\"; Undo takes the whole update "
                           "back.");
                 break;
             case RevisionOutcome::refused:
                 // Calling it with false reuses the normal refusal display.
                 live_lock_allows(false, "Update from revised script blocked by Live Lock");
                 break;
             case RevisionOutcome::stale:
                 m_dialogs->warning(this, "Update from revised script",
                     "The slides changed while the report was open; nothing was updated. Choose the revised script "
                     "again to see the report for the show as it is now.");
                 break;
             }
         },
            [this, &revision] {
                // The suggested name is the draft's stem plus "-revision.csv": "Act1.docx" gives
                // "Act1-revision.csv".
                const auto target = m_dialogs->save_file(this,
                    { "Save revision report", "csv", { { "CSV", "*.csv" }, { "All files", "*.*" } },
                        qt(revision->document.stem().string() + "-revision.csv") });
                if (!target)
                    return;
                try {
                    write_revision_report(*revision, *target);
                } catch (const std::exception& error) {
                    report(*m_dialogs, this, "Revision report could not be written", "Save revision report", error);
                }
            } });
    m_dialogs->run_modal(window);
    // The window is refreshed once the report window returns, whatever the operator chose.
    refresh_all();
}

// ----- What the console opens by itself: the file it was started with, the recovery, the last project ---------

void VormelleUI::start_session()
{
    // Tries sources in order: the launch file, then autosave recovery, then the last project. Each
    // one that applies ends the search.
    if (m_closed)
        return;
    if (m_startup_file) {
        // std::exchange clears the stored file, so a later call never opens it again.
        const std::filesystem::path file = *std::exchange(m_startup_file, std::nullopt);
        open_launch_file(file);
        return;
    }
    // The last project is reopened only when no recovery was taken and the show is still empty.
    if (offer_autosave_recovery() || !m_controller->empty())
        return;
    // A missing or non-boolean setting counts as true; only an explicit false turns reopening off.
    const auto reopen = m_settings->value("reopen_last_project", nlohmann::ordered_json(true));
    if (reopen.is_boolean() && !reopen.get<bool>())
        return;
    const auto stored = m_settings->value("last_project", nlohmann::ordered_json());
    const std::string last = stored.is_string() ? stored.get<std::string>() : std::string();
    std::error_code error;
    // A blank or missing last project is skipped silently, with no dialog at startup.
    if (text::trim(last).empty() || !std::filesystem::is_regular_file(last, error))
        return;
    console_log()->info("Reopening the last project: {}", last);
    try {
        load_project_file(last);
    } catch (const std::exception& failure) {
        report(*m_dialogs, this, "Reopen last project failed", "Open failed", failure);
        refresh_all();
    }
}

void VormelleUI::open_launch_file(const std::filesystem::path& path)
{
    if (!live_lock_allows(m_controller->can_edit_project(), "Open project blocked by Live Lock"))
        return;
    // A refused file is logged and its problem shown; otherwise the action chooses between opening
    // a project and importing a document.
    const LaunchFile launch = classify_launch_file(path);
    if (launch.action == LaunchAction::refuse) {
        console_log()->error("Cannot open {}: {}", path.string(), launch.problem);
        m_dialogs->error(this, "Cannot open file", qt(launch.problem));
        return;
    }
    if (!confirm_replace_project(
            launch.action == LaunchAction::open_project ? "opening another project" : "importing a document"))
        return;
    try {
        if (launch.action == LaunchAction::open_project) {
            load_project_file(path);
            // load_project_file already refreshes, so this returns at once.
            return;
        }
        const ShowSettings& settings = m_controller->settings();
        m_controller->import_and_extract(
            path, settings.max_length, settings.auto_translate_enabled, settings.selected_language);
        refresh_all();
    } catch (const std::exception& failure) {
        // Both the log text and the dialog title follow the action that failed.
        report(*m_dialogs, this, launch.action == LaunchAction::open_project ? "Open project failed" : "Import failed",
            launch.action == LaunchAction::open_project ? "Open failed" : "Import failed", failure);
        refresh_all();
    }
}

void VormelleUI::open_recent_project(const std::string& path)
{
    // open_known_project does no Live Lock check of its own, so each caller, this one included,
    // does it first.
    if (!live_lock_allows(m_controller->can_edit_project(), "Open project blocked by Live Lock"))
        return;
    open_known_project(path, "Open recent project", "Project not found", "opening another project");
}

void VormelleUI::fill_recent_projects_menu(QMenu* menu)
{
    menu->clear();
    const std::vector<RecentProject> recent = recent_projects(*m_settings);
    if (recent.empty()) {
        // A disabled placeholder keeps the menu from opening empty.
        menu->addAction("(no recent projects)")->setEnabled(false);
        return;
    }
    int number = 0;
    for (const RecentProject& project : recent) {
        ++number;
        // "&1 Play.sproj - /shows": the name first, where the menu has room, and the folder to tell twins apart.
        const std::filesystem::path path(project.path);
        const QString label = QString("&%1 %2 - %3")
                                  .arg(number)
                                  .arg(qt(path.filename().string()), qt(path.parent_path().string()))
                                  .replace("&&", "&");
        // Missing files stay listed but disabled, and the tooltip shows the full path.
        QAction* action = menu->addAction(project.exists ? label : label + " (missing)");
        action->setEnabled(project.exists);
        action->setToolTip(qt(project.path));
        // The path is captured by value because project is gone once the loop ends; run_command
        // handles any failure under the given titles.
        connect(action, &QAction::triggered, this, [this, file = project.path] {
            run_command("Menu command failed", "Open recent project", [this, file] { open_recent_project(file); });
        });
    }
}

} // namespace vormelle::ui
