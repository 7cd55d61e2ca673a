/*
 * Keeps the slide editor window in step with the show controller. open builds the window once and
 * ties each button text to a command, and refresh rewrites its table, title and three text boxes
 * from the controller. Outside Live Lock, row selection and Prev/Next move the live slide through
 * the controller or console. Under Live Lock they only move m_browse, which shown_index clamps
 * into the show and refresh displays, until go_to_selected sends that slide live and clears it.
 */
#include "ui/slide_editor_presenter.h"

#include "core/app/log_modules.h"
#include "core/text/text.h"
#include "show/show_controller.h"
#include "ui/console_dialogs.h"
#include "ui/console_widgets.h"
#include "ui/qt_text.h"
#include "ui/slide_editor_rows.h"
#include "ui/slide_editor_window.h"
#include "ui/vormelle_ui.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <map>

namespace vormelle::ui {

SlideEditorPresenter::SlideEditorPresenter(VormelleUI& console, ShowController& controller, ConsoleDialogs& dialogs)
    : m_console(console)
    , m_controller(controller)
    , m_dialogs(dialogs)
{
}

// The console deletes an open editor itself while its key windows, which the editor leaves as it goes, still exist;
// this is for a presenter that goes without the console.
SlideEditorPresenter::~SlideEditorPresenter() { delete m_window.data(); }

SlideEditorWindow* SlideEditorPresenter::open()
{
    // A QPointer, so it is null again once a closed window has deleted itself, and the next open
    // builds a fresh one.
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
        return m_window;
    }
    // Wraps a controller call so that the console's refresh_all runs right after it, and the
    // change shows at once.
    auto edit = [this](const std::function<void()>& action) {
        return [this, action] {
            action();
            m_console.refresh_all();
        };
    };
    ShowController& c = m_controller;
    // Keyed by button text: the window connects a button only when its text is found here, so a
    // button whose text has no key does nothing. Both save buttons commit the boxes.
    const std::map<QString, std::function<void()>> commands {
        { "Prev", [this] { step(-1); } },
        { "Next", [this] { step(1); } },
        { "Go to selected", [this] { go_to_selected(); } },
        { "Save edit", [this] { commit_current(); } },
        { "Save current slide", [this] { commit_current(); } },
        { "Add slide", edit([&c] { c.add_empty_slide(); }) },
        { "Insert BLACK", edit([&c] { c.insert_black_slide_after(); }) },
        { "Pin / unpin", edit([&c] { c.toggle_pin(); }) },
        { "Validate T1", [this] { m_console.validate_translation(false); } },
        { "Validate T2", [this] { m_console.validate_translation(true); } },
        { "Lock / unlock", [this] { m_console.toggle_translation_lock(); } },
        { "Delete current", [this] { m_console.delete_slide(); } },
        { "Translate missing 1", [this] { m_console.translate_missing(); } },
        { "Translate missing 2", [this] { m_console.translate_missing_secondary(); } },
        { "Cancel translation", [this] { m_console.cancel_translation_job(); } },
    };
    m_window = new SlideEditorWindow(&m_console, commands, [this] { on_tree_select(); });
    // Closing deletes the window, which clears m_window and fires the destroyed signal connected
    // below.
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_console.register_key_window(m_window);
    // The window is captured as a plain pointer, so forget_key_window receives the same address
    // that was registered, whatever m_window holds by then. With the presenter as context, the
    // link is dropped if the presenter goes first.
    connect(m_window, &QObject::destroyed, this,
        [this, window = static_cast<QWidget*>(m_window)] { m_console.forget_key_window(window); });
    // Filled before it is shown, so it does not first appear empty.
    refresh();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    return m_window;
}

SlideEditorWindow* SlideEditorPresenter::window() const { return m_window; }

void SlideEditorPresenter::refresh()
{
    if (!m_window)
        return;
    ShowController& c = m_controller;
    // Browsing belongs to Live Lock: in edit mode the editor follows the show again.
    if (!c.is_live_locked())
        m_browse.reset();
    const std::size_t count = c.slide_count();
    // Clamped into the show: a current index of 12 with 10 slides marks index 9 (slide 10). An
    // empty show gives 0, and no row is selected.
    const std::size_t current = count == 0 ? 0 : std::min(c.current_index(), count - 1);
    std::vector<EditorRow> rows;
    rows.reserve(count);
    for (std::size_t index = 0; index < count; ++index)
        rows.push_back(editor_row(c, index, current));
    m_window->set_rows(rows);
    const std::size_t shown = shown_index();
    // select_row sets the window's selecting guard, so this selection does not call on_tree_select
    // back.
    if (count > 0 && !m_window->select_row(static_cast<int>(shown)))
        console_log()->debug("Could not keep slide {} visible in tree", shown);

    std::string title = editor_title(c);
    // shown is zero-based, hence the +1: browsing index 4 appends " | browsing 5".
    if (count > 0 && shown != current)
        title += " | browsing " + std::to_string(shown + 1) + " (Go to selected shows it)";
    m_window->title_label()->setText(qt(title));
    const auto position = static_cast<long long>(shown);
    write_text_box(m_window->source_box(), count == 0 ? std::string() : c.subtitle(position));
    write_text_box(m_window->translation_box(), count == 0 ? std::string() : c.get_translation(position));
    write_text_box(m_window->secondary_box(), count == 0 ? std::string() : c.get_secondary_translation(position));

    const ShowSettings& settings = c.settings();
    const std::string fg = color_hex(settings.ui_current_fg);
    const bool locked = c.is_live_locked();
    const std::pair<QPlainTextEdit*, const RgbColor*> boxes[] = {
        { m_window->source_box(), &settings.ui_original_bg },
        { m_window->translation_box(), &settings.ui_translation_bg },
        { m_window->secondary_box(), &settings.ui_secondary_bg },
    };
    for (const auto& [box, background] : boxes) {
        const QString sheet
            = QString("QPlainTextEdit { background: %1; color: %2; }").arg(qt(color_hex(*background)), qt(fg));
        // Only a changed sheet is set, so a refresh that changes nothing does not restyle the
        // boxes.
        if (box->styleSheet() != sheet)
            box->setStyleSheet(sheet);
        // Read-only under Live Lock but still a box the operator may click into: its keys (End, Home, Page Down)
        // stay its own there, and Escape hands them back to the show.
        box->setReadOnly(locked);
    }
}

void SlideEditorPresenter::on_tree_select()
{
    if (!m_window)
        return;
    const QList<QTreeWidgetItem*> selected = m_window->tree()->selectedItems();
    if (selected.isEmpty())
        return;
    bool ok = false;
    // The row id is the slide index, written as text into column 0's user data by set_rows.
    const long long position = selected.front()->data(0, Qt::UserRole).toString().toLongLong(&ok);
    if (!ok || m_controller.empty())
        return;
    if (m_controller.is_live_locked()) {
        // During the show a row (a click, or End, Home, Page Down in the table) is only looked at: the audience's
        // slide changes through the show controls and "Go to selected" alone.
        m_browse = static_cast<std::size_t>(std::max(position, 0LL));
        refresh();
        return;
    }
    if (position == static_cast<long long>(m_controller.current_index()))
        return;
    // The boxes hold the slide being left, so they are stored before moving. It is done silently,
    // so a failure is only logged and does not interrupt the click with a dialog.
    commit_current(true);
    m_controller.goto_index(position);
    m_console.refresh_all();
}

std::size_t SlideEditorPresenter::shown_index() const
{
    const std::size_t count = m_controller.slide_count();
    if (count == 0)
        return 0;
    const std::size_t current = std::min(m_controller.current_index(), count - 1);
    if (!m_controller.is_live_locked() || !m_browse)
        return current;
    // A browse past the end, as after slides were deleted, shows the last slide: a browse of 15
    // with 10 slides shows index 9.
    return std::min(*m_browse, count - 1);
}

void SlideEditorPresenter::step(int step)
{
    if (!m_controller.is_live_locked()) {
        step < 0 ? m_console.prev_slide() : m_console.next_slide();
        return;
    }
    const std::size_t count = m_controller.slide_count();
    if (count == 0)
        return;
    const std::size_t shown = shown_index();
    // Stops at both ends instead of wrapping: from index 0 Prev stays at 0, and from the last
    // slide Next stays there.
    m_browse = step < 0 ? (shown == 0 ? 0 : shown - 1) : std::min(shown + 1, count - 1);
    refresh();
}

void SlideEditorPresenter::go_to_selected()
{
    if (!m_window || m_controller.empty())
        return;
    // The selected row is the browsed slide under Live Lock and the current slide otherwise.
    const auto target = static_cast<long long>(shown_index());
    console_log()->info("UI callback fired: {}", "editor.go_to_selected");
    m_controller.goto_index(target);
    // The editor follows the show again once the browsed slide is live.
    m_browse.reset();
    m_console.refresh_all();
}

void SlideEditorPresenter::commit_current(bool silent)
{
    if (!m_window || m_controller.empty())
        return;
    try {
        m_controller.update_current_texts(m_window->source_box()->toPlainText().toStdString(),
            m_window->translation_box()->toPlainText().toStdString(),
            m_window->secondary_box()->toPlainText().toStdString());
    } catch (const std::exception& error) {
        console_log()->error("Could not save slide editor fields: {}", error.what());
        if (!silent)
            m_dialogs.error(m_window, "Slide editor", qt(std::string(error.what())));
    }
    // Runs even after a failed store, so every view shows the slide's texts as the controller now
    // holds them.
    m_console.refresh_all();
}

void SlideEditorPresenter::show_status(
    const QString& text, const QString& sheet, const std::string& job, const QString& job_sheet)
{
    if (!m_window)
        return;
    QLabel* line = m_window->status_label();
    // A running job's progress replaces the console's message, and the job's sheet goes with it.
    line->setText(job.empty() ? text : QString::fromStdString(job));
    const QString& line_sheet = job.empty() ? sheet : job_sheet;
    if (line->styleSheet() != line_sheet)
        line->setStyleSheet(line_sheet);
}

} // namespace vormelle::ui
